/*
 * Sends each message to every live LogCapture and then, if the console is on, to one spdlog logger
 * on stderr. Captures join the list when constructed and leave it when destroyed, and one mutex
 * guards both the list and the lines written through it. The console's level and switch act only
 * on the second route, so a capture also receives what the console drops.
 */
#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

namespace phx::log {
namespace {

// Built on first use, like the capture list and the logger, so a static initialiser in another
// file can already log.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}

spdlog::logger& Logger() {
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
        std::lock_guard lock(Mutex());
        for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
    }
    // The capture lock is released by now, so slow console output does not hold up captures. The
    // text goes in as an argument because braces in it, as in a JSON line, would otherwise be read
    // as format fields.
    if (g_consoleEnabled) Logger().log(ToSpd(level), "{}", text);
}

void Info(std::string_view text) { Write(Level::Info, text); }
void Warning(std::string_view text) { Write(Level::Warning, text); }
void Error(std::string_view text) { Write(Level::Error, text); }

void SetConsoleLevel(Level lowest) { Logger().set_level(ToSpd(lowest)); }
void SetConsoleEnabled(bool enabled) { g_consoleEnabled = enabled; }

LogCapture::LogCapture() {
    std::lock_guard lock(Mutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(Mutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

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
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same float:
    // 0.1f becomes "0.1". It writes no terminator, so the string is cut at end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

}  // namespace phx::log
