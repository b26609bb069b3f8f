/*
 * Wraps the one concrete listener in the fan-out and returns it as the interface, so callers
 * depend on neither type.
 */
#include "game/analytics/AnalyticsListenerFactory.h"

#include "game/analytics/AnalyticsListenersCompact.h"
#include "game/analytics/QUOVAnalyticsListener.h"

std::shared_ptr<IAnalyticsListener> AnalyticsListenerFactory::Create() {
    auto compact = std::make_shared<AnalyticsListenersCompact>();
    compact->AddListener(std::make_shared<QUOVAnalyticsListener>());
    return compact;
}
