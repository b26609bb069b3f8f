#pragma once
// Keeps the social network's SDK initialised and reports the app's activation to it: on creation
// (when it also marks its object to survive scene loads) and on every return to the foreground.

#include "platform/core/engine.h"

class FacebookAnalyticsController : public phx::Component {
public:
    void OnCreate() override;
    void OnApplicationPause(bool paused) override;

private:
    // Activates the app now when the SDK is initialised, otherwise once its initialisation completes.
    static void InitializeAndActivate();
};
