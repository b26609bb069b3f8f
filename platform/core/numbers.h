#pragma once
// Floats to text and back, exactly, without the standard library's floating-point <charconv> (which
// not every standard library this game builds with provides).

#include <string>

namespace phx::numbers {

// The shortest text that reads back as the same float, laid out as std::to_chars lays it out: plain
// digits unless the exponent form is shorter ("1e+10", "1.5e-05"), "-0" for negative zero. Finite values.
std::string Shortest(float value);

struct Parsed {
    const char* end = nullptr;  // past the last character read; `first` when nothing was a number
    bool ok = false;  // a number was read
    bool outOfRange = false;  // too large (infinite) or too small (rounded to zero) for a double
};

// Reads a number ("-12.5e3", "inf"; no leading '+') correctly rounded to the nearest double, as
// std::from_chars does. The value is set whenever a number was read, out of range or not.
Parsed ParseDouble(const char* first, const char* last, double& out);

}  // namespace phx::numbers
