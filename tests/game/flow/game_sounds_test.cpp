// What a player hears and feels, through the null audio output: a steered run of level 1 (three gates,
// then a squad) gives the sound table's effects at the moments they belong to, the save's switches
// silence music, sound and vibration, and the switches survive a save read in a new process.

#include "app/HeadlessRun.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/progress/UserPreferences.h"
#include "platform/audio/audio.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace phx;

namespace {

struct Heard {
    std::string what;  // the clip's content path, "music", or "vibration"
    double at = 0.0;  // seconds since the level's start
    float pitch = 1.0f, volume = 1.0f;
};

// Plays level 1 steered left through the gates, copying what the audio service recorded.
std::vector<Heard> PlayLevelOne(const PlayerData* save = nullptr, HeadlessRunResult* result = nullptr) {
    test::TempDataDir dir;
    if (save) Storage::WriteFileAtomic(dir.path() + "/userPreferences.dat", UserPreferences::Encode(*save));
    HeadlessRunOptions o;
    o.seed = 7;
    o.maxSeconds = 40;
    o.dataDir = dir.path();
    o.input = ParseInputScript("0.5 stick -1 0\n14 stick 1 0\n15.5 stick 0 0\n", "steer.txt");
    std::vector<Heard> heard;
    std::size_t seen = 0;
    double start = -1.0;
    o.onFrame = [&](Engine& engine, double sinceStart) {
        if (start < 0.0) start = engine.clock().time - sinceStart;
        const AudioSystem* audio = AudioSystem::Of(engine);
        for (; audio && seen < audio->played().size(); ++seen) {
            const PlayedSound& p = audio->played()[seen];
            Heard h;
            h.what = p.kind == PlayedSound::Kind::Vibration ? "vibration"
                : p.kind == PlayedSound::Kind::Music        ? "music"
                                                            : p.clip->name;
            h.at = p.time - start;
            h.pitch = p.pitch;
            h.volume = p.volume;
            heard.push_back(h);
        }
        return sinceStart > 30.0;
    };
    const HeadlessRunResult r = RunLevelHeadless(o);
    if (result) *result = r;
    return heard;
}

int Count(const std::vector<Heard>& heard, const std::string& what, double from, double to) {
    int n = 0;
    for (const Heard& h : heard) n += h.what == what && h.at >= from && h.at <= to;
    return n;
}

PlayerData Switches(bool music, bool sound, bool vibration) {
    PlayerData d;
    d.music = music;
    d.sound = sound;
    d.vibration = vibration;
    return d;
}

}  // namespace

TEST(GameSounds, LevelOneSoundsEachMomentWhenItHappens) {
    HeadlessRunResult result;
    const std::vector<Heard> heard = PlayLevelOne(nullptr, &result);
    ASSERT_EQ(result.outcome, "won");
    const double won = result.seconds;
    // The gates are at 16, 40 and 64 along the track; the crowd reaches them about 4.8 s apart.
    struct Moment {
        const char* moment;
        const char* effect;
        double from, to;
        int count;  // exactly; -1: at least one
    };
    const Moment table[] = {
        {"the level loads: the music loop", "music", -1.0, 0.0, 1},
        {"the first gate (x2)", "audio/gate-up.wav", 2.0, 4.0, 1},
        {"the second gate (+6)", "audio/gate-up.wav", 7.0, 9.0, 1},
        {"the third gate (x2)", "audio/gate-up.wav", 12.0, 14.0, 1},
        {"each gate: a pulse", "vibration", 2.0, 14.0, 3},
        {"each gate's new soldiers: one pop", "audio/spawn.wav", 2.0, 14.0, 3},
        {"no gate takes soldiers away", "audio/gate-down.wav", -1.0, 40.0, 0},
        {"nothing is struck before the squad", "audio/hit.wav", -1.0, 14.0, 0},
        {"the fight: blows", "audio/hit.wav", 14.0, won, -1},
        {"the fight: deaths", "audio/death.wav", 14.0, won, -1},
        {"the last enemy falls: the win", "audio/win.wav", won, won, 1},
        {"the castle doors fall", "audio/doors.wav", won, won + 3.0, 1},
        {"the prize's coins land, one by one", "audio/coin.wav", won + 2.0, won + 6.0, 12},
        {"no loss on a won level", "audio/loss.wav", -1.0, 40.0, 0},
    };
    for (const Moment& m : table) {
        const int n = Count(heard, m.effect, m.from, m.to);
        if (m.count < 0)
            EXPECT_GE(n, 1) << m.moment << ": " << m.effect << " between " << m.from << " and " << m.to << " s";
        else
            EXPECT_EQ(n, m.count) << m.moment << ": " << m.effect << " between " << m.from << " and " << m.to << " s";
    }
    // Spawn pops rise with the crowd's number: 8, then 14, then 28 soldiers.
    std::vector<float> pops;
    for (const Heard& h : heard)
        if (h.what == "audio/spawn.wav") pops.push_back(h.pitch);
    ASSERT_EQ(pops.size(), 3u);
    EXPECT_LT(pops[0], pops[1]);
    EXPECT_LT(pops[1], pops[2]);
}

