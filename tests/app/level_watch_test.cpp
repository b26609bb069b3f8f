// Hot reload: a level written to a temporary content folder, loaded, edited on disk; a good edit of
// the scene, a template it copies or an asset it refers to reloads it, and a broken one keeps the
// running scene and gives the faults with their file, line, column and place.

#include "app/LevelWatch.h"
#include "platform/content/registry.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace phx;

namespace {

namespace fs = std::filesystem;

// The fixture writes a scene, a template and an asset into a temporary content root, loads the
// scene into a real engine and polls a LevelWatch with a hand-driven clock, so no test sleeps. The
// two registered types give the files fields to fill; Size and Width read those fields back from
// the live objects, which shows whether an edit reached the running scene. A first poll takes up
// the loaded scene as the baseline, and later edits are judged against it.
struct WatchShelf {
    int width = 0;
};
PHX_REGISTER_ASSET(WatchShelf, [](auto& t) { t.Field("width", &WatchShelf::width); });

class WatchProbe : public Component {
public:
    int size = 0;
    // Stays null where the content names no shelf, as in the Part template; Width reads it from
    // Base alone.
    const WatchShelf* shelf = nullptr;
};
PHX_REGISTER_COMPONENT(WatchProbe, [](auto& t) {
    t.Field("size", &WatchProbe::size);
    t.Field("shelf", &WatchProbe::shelf);
});

const char* kScene = R"({"scene": [
  {"name": "Base", "components": [{"type": "WatchProbe", "size": 1, "shelf": "assets/shelf"}]},
  {"name": "Part", "template": "templates/part"}
]})";
const char* kPart = R"({"template": {"name": "Part", "components": [{"type": "WatchProbe", "size": 10}]}})";
const char* kShelf = R"({"asset": "WatchShelf", "width": 100})";

class LevelWatchTest : public ::testing::Test {
protected:
    LevelWatchTest() {
        Content::SetRoot(dir.path());
        Content::InstallSceneSource();
        Write("levels/test", kScene);
        Write("templates/part", kPart);
        Write("assets/shelf", kShelf);
        // No scene refers to this file, so the first test can edit it and expect no reload.
        Write("templates/unused", kPart);
    }
    // The body runs before the members are destroyed, so the shared content root is already back
    // at the project's folder while engine and dir still exist.
    ~LevelWatchTest() override { Content::SetRoot(PHALANX_CONTENT_DIR); }

    // Writes a content file; an existing one gets a time a second later, as a save a moment on would.
    std::string Write(const std::string& path, const std::string& text) {
        const std::string file = Content::SceneFile(path);
        fs::create_directories(fs::path(file).parent_path());
        const bool existed = fs::exists(file);
        const fs::file_time_type before = existed ? fs::last_write_time(file) : fs::file_time_type{};
        // The unnamed stream closes at the end of this statement, so its write is on disk before
        // the time is set below; a stream still open could stamp the file again when flushed.
        std::ofstream(file) << text;
        if (existed) fs::last_write_time(file, before + std::chrono::seconds(1));
        return file;
    }

    // Gives -1 when the object or its component is missing, a value no test file contains, so a
    // lost object can't pass for a loaded one.
    int Size(const char* object) {
        GameObject* o = engine.FindObject(object);
        const WatchProbe* p = o ? o->GetComponent<WatchProbe>() : nullptr;
        return p ? p->size : -1;
    }
    int Width() {
        GameObject* o = engine.FindObject("Base");
        const WatchProbe* p = o ? o->GetComponent<WatchProbe>() : nullptr;
        return p && p->shelf ? p->shelf->width : -1;
    }

    // The next poll after the interval.
    LevelWatch::Outcome Poll() {
        // 0.6 is more than the watch's 0.5 interval, so each call here is due for a look at the
        // files.
        now += 0.6;
        return watch.Poll(engine, now);
    }

    // Declared before engine and watch, so it is destroyed after both.
    test::TempDataDir dir;
    Engine engine;
    LevelWatch watch{0.5};
    double now = 0.0;
};

