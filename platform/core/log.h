#pragma once
// The engine log: information, warning and error lines, on spdlog behind this door.
// Every line also reaches any live LogCapture, so tests can read what the game wrote.
// Game texts are passed whole; callers build them with plain string operations.

#include <string>
#include <string_view>
#include <vector>

namespace phx::log {

enum class Level { Info, Warning, Error };

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(Level level, std::string_view text);

// Console verbosity (the capture sees every line regardless). Headless runs and tests keep it quiet.
void SetConsoleLevel(Level lowest);
void SetConsoleEnabled(bool enabled);

struct Line {
    Level level;
    std::string text;
};

// Collects every line written while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(Level level, std::string_view fragment) const;
    int Count(Level level) const;
    void Clear() { lines_.clear(); }

private:
    friend void Write(Level, std::string_view);
    std::vector<Line> lines_;
};

// A float in the platform's default decimal form: the shortest text that reads back as the same value.
std::string FormatFloat(float value);

// Outside text (a line of a file, a command-line value) as a message quotes it: in single quotes, cut
// after `maxChars` characters with "...", valid UTF-8 kept, and control characters and invalid bytes
// written as \xNN, so that no input can make a message long, multi-line or a terminal command.
std::string Quote(std::string_view text, std::size_t maxChars = 80);

}  // namespace phx::log
