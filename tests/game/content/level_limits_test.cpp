// What `phalanx check` refuses in a level beyond reading it: counts and sizes past their limits, and
// what would leave a level that can never end or never load. Each case changes one thing of the
// format's small level and names where the fault is reported.

#include "game/content/GameContent.h"
#include "platform/content/content.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace phx;

namespace {

// The format's small level, with one replacement made in its text.
std::string SmallLevel(const std::string& from = "", const std::string& to = "") {
    // The order of the objects matters: the cases below name faults by index, with the path at
    // /scene/0, the track at 1, the crowd at 4 and the squad at 5. The spacing matters too, since
    // replacements look for exact text, some of it across line breaks.
    std::string text = R"({"scene": [
  {"name": "Level Path", "components": [
    {"type": "LevelPath", "points": [[0, 0, 0], [0, 0, 60]]}]},
  {"name": "Track", "layer": "Track", "components": [
    {"type": "TrackFloor", "width": 14}]},
  {"name": "Game Controller", "components": [
    {"type": "CharactersContainer"},
    {"type": "GameController", "interfaceFactory": "assets/panels", "levelsLibrary": "assets/catalogue"}]},
  {"name": "Look At"},
  {"name": "Crowd", "template": "templates/crowd",
   "overrides": {"FollowerBehaviour": {"StartingAmount": 8, "lookAt": "/Look At"}}},
  {"name": "Squad", "template": "templates/enemy-squad", "position": [0, 0, 40], "rotation": [0, 180, 0],
   "overrides": {"EnemiesSpawner": {"spawnsAmount": 3}}},
  {"name": "Castle", "template": "templates/castle", "position": [0, 0, 58]}
]})";
    if (!from.empty()) {
        // Only the first occurrence is replaced. Text that is not found fails the test, as the
        // case would otherwise check the unchanged level; the guard below is still needed because
        // EXPECT does not return, and replace throws at npos.
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// Makes count squads of each soldiers. Every entry ends in a comma, so the result can only stand
// in front of another entry of the scene list.
std::string Squads(int count, int each) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += R"({"name": "Squad )" + std::to_string(i) +
            R"(", "template": "templates/enemy-squad", "position": [0, 0, 40], "rotation": [0, 180, 0],
   "overrides": {"EnemiesSpawner": {"spawnsAmount": )" +
            std::to_string(each) + "}}},\n";
    return out;
}

class LevelLimits : public ::testing::Test {
protected:
    // Sets up the shared content state before each test, since the root is global and a test here
    // points it elsewhere. The level files are written to a temporary folder, but the templates
    // they name come from the game's own content.
    LevelLimits() {
        Content::SetLayerNames({});
        if (Content::Root() != PHALANX_CONTENT_DIR) Content::SetRoot(PHALANX_CONTENT_DIR);
        GameContent::Install();
    }
    // Every call overwrites the same file, so a test can check many texts one after the other.
    std::vector<ContentIssue> Check(const std::string& text) {
        const std::string file = dir.File("level.json");
        Storage::WriteFileAtomic(file, text);
        return Content::Check(file);
    }
    test::TempDataDir dir;
};

}  // namespace

// The baseline for the cases below: as the unchanged level has no issues, whatever they find comes
// from their one replacement.
TEST_F(LevelLimits, TheSmallLevelIsClean) { EXPECT_TRUE(Check(SmallLevel()).empty()); }

