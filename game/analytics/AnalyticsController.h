#pragma once
// The static entry point of the level reports. Its listener chain is made by
// AnalyticsListenerFactory at the first report and kept until the process ends.

#include "game/analytics/IAnalyticsListener.h"

#include <memory>

class AnalyticsController {
public:
    static void OnLevelStart(std::int32_t levelId) { listener().OnLevelStart(levelId); }
    static void OnLevelFinished(std::int32_t levelId) { listener().OnLevelFinished(levelId); }
    static void OnLevelFailed(std::int32_t levelId) { listener().OnLevelFailed(levelId); }

    // The chain (made on first use).
    static IAnalyticsListener& listener();
};
