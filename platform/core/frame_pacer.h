#pragma once
// Frame pacing as plain arithmetic on times, so the window's pacing can be checked without a clock.
//
// Guarantees: with a target rate of r frames a second, each frame's deadline is the previous one plus
// 1/r, so frames that vary still average r; a frame that ends more than a whole frame late starts a new
// deadline at its end instead of making the next frames hurry. Without a target (r <= 0) there is no
// deadline: the frame goes as soon as it is ready (vertical sync, or as fast as it can).

#include <chrono>

namespace phx {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The time to wait until before starting the next frame, for a frame that ended at `now`.
    Clock::time_point Next(Clock::time_point now, int framesPerSecond) {
        if (framesPerSecond <= 0 || !started_) {
            started_ = true;
            deadline_ = now;
            return now;
        }
        const auto frame =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
        deadline_ += frame;
        if (deadline_ < now - frame) deadline_ = now;
        return deadline_ > now ? deadline_ : now;
    }

private:
    Clock::time_point deadline_{};
    bool started_ = false;
};

}  // namespace phx
