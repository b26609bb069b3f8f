#pragma once
// Content files: scenes, templates and data assets written by hand as JSON under the content folder
// (content/FORMAT.md describes the format for level designers).
//
// Guarantees:
// - Every fault in a file is reported as a ContentIssue naming the file, the line and column, the
//   place as a JSON pointer, and what was expected. Reading goes on after a fault, so one pass gives
//   every fault of a file (a text that is not JSON gives one). Unknown keys, fields, component types,
//   operations and layers, values of the wrong kind, enums out of range, paths that lead nowhere, a
//   template that includes itself, repeated keys and numbers too large to be finite are faults.
// - A scene with faults does not load: PrepareScene throws ContentError, and the engine's builder
//   throws it before anything of the running scene is touched (Engine::DoLoad).
// - Templates and data assets are read once per process and shared; a template is checked by a
//   trial copy when first read (inside the running engine, without any moment), and each copy is
//   built from the same parsed file.
// - Content paths are relative to the content folder, written without ".json" ("levels/level-01").
//   Scene names are content paths.
// Assumes: one engine at a time (the engine's rule); files are small enough to read whole.

#include "platform/core/engine.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace phx {

struct ContentIssue {
    std::string file;  // as given to the reader: "content/levels/level-01.json"
    int line = 0, column = 0;  // 1-based; 0 when the fault has no place (a missing file)
    std::string pointer;  // JSON pointer of the place ("" for the whole file)
    std::string message;
    // "content/levels/level-01.json:12:7: at /scene/2/name: expected a text in double quotes, found 3"
    std::string ToString() const;
};

class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::vector<ContentIssue> issues);
    const std::vector<ContentIssue>& issues() const { return issues_; }

private:
    std::vector<ContentIssue> issues_;
};

namespace Content {

// The largest content file read (checked before reading): a hand-written file is far smaller.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;

// The content folder. Changing it forgets what was read. It starts as FindRoot() says.
void SetRoot(std::string folder);
const std::string& Root();
// Where the content folder is for this process: $PHALANX_CONTENT when set; else <prefix>/share/phalanx
// when the executable runs from <prefix>/bin and that folder exists; else, for an executable of the
// build tree (not installed), the source tree's content/; else <prefix>/share/phalanx all the same
// (an installed game with its content gone says so instead of reading some other folder).
std::string FindRoot();
// The file a content path names: every file the game reads from the content folder (scenes,
// pictures, the font, sounds) goes through here, so one setting moves them all. Throws ContentError
// for a path with a ".." part.
std::string PathOf(std::string_view contentPath);
// The content folder a file or folder lies in: the nearest folder, itself or above, holding the
// start-up scene (start.json); empty when there is none.
std::string RootOf(const std::string& path);

// Layer names for "layer" keys and layer masks: the layer table's (platform/core/layers.h), unless a list
// is set here (tests of the loader alone).
void SetLayerNames(std::vector<std::pair<std::string, int>> names);
int LayerIndex(std::string_view name);  // -1 when unknown
std::string LayerNames();  // "Default, UI, Track, ..."

// Makes the engine load scenes not registered in code from scene files under the content folder.
void InstallSceneSource();
bool HasScene(std::string_view name);
// The builder of a scene file, read now; throws ContentError when the file has faults.
SceneBuilder PrepareScene(std::string_view name);
SceneBuilder PrepareSceneFile(const std::string& file);

// Throw ContentError when the file is missing or has faults.
const Template& LoadTemplate(std::string_view path);
void* LoadAsset(std::type_index type, std::string_view path);
std::shared_ptr<void> LoadSharedAsset(std::type_index type, std::string_view path);
template <class T>
T& LoadAsset(std::string_view path) {
    return *static_cast<T*>(LoadAsset(typeid(T), path));
}
template <class T>
std::shared_ptr<const T> LoadSharedAsset(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadSharedAsset(typeid(T), path));
}

// Forgets every template and asset read so far (tests, reloading edited files). Copies already made
// stay; handles to assets that were forgotten must not be used.
void Forget();

// Reloading edited files: forgets every template and asset read so far but keeps them alive in
// what it returns (objects of the running scene and objects kept across loads point into them, for
// the life of the process). Restore puts them back after a reload failed, so the running scene's
// copies go on reading what they read before.
std::shared_ptr<const void> ForgetKeeping();
void Restore(const std::shared_ptr<const void>& kept);

// While set, told every content file a load reads or takes from what was read before: scene files,
// templates each time one is copied, assets with everything reading them took. Empty: no one.
void SetFileObserver(std::function<void(const std::string& file)> observer);
// The files a scene uses: its file, the templates it copies, the assets it refers to and theirs,
// found by a trial build in the current engine (leaving nothing behind); sorted, without repeats.
// Files with faults are listed as far as reading got.
std::vector<std::string> FilesUsed(std::string_view scene);
// The file a scene's content path names.
std::string SceneFile(std::string_view scene);

// Checks one file (scene, template or asset) as fully as loading would, inside the current engine,
// leaving nothing behind; scenes also go through the game's playability checks. Every fault found.
std::vector<ContentIssue> Check(const std::string& file);
// What the game's checks of a built scene (before any moment) see.
struct SceneSummary {
    std::string file;
    std::vector<GameObject*> roots;
    struct Call {
        std::string component, operation;
        ObjectRef target;
    };
    std::vector<Call> calls;  // every wired call of the scene and of the templates it copies
    // An issue placed at the object's entry in the file (or its nearest ancestor's, inside a copy).
    std::function<ContentIssue(const GameObject&, std::string message)> issueAt;
};
using SceneCheck = std::function<void(const SceneSummary& scene, std::vector<ContentIssue>& issues)>;
void SetSceneCheck(SceneCheck check);
// Every .json file under a folder (or the file itself), sorted.
// Faults: every file or folder below that cannot be read (a link loop, a folder without permission, a
// .json that is a pipe), with its path; without `faults` they are left out.
std::vector<std::string> FilesUnder(const std::string& path, std::vector<ContentIssue>* faults = nullptr);

}  // namespace Content
}  // namespace phx
