#include "platform/render/display.h"

#include <atomic>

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