TEST_F(LevelLimits, EachFaultIsReportedAtItsPlace) {
    // The start of the squad's entry. Putting Squads(...) in front of it and writing it back adds
    // squads while the original one, with its 3 soldiers, stays.
    const std::string squad = R"({"name": "Squad", "template")";
    // The two squad cases break one total each: 31 squads of 1 and the original make 32 squads but
    // only 34 soldiers, while 6 squads of 300 make 7 squads but 1803 soldiers. In the path case
    // with 3e38, each number fits a float, but the step between two points is 6e38, more than the
    // largest float, about 3.4e38. The second GameController is inserted after Look At, which is
    // why it is reported at /scene/4.
    const struct {
        std::string from, to;
        const char* pointer;  // where it is reported ("" : anywhere)
        const char* message;
    } cases[] = {
        // Counts a content file sets: far past them the machine runs out of memory.
        {"\"spawnsAmount\": 3", "\"spawnsAmount\": 2147483647", "/scene/5/overrides/EnemiesSpawner/spawnsAmount",
         "expected a whole number from 1 to 300 (the limit), found 2147483647"},
        {"\"StartingAmount\": 8", "\"StartingAmount\": 2147483647",
         "/scene/4/overrides/FollowerBehaviour/StartingAmount", "from 1 to 500 (the limit)"},
        {"\"StartingAmount\": 8", "\"StartingAmount\": 0", "/scene/4/overrides/FollowerBehaviour/StartingAmount",
         "from 1 to 500 (the limit), found 0"},
        {"\"StartingAmount\": 8", "\"StartingAmount\": 8, \"maxWarriors\": 2147483647",
         "/scene/4/overrides/FollowerBehaviour/maxWarriors", "from 1 to 500 (the limit)"},
        {squad, Squads(31, 1) + squad, "", "at most 30 squads and 1500 enemy soldiers (the limit), this one 32 and 34"},
        {squad, Squads(6, 300) + squad, "", "this one 7 and 1803"},
        // Track sizes: a margin of 1e9 never ended its loop, a path of millions of metres made millions of pieces.
        {"\"width\": 14", "\"width\": 14, \"margin\": 1e9", "/scene/1/components/0/margin",
         "expected a number from 0 to 50 (the limit), found 1000000000"},
        {"\"width\": 14", "\"width\": 0", "/scene/1/components/0/width", "from 1 to 50 (the limit), found 0"},
        {"[0, 0, 60]", "[0, 0, 3000000]", "/scene/0",
         "the level path is at most 2000 m long (the limit), this one 3000000 m"},
        {"[0, 0, 60]", "[0, 0, 3e38], [0, 0, -3e38], [0, 0, 3e38]", "/scene/0", "this one beyond measure"},
        // Levels that could never end or never fight.
        {R"(  {"name": "Squad", "template": "templates/enemy-squad", "position": [0, 0, 40], "rotation": [0, 180, 0],
   "overrides": {"EnemiesSpawner": {"spawnsAmount": 3}}},
)",
         "", "/scene", "a level needs at least one enemy squad"},
        {"  {\"name\": \"Track\", \"layer\": \"Track\", \"components\": [\n    {\"type\": \"TrackFloor\", \"width\": "
         "14}]},\n",
         "", "/scene", "a level needs a TrackFloor"},
        {"{\"name\": \"Look At\"}",
         "{\"name\": \"Look At\"}, {\"name\": \"Second\", \"components\": [{\"type\": \"GameController\"}]}",
         "/scene/4", "a level has one GameController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::vector<ContentIssue> issues = Check(SmallLevel(c.from, c.to));
        bool found = false;
        // The message need only contain the expected text, but the place must match exactly unless
        // the case leaves it empty. Further issues are allowed, since one change may break more
        // than one rule.
        for (const ContentIssue& i : issues)
            if (i.message.find(c.message) != std::string::npos && (!*c.pointer || i.pointer == c.pointer)) found = true;
        // Collected so that a failure shows what was reported instead.
        std::string all;
        for (const ContentIssue& i : issues) all += i.ToString() + "\n";
        EXPECT_TRUE(found) << all;
    }
}

TEST_F(LevelLimits, ACatalogueNamesOnlySceneFilesAndAtLeastOne) {
    const std::string fifo = dir.File("fifo");
    // The scenes are looked up in the content root, not beside the catalogue, which lies in the
    // temporary folder. So levels/level-01 is found, and the first case has its only fault at
    // index 1.
    const struct {
        std::string levels;
        const char* message;
    } cases[] = {
        {R"([{"scene": "levels/level-01"}, {"scene": "levels/missing"}])",
         "at /levels/1/scene: expected the content path of a scene file, but there is no plain file"},
        {R"([{"scene": "../../etc/passwd"}])", "leaves the content folder"},
        {R"([{"scene": "levels"}])", "there is no plain file"},  // a folder, not a file
        {"[]", "expected a list of from 1 to 1000 items (the limit), found a list of 0 items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        Storage::WriteFileAtomic(dir.File("catalogue.json"),
                                 R"({"asset": "LevelsLibrary", "levels": )" + c.levels + "}");
        const std::vector<ContentIssue> issues = Content::Check(dir.File("catalogue.json"));
        // Fatal because issues[0] is read next. Exactly one issue also shows that the valid entry
        // of the first case is not reported.
        ASSERT_EQ(issues.size(), 1u);
        // Searches the whole printed issue rather than its message, because the first case also
        // expects the place in it.
        EXPECT_NE(issues[0].ToString().find(c.message), std::string::npos) << issues[0].ToString();
    }
}

