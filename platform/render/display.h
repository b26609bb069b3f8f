#pragma once
// Frame pacing and screen settings, as process-wide values that the window and the frame loop read,
// and the screen's size (Screen), which the window and the renderer's output keep current.
//
// Guarantees: each setter stores its value at once; the last call wins. Nothing here acts by itself:
// the windowed loop paces frames to TargetFrameRate() (when > 0 and vsync is off), asks the driver for
// VSyncCount() blanks per frame, and keeps the screen awake as ScreenSleepTimeout() says.
// Defaults: target frame rate -1 (the platform's own pace), vsync count 0, sleep timeout -2 (the
// system setting). Headless runs ignore all three: they step a fixed frame time.
// Data: three atomics, so a window thread may read them while the game sets them.

namespace phx {

// The screen's size in pixels, beside the frame and screen settings (the window's drawable, or the picture `phalanx
// shot` takes; headless: the reference portrait 1080 x 1920).
namespace Screen {
int width();
int height();
void SetSize(int width, int height);
}  // namespace Screen

}  // namespace phx

namespace phx::Display {

inline constexpr int kPlatformFrameRate = -1;
inline constexpr int kNeverSleep = -1;
inline constexpr int kSystemSleepSetting = -2;

void SetTargetFrameRate(int framesPerSecond);
int TargetFrameRate();

void SetVSyncCount(int count);
int VSyncCount();

// Seconds of inactivity before the screen dims, or kNeverSleep, or kSystemSleepSetting.
void SetScreenSleepTimeout(int seconds);
int ScreenSleepTimeout();

}  // namespace phx::Display
