#include "platform/core/numbers.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace phx::numbers {

std::string Shortest(float value) {
    // fmt gives the shortest round-trip digits; its layout differs from to_chars' (it writes
    // "10000000000" where to_chars writes "1e+10"), so the digits are laid out again here.
    const std::string text = fmt::format("{}", value);
    std::string digits;
    int point = 0;  // the decimal exponent of the first digit's right edge: value = 0.DIGITS * 10^point
    bool negative = false, seenPoint = false, leading = true;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        const char c = text[i];
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (leading && c == '0') {
            if (seenPoint) --point;
            continue;
        }
        leading = false;
        digits += c;
        if (!seenPoint) ++point;
    }
    if (i < text.size()) point += std::atoi(text.c_str() + i + 1);
    const std::string sign = negative ? "-" : "";
    if (digits.empty()) return sign + "0";
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const int n = static_cast<int>(digits.size());
    std::string fixed;
    if (point <= 0)
        fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= n)
        // An integer: its exact digits (the fixed form is never the shorter past 10^15, so they fit).
        fixed = point <= 19 ? std::to_string(static_cast<unsigned long long>(std::fabs(value)))
                            : digits + std::string(static_cast<std::size_t>(point - n), '0');
    else
        fixed =
            digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    const int exponent = point - 1;
    std::string scientific = digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    const int magnitude = std::abs(exponent);
    scientific += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

Parsed ParseDouble(const char* first, const char* last, double& out) {
    Parsed p;
    p.end = first;
    double value = 0.0;
    const auto r = fast_float::from_chars(first, last, value);
    if (r.ec != std::errc()) return p;
    p.end = r.ptr;
    p.ok = true;
    out = value;
    const char* q = first + (*first == '-' ? 1 : 0);
    const bool numeral = *q == '.' || (*q >= '0' && *q <= '9');  // not "inf" or "nan"
    if (numeral && std::isinf(value)) {
        p.outOfRange = true;
    } else if (numeral && value == 0.0) {
        // Zero is out of range only when the digits were not all zero.
        for (const char* c = first; c < r.ptr && *c != 'e' && *c != 'E'; ++c)
            if (*c >= '1' && *c <= '9') p.outOfRange = true;
    }
    return p;
}

}  // namespace phx::numbers
