// The start-up scene (content/start.json): what it places and what outlives its loading of the level.

#include "game/analytics/FacebookAnalyticsController.h"
#include "app/HeadlessRun.h"
#include "game/content/GameContent.h"
#include "game/flow/GameController.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/json.h"
#include "platform/kits/kit_record.h"
#include "platform/kits/social_sdk.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace phx;

namespace {

// Counts matching entries in the kit record, which holds one JSON object a line. No record file
// yet means zero events rather than an error.
int SocialEvents(std::string_view event) {
    int n = 0;
    if (!Storage::FileExists(KitRecordPath())) return n;
    std::istringstream in(Storage::ReadFile(KitRecordPath()));
    for (std::string line; std::getline(in, line);) {
        const JsonValue v = JsonValue::Parse(line);
        if (v.Find("kit")->AsString() == "social_sdk" && v.Find("event")->AsString() == event) ++n;
    }
    return n;
}

}  // namespace

TEST(StartupScene, ReportsTheAppsActivationAndItsReporterLivesOnInTheLevel) {
    test::TempDataDir dir;
    SocialSdk::ResetForTests();
    GameContent::Install();
    UserPreferences::ResetForNextEngine();
    {
        Engine engine;
        engine.LoadSceneNow(kFileStartScene);
        EXPECT_EQ(SocialEvents("ActivateApp"), 1);
        // The level loads over a number of frames, so this steps one at a time until its
        // GameController appears. The 600-frame cap keeps a level that does not load from hanging
        // the test; the assertion below then reports it.
        for (int i = 0; i < 600 && !engine.FindFirst<GameController>(); ++i) engine.StepFrames(1);
        ASSERT_NE(engine.FindFirst<GameController>(), nullptr);
        // Exactly one: the reporter came through the scene change and the level did not add a
        // second.
        EXPECT_EQ(engine.Count<FacebookAnalyticsController>(), 1);
        engine.NotifyApplicationPause(true);
        engine.NotifyApplicationPause(false);  // back in the foreground, inside the level
        // The pause and the return together add one activation, 1 + 1 = 2, while Init stays at 1.
        EXPECT_EQ(SocialEvents("ActivateApp"), 2);
        EXPECT_EQ(SocialEvents("Init"), 1);
    }
    // The engine's scope has closed by here, so the resets leave clean preferences and social kit
    // state for the next test.
    UserPreferences::ResetForNextEngine();
    SocialSdk::ResetForTests();
}
