/*
 * Creation and every resume lead to one static helper, which either activates the app at once or
 * passes the activation along as the callback of the SDK's initialisation.
 */
#include "game/analytics/FacebookAnalyticsController.h"

#include "platform/content/registry.h"
#include "platform/kits/social_sdk.h"

void FacebookAnalyticsController::OnCreate() {
    engine().DontDestroyOnLoad(gameObject());
    InitializeAndActivate();
}

void FacebookAnalyticsController::OnApplicationPause(bool paused) {
    if (!paused) InitializeAndActivate();
}

void FacebookAnalyticsController::InitializeAndActivate() {
    if (phx::SocialSdk::IsInitialized()) {
        phx::SocialSdk::ActivateApp();
    } else {
        // The callback captures nothing, so it does not depend on this component still existing
        // when it runs.
        phx::SocialSdk::Init([] { phx::SocialSdk::ActivateApp(); });
    }
}

PHX_REGISTER_COMPONENT(FacebookAnalyticsController, [](auto&) {});