TEST(GameSounds, TheSaveSwitchesSilenceMusicSoundOrVibration) {
    struct Case {
        const char* name;
        PlayerData save;
        bool music, effects, pulses;
    };
    const Case cases[] = {
        {"all on", Switches(true, true, true), true, true, true},
        {"music off", Switches(false, true, true), false, true, true},
        {"sound off", Switches(true, false, true), true, false, true},
        {"vibration off", Switches(true, true, false), true, true, false},
        {"all off", Switches(false, false, false), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Heard> heard = PlayLevelOne(&c.save);
        int music = 0, effects = 0, pulses = 0;
        for (const Heard& h : heard) {
            music += h.what == "music";
            pulses += h.what == "vibration";
            effects += h.what != "music" && h.what != "vibration";
        }
        EXPECT_EQ(music > 0, c.music);
        EXPECT_EQ(effects > 0, c.effects);
        EXPECT_EQ(pulses > 0, c.pulses);
    }
}

TEST(GameSounds, AHundredDeathsInOneFrameTakeOneVoice) {
    test::TempDataDir dir;
    HeadlessRunOptions o;
    o.maxSeconds = 10;
    o.dataDir = dir.path();
    int phase = 0, deathRows = -1, voicesBefore = 0, voicesAfter = 0;
    std::size_t rowsBefore = 0;
    o.onFrame = [&](Engine& engine, double seconds) {
        FollowerBehaviour* crowd = engine.FindFirst<FollowerBehaviour>();
        AudioSystem* audio = AudioSystem::Of(engine);
        if (!crowd || !audio) return true;
        if (phase == 0 && seconds > 0.5) {
            crowd->ChangeWarriorsAmount(120);
            phase = 1;
        } else if (phase == 1 && seconds > 1.5) {  // every pop of the growth has run out
            rowsBefore = audio->played().size();
            voicesBefore = audio->activeVoices();
            crowd->ChangeWarriorsAmount(1);  // 119 soldiers die now
            phase = 2;
        } else if (phase == 2) {
            deathRows = 0;
            for (std::size_t i = rowsBefore; i < audio->played().size(); ++i)
                deathRows += audio->played()[i].clip && audio->played()[i].clip->name == "audio/death.wav";
            voicesAfter = audio->activeVoices();
            return true;
        }
        return false;
    };
    RunLevelHeadless(o);
    EXPECT_EQ(deathRows, 1);
    EXPECT_EQ(voicesAfter, voicesBefore + 1);
}

// Every moment of the sound table is met somewhere in the ten levels played straight ahead (level 1
// kept left, where its gates grow the crowd to a win), with the menu's button tapped by hand: zones,
// fire walls, cannons, archers, wins and losses included.
TEST(GameSounds, EveryMomentOfTheTableSoundsSomewhereInTheLevels) {
    std::map<std::string, int> heard;
    for (int level = 1; level <= 10; ++level) {
        test::TempDataDir dir;
        HeadlessRunOptions o;
        o.level = level;
        o.seed = 3;
        o.maxSeconds = 60;
        o.autoStart = false;
        o.dataDir = dir.path();
        o.input = ParseInputScript(
            level == 1 ? "1.0 tap Tap To Play\n1.5 tap\n2.0 stick -1 0\n" : "1.0 tap Tap To Play\n1.5 tap\n",
            "start.txt");
        std::size_t seen = 0;
        o.onFrame = [&](Engine& engine, double) {
            const AudioSystem* audio = AudioSystem::Of(engine);
            for (; audio && seen < audio->played().size(); ++seen)
                if (const SoundClip* c = audio->played()[seen].clip) ++heard[c->name];
            return false;
        };
        RunLevelHeadless(o);
    }
    for (const char* effect :
         {"audio/gate-up.wav", "audio/gate-down.wav", "audio/spawn.wav", "audio/hit.wav", "audio/death.wav",
          "audio/arrow.wav", "audio/cannon-shot.wav", "audio/cannon-blast.wav", "audio/fire-wall.wav", "audio/zone.wav",
          "audio/tap.wav", "audio/coin.wav", "audio/win.wav", "audio/loss.wav", "audio/doors.wav", "audio/music.wav"})
        EXPECT_GT(heard[effect], 0) << effect;
}
