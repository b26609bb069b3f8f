/*
 * Delivers each message first to every live LogCapture, then to a spdlog console logger on stderr.
 * Captures add and remove themselves in a shared list, guarded by the same mutex that Write holds
 * while copying a message to them. FormatFloat and Quote use none of that state; they turn floats
 * and raw bytes into readable text.
 */
#include "platform/core/log.h"

#include "platform/core/numbers.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace phx::log {
namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}

spdlog::logger& Logger() {
    // The lambda runs once, at first use. The logger is not put in spdlog's registry, so spdlog's
    // global settings calls do not reach it.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("phalanx", sink);
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
    case Level::Info:
        return spdlog::level::info;
    case Level::Warning:
        return spdlog::level::warn;
    case Level::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

bool g_consoleEnabled = true;

}  // namespace

void Write(Level level, std::string_view text) {
    {
        // The lock ends with this block, so console output does not hold up other threads'
        // captures.
        std::lock_guard lock(Mutex());
        for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
    }
    // The text goes in as an argument, so braces inside it are not read as format fields.
    if (g_consoleEnabled) Logger().log(ToSpd(level), "{}", text);
}

void Info(std::string_view text) { Write(Level::Info, text); }
void Warning(std::string_view text) { Write(Level::Warning, text); }
void Error(std::string_view text) { Write(Level::Error, text); }

// Filters the console only; captures still receive every level.
void SetConsoleLevel(Level lowest) { Logger().set_level(ToSpd(lowest)); }
void SetConsoleEnabled(bool enabled) { g_consoleEnabled = enabled; }

LogCapture::LogCapture() {
    std::lock_guard lock(Mutex());
    Captures().push_back(this);
}

// The list holds raw pointers, so a capture must leave it before its lines are destroyed.
LogCapture::~LogCapture() {
    std::lock_guard lock(Mutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// An empty fragment matches as soon as one line has been captured.
bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(Level level, std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.level == level && l.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(Level level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return numbers::Shortest(value);
}

namespace {

// The length of the valid, printable UTF-8 sequence at `p` (at most `left` bytes), 0 when there is none.
std::size_t PrintableSequence(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    // Control characters such as newline and tab, and DEL, return 0 here, which makes Quote escape
    // them.
    if (c < 0x80) return c >= 0x20 && c != 0x7f ? 1 : 0;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        if (c == 0xC2) low = 0xA0;  // U+0080..U+009F are controls too
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;  // overlong
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // A second byte below 0x90 would be overlong after F0; one above 0x8F after F4 would pass
        // U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off at the end of the text is never read past
    // it.
    if (left < n || p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

}  // namespace

// maxChars counts whole sequences and escaped bytes, not output bytes: a, newline, b with a limit
// of 2 gives 'a\x0A...'.
std::string Quote(std::string_view text, std::size_t maxChars) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out = "'";
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (chars == maxChars) {
            out += "...";
            break;
        }
        if (const std::size_t n = PrintableSequence(p + i, text.size() - i)) {
            out.append(text.data() + i, n);
            i += n;
        } else {
            // Only one byte is escaped before decoding resumes, so the bytes E2 28 come out as
            // \xE2 followed by a plain parenthesis.
            out += "\\x";
            out += kHex[p[i] >> 4];
            out += kHex[p[i] & 15];
            ++i;
        }
        ++chars;
    }
    return out + "'";
}

}  // namespace phx::log
