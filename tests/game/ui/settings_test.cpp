// The settings panel of the game menu, played as a player's taps would: its switches write the save
// (read back in a new process), its labels follow, the back key closes it; and the tutorial shows only
// until a level has been won, unless the settings ask for it again.

#include "app/HeadlessRun.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/UI_Settings.h"
#include "game/ui/UI_Tutorial.h"
#include "platform/audio/audio.h"
#include "platform/content/storage.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace phx;

namespace {

HeadlessRunOptions ByHand(const std::string& dir, const char* input, double maxSeconds) {
    HeadlessRunOptions o;
    o.autoStart = false;
    o.seed = 5;
    o.maxSeconds = maxSeconds;
    o.dataDir = dir;
    o.input = ParseInputScript(input, "settings.txt");
    return o;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

}  // namespace

TEST(Settings, TheSwitchesWriteTheSaveAndANewProcessReadsThemOff) {
    test::TempDataDir dir;
    bool openSeen = false, closedByBack = false;
    std::string musicLabel;
    HeadlessRunOptions o = ByHand(dir.path(),
                                  "1.0 tap Tap To Play\n"
                                  "1.5 tap\n"
                                  "2.0 tap Settings\n"
                                  "2.5 tap Music\n"
                                  "3.0 tap Sound\n"
                                  "3.5 tap Vibration\n"
                                  "4.0 key back\n",
                                  5.0);
    o.onFrame = [&](Engine& engine, double) {
        const UI_Settings* s = engine.FindFirst<UI_Settings>();
        if (!s) return false;
        if (s->IsOpen()) {
            openSeen = true;
            if (const Text* t = s->musicLabel.get()) musicLabel = t->text;
        } else if (openSeen) {
            closedByBack = engine.clock().time > 3.9;
        }
        if (const AudioSystem* a = AudioSystem::Of(engine); a && openSeen && !s->IsOpen()) {
            EXPECT_FALSE(a->musicEnabled());
            EXPECT_FALSE(a->soundEnabled());
            EXPECT_FALSE(a->vibrationEnabled());
        }
        return false;
    };
    RunLevelHeadless(o);
    EXPECT_TRUE(openSeen);
    EXPECT_TRUE(closedByBack) << "the back key closes the panel";
    EXPECT_EQ(musicLabel, "MUSIC: OFF");

    const PlayerData saved = UserPreferences::ReadSaveFile(dir.path() + "/userPreferences.dat");
    EXPECT_FALSE(saved.music);
    EXPECT_FALSE(saved.sound);
    EXPECT_FALSE(saved.vibration);
    // Another process reads the same switches, under their old names.
    const std::string shown = Output(std::string("'") + PHALANX_BINARY + "' save show --data-dir '" + dir.path() + "'");
    EXPECT_NE(shown.find("\"music\": false"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"sound\": false"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"vibration\": false"), std::string::npos) << shown;
}

TEST(Settings, TheTutorialShowsUntilALevelIsWonAndAgainWhenAsked) {
    test::TempDataDir dir;
    // A first start shows the tutorial, and a won level marks it done.
    bool shown = false;
    HeadlessRunOptions first = ByHand(dir.path(), "1.0 tap Tap To Play\n1.5 tap\n2.0 stick -1 0\n", 40.0);
    first.onFrame = [&](Engine& engine, double) {
        if (const UI_Tutorial* t = engine.FindFirst<UI_Tutorial>(); t && t->isActive) shown = true;
        return false;
    };
    ASSERT_EQ(RunLevelHeadless(first).outcome, "won");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(UserPreferences::ReadSaveFile(dir.path() + "/userPreferences.dat").tutorialCompleted);

    // After that the menu's tap alone starts the crowd; the bare tap old input files make is harmless.
    for (const char* input : {"1.0 tap Tap To Play\n", "1.0 tap Tap To Play\n1.5 tap\n"}) {
        SCOPED_TRACE(input);
        shown = false;
        HeadlessRunOptions again = ByHand(dir.path(), input, 3.0);
        again.onFrame = first.onFrame;
        const HeadlessRunResult r = RunLevelHeadless(again);
        EXPECT_FALSE(shown);
        EXPECT_GT(r.progress, 0.0f) << "the crowd runs without the tutorial";
    }

    // The settings bring it back for the next level started.
    RunLevelHeadless(ByHand(dir.path(), "1.0 tap Tap To Play\n2.0 tap Settings\n2.5 tap Show Tutorial\n", 3.0));
    EXPECT_FALSE(UserPreferences::ReadSaveFile(dir.path() + "/userPreferences.dat").tutorialCompleted);
    shown = false;
    HeadlessRunOptions back = ByHand(dir.path(), "1.0 tap Tap To Play\n", 3.0);
    back.onFrame = first.onFrame;
    const HeadlessRunResult r = RunLevelHeadless(back);
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.progress, 0.0f) << "the tutorial waits for its tap";
}