TEST_F(LevelWatchTest, WatchesTheFilesTheLevelUsesAndReloadsOnAnEditOfAnyOfThem) {
    engine.LoadSceneNow("levels/test");
    // Time 0.0 is enough here: taking up a new scene is expected without waiting for an interval.
    EXPECT_EQ(watch.Poll(engine, now), LevelWatch::Outcome::Watching);
    EXPECT_TRUE(watch.sceneIsFile());
    // The comparison is exact, so the list must come in this sorted order, without
    // templates/unused.
    EXPECT_EQ(watch.files(),
              (std::vector<std::string>{Content::SceneFile("assets/shelf"), Content::SceneFile("levels/test"),
                                        Content::SceneFile("templates/part")}));
    EXPECT_EQ(Poll(), LevelWatch::Outcome::None);

    Write("templates/unused", R"({"template": {"name": "Other"}})");
    EXPECT_EQ(Poll(), LevelWatch::Outcome::None) << "a file the level does not use";

    struct Case {
        const char* path;
        std::string text;
        int base, part, width;
    };
    std::string scene = kScene;
    // The nine characters replaced are exactly "size": 1 in Base; Part has its size in the
    // template, so the scene text holds no other match.
    scene.replace(scene.find("\"size\": 1"), 9, "\"size\": 2");
    // The edits pile up, as no file is restored between cases: the template case still expects
    // Base at 2 from the scene case, and the asset case expects 2 and 11. Reordering them breaks
    // the expected numbers.
    const std::vector<Case> cases = {
        {"levels/test", scene, 2, 10, 100},
        {"templates/part", R"({"template": {"name": "Part", "components": [{"type": "WatchProbe", "size": 11}]}})", 2,
         11, 100},
        {"assets/shelf", R"({"asset": "WatchShelf", "width": 200})", 2, 11, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A lookup by name would find the new Base after a reload; this reference to the old
        // object turns false once that object is gone.
        const ObjectRef old = *engine.FindObject("Base");
        Write(c.path, c.text);
        // Only 0.1 has passed since the last look, so the edit must go unnoticed until the full
        // poll below.
        EXPECT_EQ(watch.Poll(engine, now + 0.1), LevelWatch::Outcome::None) << "looked before the interval";
        EXPECT_EQ(Poll(), LevelWatch::Outcome::Reloaded);
        EXPECT_FALSE(old) << "the old scene stayed";
        EXPECT_EQ(engine.activeScene()->name(), "levels/test");
        EXPECT_EQ(engine.scenes().size(), 1u);
        EXPECT_EQ(Size("Base"), c.base);
        EXPECT_EQ(Size("Part"), c.part);
        EXPECT_EQ(Width(), c.width);
        EXPECT_TRUE(watch.issues().empty());
        EXPECT_EQ(Poll(), LevelWatch::Outcome::None) << "reloaded twice for one edit";
    }
}

TEST_F(LevelWatchTest, ABrokenEditKeepsTheLastGoodLevelAndGivesItsFaultsUntilTheNextGoodOne) {
    engine.LoadSceneNow("levels/test");
    // Without this baseline poll, the one after the edit would take up the scene and report
    // Watching instead of Failed.
    watch.Poll(engine, now);
    const ObjectRef base = *engine.FindObject("Base");

    // The fault sits on the template's second line, at its 49th column.
    const std::string part = Write("templates/part",
                                   "{\"template\": {\"name\": \"Part\",\n"
                                   "  \"components\": [{\"type\": \"WatchProbe\", \"size\": \"big\"}]}}");
    EXPECT_EQ(Poll(), LevelWatch::Outcome::Failed);
    EXPECT_TRUE(base) << "the running scene went";
    EXPECT_EQ(Size("Base"), 1);
    EXPECT_EQ(Size("Part"), 10);
    // Where the scene copies the template, then the fault inside it.
    ASSERT_EQ(watch.issues().size(), 2u);
    EXPECT_EQ(watch.issues()[0].file, Content::SceneFile("levels/test"));
    // Index 1 is the second scene entry, Part, the one that copies the template.
    EXPECT_EQ(watch.issues()[0].pointer, "/scene/1/template");
    const ContentIssue& issue = watch.issues()[1];
    EXPECT_EQ(issue.file, part);
    EXPECT_EQ(issue.line, 2);
    // Column 49, counted from 1, is the opening quote of "big": the bad value is marked, not its
    // key.
    EXPECT_EQ(issue.column, 49);
    EXPECT_EQ(issue.pointer, "/template/components/0/size");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the message after it stays free to change.
    EXPECT_EQ(issue.ToString().rfind(part + ":2:49: at /template/components/0/size: ", 0), 0u) << issue.ToString();

    // On screen: a heading, then the fault broken into lines that fit, nothing of it lost.
    const std::vector<std::string> lines = watch.PanelLines(30);
    ASSERT_GE(lines.size(), 4u);
    std::string joined;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 30u) << lines[i];
        joined += lines[i];
    }
    // Wrapping adds indents and may drop spaces at breaks, so both texts are compared without
    // spaces. The faults are joined in order, as the panel lists them.
    std::string plain = watch.issues()[0].ToString() + issue.ToString();
    std::erase(plain, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, plain);
    const auto firstLines =
        std::count_if(lines.begin() + 1, lines.end(), [](const std::string& l) { return l[0] != ' '; });
    EXPECT_EQ(firstLines, 2) << "each fault starts a line of its own, the rest indented";

    // The running scene's copies still read the template as it was.
    EXPECT_NO_THROW(Content::LoadTemplate("templates/part").build(engine, nullptr));
    EXPECT_EQ(Poll(), LevelWatch::Outcome::None) << "the same broken file tried again";

    Write("templates/part", R"({"template": {"name": "Part", "components": [{"type": "WatchProbe", "size": 12}]}})");
    EXPECT_EQ(Poll(), LevelWatch::Outcome::Reloaded);
    EXPECT_FALSE(base);
    EXPECT_EQ(Size("Part"), 12);
    EXPECT_TRUE(watch.issues().empty());
    EXPECT_TRUE(watch.PanelLines(30).empty());
}

