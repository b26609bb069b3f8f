#pragma once
// Fans each report out to a list of listeners, in list order. An error thrown by a listener stops
// the fan-out for that report and goes on to the caller.

#include "game/analytics/IAnalyticsListener.h"

#include <memory>
#include <vector>

class AnalyticsListenersCompact : public IAnalyticsListener {
public:
    // Appends; an empty reference is ignored; the same listener twice is called twice.
    void AddListener(std::shared_ptr<IAnalyticsListener> listener);

    void OnLevelStart(std::int32_t levelId) override;
    void OnLevelFinished(std::int32_t levelId) override;
    void OnLevelFailed(std::int32_t levelId) override;

    const std::vector<std::shared_ptr<IAnalyticsListener>>& analyticsListeners() const { return listeners_; }

private:
    std::vector<std::shared_ptr<IAnalyticsListener>> listeners_;
};
