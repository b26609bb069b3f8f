/*
 * Hands out one shared listener chain, built by the first call to listener().
 */
#include "game/analytics/AnalyticsController.h"

#include "game/analytics/AnalyticsListenerFactory.h"

IAnalyticsListener& AnalyticsController::listener() {
    static const std::shared_ptr<IAnalyticsListener> chain = AnalyticsListenerFactory::Create();
    return *chain;
}
