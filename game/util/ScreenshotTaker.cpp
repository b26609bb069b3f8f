#include "game/util/ScreenshotTaker.h"

// The clock is read once into a Moment; the stamp is made from it alone. Names already used, on disk
// or by a shot of this process whose capture may not have written yet, are skipped with a counter.

#include "platform/content/registry.h"
#include "platform/render/render.h"
#include "platform/content/storage.h"

#include <chrono>
#include <ctime>
#include <set>

PHX_REGISTER_COMPONENT(ScreenshotTaker,
                       [](auto& t) { t.Operation("TakeScreenshot", &ScreenshotTaker::TakeScreenshotNow); });

namespace {

std::set<std::string>& TakenNames() {
    static std::set<std::string> taken;
    return taken;
}

}  // namespace

ScreenshotTaker::Moment ScreenshotTaker::Moment::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch) -
        std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    Moment m;
    m.year = local.tm_year + 1900;
    m.month = local.tm_mon + 1;
    m.day = local.tm_mday;
    m.hour = local.tm_hour;
    m.minute = local.tm_min;
    m.millisecond = static_cast<int>((ms.count() % 1000 + 1000) % 1000);
    return m;
}

std::string ScreenshotTaker::Stamp(const Moment& m) {
    // The short date as "month/day/year", its separators made safe for a file name.
    const std::string date = std::to_string(m.month) + "-" + std::to_string(m.day) + "-" + std::to_string(m.year);
    return date + "_" + std::to_string(m.hour) + "_" + std::to_string(m.minute) + "_" + std::to_string(m.millisecond);
}

std::string ScreenshotTaker::PathFor(const std::string& folder, const Moment& m) {
    const std::string base = folder + "/screen_" + Stamp(m);
    std::string path = base + ".png";
    for (int n = 2; phx::Storage::FileExists(path) || TakenNames().count(path); ++n)
        path = base + "_" + std::to_string(n) + ".png";
    TakenNames().insert(path);
    return path;
}

std::string ScreenshotTaker::TakeScreenshot() {
    const std::string path = PathFor(phx::Storage::DataDir(), Moment::Now());
    phx::CaptureScreenshot(path);
    return path;
}
