/*
 * Each report goes to the publisher's kit first and is logged second, with the mission name built
 * afresh for every call.
 */
#include "game/analytics/QUOVAnalyticsListener.h"

#include "platform/content/json.h"
#include "platform/core/log.h"
#include "platform/kits/publisher_kit.h"

namespace {

phx::JsonValue Parameters(std::int32_t levelId) {
    phx::JsonValue map = phx::JsonValue::Object();
    map.Set("missionName", phx::JsonValue::String(QUOVAnalyticsListener::MissionName(levelId)));
    return map;
}

}  // namespace

// The number comes first: level 7 gives "7 Level". No range is checked, so zero or a negative
// number is formatted the same way.
std::string QUOVAnalyticsListener::MissionName(std::int32_t levelId) { return std::to_string(levelId) + " Level"; }

void QUOVAnalyticsListener::OnLevelStart(std::int32_t levelId) {
    // Only the start also passes the bare level number; the other two events carry it solely
    // inside the mission name.
    phx::PublisherKit::MissionStarted(levelId, Parameters(levelId));
    phx::log::Info("QUOV LEVELE START: " + std::to_string(levelId));
}

void QUOVAnalyticsListener::OnLevelFinished(std::int32_t levelId) {
    phx::PublisherKit::MissionComplete(Parameters(levelId));
    phx::log::Info("QUOV LEVELE FINISHED");
}

void QUOVAnalyticsListener::OnLevelFailed(std::int32_t levelId) {
    phx::PublisherKit::MissionFailed(Parameters(levelId));
    phx::log::Info("QUOV LEVELE FAILED");
}
