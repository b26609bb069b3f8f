#pragma once
// Hot reload for level designers (`phalanx play --watch`): watches the files of the running scene
// (its scene file, the templates it copies, the assets it refers to, under the content folder) and
// loads the scene again when one of them changes on disk.
//
// A caller may rely on:
// - Poll is called between frames (never inside one) with a clock of real seconds; it looks at the
//   files at most once per interval, so calling it every frame costs a subtraction in between.
// - A new scene (the game went on to another level) is taken up at the next poll: its files are
//   found by a trial build, without a moment run.
// - A reload reads every template and asset afresh. When it fails the running scene stays as it was,
//   its copies go on reading the files as they were before the edit, and issues() holds every fault
//   as `phalanx check` prints it (file:line:column: at pointer: message) until a load succeeds (a
//   reload or the game's own loading of another scene).
// - Scenes built in code are not watched (nothing on disk to watch); scene() names them all the same.
// Assumes: the engine is the current one and content files are the scene source.

#include "platform/content/content.h"
#include "platform/content/file_watch.h"

#include <string>
#include <vector>

class LevelWatch {
public:
    enum class Outcome { None, Watching, Reloaded, Failed };

    explicit LevelWatch(double interval = 0.5) : watch_(interval) {}

    // Watching: a scene not seen before is now watched (or a code-built one noticed).
    Outcome Poll(phx::Engine& engine, double now);

    const std::string& scene() const { return scene_; }
    bool sceneIsFile() const { return sceneIsFile_; }
    const std::vector<std::string>& files() const { return watch_.files(); }
    const std::vector<phx::ContentIssue>& issues() const { return issues_; }
    // The issues as lines of at most `width` characters, broken between words, for the screen.
    std::vector<std::string> PanelLines(std::size_t width) const;

private:
    Outcome Reload(phx::Engine& engine, double now);

    phx::FileWatch watch_;
    std::string scene_;
    bool started_ = false;
    bool sceneIsFile_ = false;
    std::vector<phx::ContentIssue> issues_;
};