TEST_F(LevelWatchTest, ASceneFileRemovedKeepsTheLevelUntilItIsBack) {
    engine.LoadSceneNow("levels/test");
    watch.Poll(engine, now);
    const ObjectRef base = *engine.FindObject("Base");
    fs::remove(Content::SceneFile("levels/test"));
    EXPECT_EQ(Poll(), LevelWatch::Outcome::Failed);
    EXPECT_TRUE(base);
    ASSERT_EQ(watch.issues().size(), 1u);
    EXPECT_NE(watch.issues()[0].ToString().find("test.json: the scene file is gone"), std::string::npos)
        << watch.issues()[0].ToString();

    // The text is the same as before the removal, yet a reload is expected: the file's return
    // counts as a change in itself.
    Write("levels/test", kScene);
    EXPECT_EQ(Poll(), LevelWatch::Outcome::Reloaded);
    EXPECT_FALSE(base);
    EXPECT_EQ(Size("Base"), 1);
}

TEST_F(LevelWatchTest, ANewSceneIsTakenUpAndClearsTheFaultsAndACodeBuiltOneIsNotWatched) {
    engine.LoadSceneNow("levels/test");
    watch.Poll(engine, now);
    // A string where the int field width needs a number makes the load fail, leaving faults for
    // the next scene to clear.
    Write("assets/shelf", R"({"asset": "WatchShelf", "width": "wide"})");
    EXPECT_EQ(Poll(), LevelWatch::Outcome::Failed);
    EXPECT_FALSE(watch.issues().empty());

    RegisterSceneBuilder("watch-code-scene", [](Engine& e, Scene&) { e.CreateObject("Coded"); });
    engine.LoadSceneNow("watch-code-scene");
    // Watching, not None or Failed: the poll notices that the engine's scene has changed and drops
    // the old scene's files and faults.
    EXPECT_EQ(Poll(), LevelWatch::Outcome::Watching);
    EXPECT_EQ(watch.scene(), "watch-code-scene");
    EXPECT_FALSE(watch.sceneIsFile());
    EXPECT_TRUE(watch.files().empty());
    EXPECT_TRUE(watch.issues().empty()) << "the game's own good load clears the faults";
}

}  // namespace
