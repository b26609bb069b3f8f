#pragma once
// A receiver of the three level reports. levelId is the number the game controller passes.

#include <cstdint>

class IAnalyticsListener {
public:
    virtual ~IAnalyticsListener() = default;
    virtual void OnLevelStart(std::int32_t levelId) = 0;
    virtual void OnLevelFinished(std::int32_t levelId) = 0;
    virtual void OnLevelFailed(std::int32_t levelId) = 0;
};