TEST_F(LevelLimits, EveryFileOrFolderThatCannotBeReadIsAFaultWithItsPath) {
    namespace fs = std::filesystem;
    const fs::path root = dir.File("content");
    fs::create_directories(root / "levels");
    Storage::WriteFileAtomic((root / "levels" / "a.json").string(), SmallLevel());
    // A link's target is taken relative to the link's own folder, so this one leads back to itself
    // and opening it fails.
    fs::create_symlink("loop.json", root / "loop.json");  // a link to itself
    fs::create_symlink("nowhere.json", root / "broken.json");
    // Leads back to levels, so following it would find a.json again under again/, again/again/ and
    // so on. It is passed over without a fault: a.json is listed once and only three faults are
    // expected.
    fs::create_directory_symlink(".", root / "levels" / "again");  // followed, it would never end
    // Opening a pipe to read waits until something opens it to write, so it has to be told from a
    // plain file before any read or the check would hang.
    ASSERT_EQ(mkfifo((root / "pipe.json").c_str(), 0644), 0);
    std::vector<ContentIssue> faults;
    const std::vector<std::string> files = Content::FilesUnder(root.string(), &faults);
    EXPECT_EQ(files, std::vector<std::string>{(root / "levels" / "a.json").string()});
    std::vector<std::string> named;
    // Keeps the file name alone, as the temporary folder's path is no part of what is expected.
    // Sorting follows because a folder's entries come in no fixed order.
    for (const ContentIssue& f : faults) named.push_back(fs::path(f.file).filename().string() + ": " + f.message);
    std::sort(named.begin(), named.end());
    ASSERT_EQ(named.size(), 3u) << ::testing::PrintToString(named);
    // rfind from position 0 tests for a prefix. The reason after it is left open here.
    EXPECT_EQ(named[0].rfind("broken.json: cannot be read: ", 0), 0u) << named[0];
    EXPECT_EQ(named[1].rfind("loop.json: cannot be read: Too many levels of symbolic links", 0), 0u) << named[1];
    EXPECT_EQ(named[2], "pipe.json: cannot be read: it is not a plain file");
}

TEST_F(LevelLimits, TemplatesCopyTemplatesAtMostSixtyFourDeep) {
    // A chain without a cycle, each template a child of the one before: deep enough, it ran the
    // reader out of stack.
    const std::string root = dir.File("content");
    // Templates t0 to t99, each with the next as its only child; t99 ends the chain with an empty
    // list.
    const int n = 100;
    for (int i = 0; i < n; ++i)
        Storage::WriteFileAtomic(
            root + "/templates/t" + std::to_string(i) + ".json",
            R"({"template": {"name": "T)" + std::to_string(i) + R"(", "children": [)" +
                (i + 1 < n ? R"({"template": "templates/t)" + std::to_string(i + 1) + R"("})" : "") + "]}}");
    // The templates name each other by content path, so the root must be the temporary folder
    // while they are checked.
    Content::SetRoot(root);
    const std::vector<ContentIssue> deep = Content::Check(root + "/templates/t0.json");
    // Starts at t40, which leaves t40 to t99, a chain of 60 and within the limit of 64; from t0 it
    // is 100.
    const std::vector<ContentIssue> fits = Content::Check(root + "/templates/t" + std::to_string(n - 60) + ".json");
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // skip it.
    Content::SetRoot(PHALANX_CONTENT_DIR);
    ASSERT_FALSE(deep.empty());
    bool named = false;
    // The message shortens the chain after its first three names, so the text searched for stops
    // at the arrow that follows the dots.
    for (const ContentIssue& i : deep)
        if (i.message.find("at most 64 deep (the limit): templates/t0 → templates/t1 → templates/t2 → ... →") !=
            std::string::npos)
            named = true;
    EXPECT_TRUE(named) << ContentError(deep).what();
    EXPECT_TRUE(fits.empty()) << ContentError(fits).what();
}

TEST_F(LevelLimits, AContentFileAbove16MBIsRefusedBeforeItIsRead) {
    // The spaces alone fill the limit and the JSON around them adds 13 bytes, so the file is only
    // just too large. It is still well-formed JSON, which leaves its size as the reason to refuse
    // it.
    const std::string text = R"({"scene": [)" + std::string(Content::kMaxFileBytes, ' ') + "]}";
    const std::vector<ContentIssue> issues = Check(text);
    // The size is the one thing reported; nothing is said about the empty scene inside.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("more than the 16777216 it may have"), std::string::npos) << issues[0].ToString();
}
