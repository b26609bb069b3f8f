/*
 * Forwards each report synchronously to the stored listeners, whose ownership it shares; with an
 * empty list a report does nothing.
 */
#include "game/analytics/AnalyticsListenersCompact.h"

void AnalyticsListenersCompact::AddListener(std::shared_ptr<IAnalyticsListener> listener) {
    // Dropping null here lets the loops below call through each entry unchecked.
    if (listener) listeners_.push_back(std::move(listener));
}

void AnalyticsListenersCompact::OnLevelStart(std::int32_t levelId) {
    for (const auto& l : listeners_) l->OnLevelStart(levelId);
}

void AnalyticsListenersCompact::OnLevelFinished(std::int32_t levelId) {
    for (const auto& l : listeners_) l->OnLevelFinished(levelId);
}

void AnalyticsListenersCompact::OnLevelFailed(std::int32_t levelId) {
    for (const auto& l : listeners_) l->OnLevelFailed(levelId);
}
