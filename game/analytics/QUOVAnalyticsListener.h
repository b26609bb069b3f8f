#pragma once
// Turns each level report into a game-progression event of the publisher's kit, with the one entry
// "missionName" = "<n> Level", and logs a line.

#include "game/analytics/IAnalyticsListener.h"

#include <string>

class QUOVAnalyticsListener : public IAnalyticsListener {
public:
    void OnLevelStart(std::int32_t levelId) override;
    void OnLevelFinished(std::int32_t levelId) override;
    void OnLevelFailed(std::int32_t levelId) override;

    static std::string MissionName(std::int32_t levelId);
};
