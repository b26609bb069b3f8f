// Content files (scenes with their templates, templates, data assets such as the level catalogue and
// the result panels): any bytes in a content file are either reported as faults, each naming a file,
// or read cleanly; a scene that reads cleanly then loads through the engine's own scene loading and
// runs a few frames without tripping an engine assertion or a sanitizer.
// The input is the file "fuzz/input.json" of a content folder that also holds the game's own
// templates and assets, so the input can copy them.
#include "fuzz/fuzz_target.h"
#include "game/content/GameContent.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/BackManager.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/content/json.h"
#include "platform/content/storage.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kEmptyScene = "fuzz-empty";

struct ContentFolder {
    std::string root;
    std::string file;
};

const ContentFolder& Folder() {
    // Never destroyed, so that the clean-up at exit still finds its name.
    static const ContentFolder& folder = *[] {
        auto* made = new ContentFolder;
        ContentFolder& f = *made;
        const fs::path shipped = fs::absolute(phx::Content::Root());
        std::string pattern = (fs::temp_directory_path() / "phalanx-fuzz-content-XXXXXX").string();
        if (!mkdtemp(pattern.data())) phx::fuzz::Fail("cannot make a content folder");
        f.root = pattern;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(shipped, ec))
            if (e.is_directory()) fs::create_directory_symlink(e.path(), fs::path(f.root) / e.path().filename(), ec);
        fs::create_directory(fs::path(f.root) / "fuzz", ec);
        f.file = f.root + "/fuzz/input.json";
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder().root, ignored);
        });
        GameContent::Install();
        phx::RegisterSceneBuilder(kEmptyScene, [](phx::Engine&, phx::Scene&) {});
        return made;
    }();
    return folder;
}

// The content folder and the data folder of one input, and the process's own ones back afterwards.
class InputFolders {
public:
    explicit InputFolders(const ContentFolder& f)
        : root_(phx::Content::Root()), data_(phx::Storage::ConfiguredDataDir()) {
        phx::Content::SetRoot(f.root);
        phx::Storage::SetDataDir(f.root + "/data");
    }
    ~InputFolders() {
        UserPreferences::ResetForNextEngine();
        BackManager::ResetForNextEngine();
        phx::Content::SetRoot(root_);
        phx::Storage::SetDataDir(data_);
    }
    InputFolders(const InputFolders&) = delete;
    InputFolders& operator=(const InputFolders&) = delete;

private:
    std::string root_, data_;
};

bool IsScene(std::string_view text) {
    try {
        const phx::JsonValue doc = phx::JsonValue::Parse(text);
        return doc.IsObject() && doc.Find("scene");
    } catch (const phx::JsonError&) {
        return false;
    }
}

}  // namespace

PHX_FUZZ_TARGET(content_file) {
    const ContentFolder& folder = Folder();
    const std::string_view bytes = phx::fuzz::AsText(data, size);
    std::ofstream(folder.file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(size));
    const InputFolders folders(folder);  // also forgets what earlier inputs read
    phx::Engine engine;
    UserPreferences::ResetForNextEngine();
    BackManager::ResetForNextEngine();

    std::vector<phx::ContentIssue> issues;
    try {
        issues = phx::Content::Check(folder.file);
    } catch (const std::exception& e) {
        phx::fuzz::Fail(std::string("checking a content file threw instead of reporting: ") + e.what());
    }
    for (const phx::ContentIssue& issue : issues) {
        PHX_FUZZ_CHECK(!issue.file.empty() && !issue.message.empty(), "a fault without its file or its message");
        PHX_FUZZ_CHECK(issue.line >= 0 && issue.column >= 0, "a fault at a negative line or column");
        PHX_FUZZ_CHECK(issue.ToString().starts_with(issue.file), "a fault's text does not start with its file");
    }
    if (!issues.empty() || !IsScene(bytes)) return 0;

    // A clean scene loads as the game loads one, and runs.
    try {
        engine.LoadSceneNow("fuzz/input");
        engine.StepFrames(3);
        engine.LoadSceneNow(kEmptyScene);
    } catch (const std::exception& e) {
        phx::fuzz::Fail(std::string("loading a scene that checked clean failed: ") + e.what());
    }
    return 0;
}
