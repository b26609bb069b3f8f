/*
 * Holds the screen's size and three frame settings as process-wide values behind plain getters and
 * setters; callers poll them, as no setter notifies anyone.
 */
#include "platform/render/display.h"

#include <atomic>

namespace phx {
namespace {
int g_screenWidth = 1080;
int g_screenHeight = 1920;
}  // namespace

namespace Screen {
int width() { return g_screenWidth; }
int height() { return g_screenHeight; }
void SetSize(int width, int height) {
    // A size with a zero or negative side is dropped whole: 0 x 600 changes neither value, so code
    // dividing width by height gets positive numbers.
    if (width > 0 && height > 0) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
}
}  // namespace Screen
}  // namespace phx

namespace phx::Display {
namespace {
std::atomic<int> targetFrameRate{kPlatformFrameRate};
std::atomic<int> vSyncCount{0};
std::atomic<int> sleepTimeout{kSystemSleepSetting};
}  // namespace

void SetTargetFrameRate(int framesPerSecond) { targetFrameRate = framesPerSecond; }
int TargetFrameRate() { return targetFrameRate; }
void SetVSyncCount(int count) { vSyncCount = count; }
int VSyncCount() { return vSyncCount; }
void SetScreenSleepTimeout(int seconds) { sleepTimeout = seconds; }
int ScreenSleepTimeout() { return sleepTimeout; }

}  // namespace phx::Display
