// The sound table as content: the game's own table is clean and covers every moment, and a sound
// file that is missing or is no WAV, a moment listed twice or unknown, is a fault at its place.

#include "game/content/GameContent.h"
#include "game/ui/SoundTable.h"
#include "platform/content/content.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

namespace {

// The content settings are reached through static calls and outlive a test, so the constructor
// sets them up again for each one. The temporary folder belongs to the fixture and holds the
// tables that Check writes.
class SoundTableFile : public ::testing::Test {
protected:
    SoundTableFile() {
        Content::SetLayerNames({});
        if (Content::Root() != PHALANX_CONTENT_DIR) Content::SetRoot(PHALANX_CONTENT_DIR);
        GameContent::Install();
    }
    std::vector<ContentIssue> Check(const std::string& effects) {
        const std::string file = dir.File("sounds.json");
        Storage::WriteFileAtomic(
            file,
            "{\"asset\": \"SoundTable\",\n \"music\": \"audio/music.wav\",\n \"effects\": [\n" + effects + "\n]}\n");
        Engine engine;
        return Content::Check(file);
    }
    test::TempDataDir dir;
};

}  // namespace

TEST_F(SoundTableFile, TheGamesTableIsCleanAndEveryMomentHasASound) {
    Engine engine;
    EXPECT_TRUE(Content::Check(Content::Root() + "/assets/sounds.json").empty());
    const SoundTable& table = Content::LoadAsset<SoundTable>("assets/sounds");
    // Walks the moments by number from 0 to kSoundMoments - 1, so a moment added within that range
    // without a sound in the game's table fails here.
    for (int m = 0; m < kSoundMoments; ++m) {
        const SoundEffect* e = table.Find(static_cast<SoundMoment>(m));
        // Has to stop the test on null, since the next line reads through the pointer.
        ASSERT_NE(e, nullptr) << "moment " << m;
        // An entry alone is not enough: its clip must have been loaded with at least one sample.
        EXPECT_FALSE(e->sound.clip->samples.empty()) << e->sound.path;
    }
    // The music is a field of its own and is not reached by the loop over the moments.
    EXPECT_TRUE(table.music);
}

TEST_F(SoundTableFile, ABrokenEntryIsAFaultAtItsPlace) {
    // The line is where the fault must be reported, and the fault is a part of its message.
    struct Case {
        const char* name;
        std::string effects;
        int line;
        const char* fault;
    };
    const Case cases[] = {
        {"missing file", R"({"moment": "Coin", "sound": "audio/no-such.wav"})", 4,
         "audio/no-such.wav: cannot be opened"},
        {"not a sound", R"({"moment": "Coin", "sound": "levels/level-01.json"})", 4, "not a WAV file"},
        {"outside the content", R"({"moment": "Coin", "sound": "../README.md"})", 4,
         "not a path inside the content folder"},
        {"twice",
         "{\"moment\": \"Coin\", \"sound\": \"audio/coin.wav\"},\n{\"moment\": \"Coin\", \"sound\": \"audio/tap.wav\"}",
         5, "this moment has a sound already"},
        {"unknown moment", R"({"moment": "Sneeze", "sound": "audio/coin.wav"})", 4, "Sneeze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ContentIssue> issues = Check(c.effects);
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].line, c.line) << issues[0].ToString();
        EXPECT_NE(issues[0].ToString().find(c.fault), std::string::npos) << issues[0].ToString();
    }
}
