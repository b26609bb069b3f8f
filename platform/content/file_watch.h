#pragma once
// Watches a few files for edits by polling: each poll, at most once per interval of the caller's
// clock, compares every file's modification time and size with what the last look saw.
//
// A caller may rely on:
// - Poll says nothing before an interval has passed since the files were set or last polled, so it
//   may be called every frame; the clock is the caller's (seconds, never going back), so a test
//   drives it without waiting.
// - A file counts as changed when its modification time or size differs from the last look, when it
//   appears, or when it goes; each change is told once, in the order the files were given.
// - No threads and no system notifications: a file edited twice within one interval is told once.
// Assumes: a handful of files (each poll asks the file system about every one of them).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace phx {

class FileWatch {
public:
    explicit FileWatch(double interval = 0.5) : interval_(interval) {}

    // Replaces the watched files, taking how they are now as the last look; `now` starts the interval.
    void Watch(std::vector<std::string> files, double now);
    // The files changed since the last look, once the interval has passed; empty otherwise.
    std::vector<std::string> Poll(double now);
    const std::vector<std::string>& files() const { return files_; }

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp Look(const std::string& file);

    double interval_;
    double last_ = 0.0;
    std::vector<std::string> files_;
    std::vector<Stamp> stamps_;
};

}  // namespace phx
