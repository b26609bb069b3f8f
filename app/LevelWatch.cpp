// A reload forgets every cached template and asset (ForgetKeeping) rather than only the edited
// ones: a template copies others and an asset holds templates, so finding what depends on an edit
// would repeat what reading does anyway. A reload is a designer's keystroke, not a frame's work.
// The scene is loaded again by name through the engine, which builds it before the old one goes.

#include "app/LevelWatch.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

// A file as the loader's messages name it: relative to the working folder when inside it.
std::string Shown(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path rel = std::filesystem::relative(file, std::filesystem::current_path(ec), ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
    return file;
}

}  // namespace

LevelWatch::Outcome LevelWatch::Poll(phx::Engine& engine, double now) {
    const phx::Scene* active = engine.activeScene();
    static const std::string none;
    const std::string& name = active ? active->name() : none;
    if (!started_ || name != scene_) {
        started_ = true;
        scene_ = name;
        issues_.clear();  // the game loaded another scene: a good load
        sceneIsFile_ = !name.empty() && phx::Content::HasScene(name);
        watch_.Watch(sceneIsFile_ ? phx::Content::FilesUsed(name) : std::vector<std::string>{}, now);
        return Outcome::Watching;
    }
    if (watch_.Poll(now).empty()) return Outcome::None;
    return Reload(engine, now);
}

LevelWatch::Outcome LevelWatch::Reload(phx::Engine& engine, double now) {
    std::vector<std::string> used{phx::Content::SceneFile(scene_)};
    std::shared_ptr<const void> before = phx::Content::ForgetKeeping();
    phx::Content::SetFileObserver([&](const std::string& file) { used.push_back(file); });
    std::vector<phx::ContentIssue> issues;
    if (!phx::Content::HasScene(scene_)) {
        issues.push_back(phx::ContentIssue{Shown(phx::Content::SceneFile(scene_)), 0, 0, "",
                                           "the scene file is gone; the level reloads when it is back"});
    } else {
        try {
            engine.LoadSceneNow(scene_);
        } catch (const phx::ContentError& e) {
            issues = e.issues();
        } catch (const std::exception& e) {
            issues.push_back(phx::ContentIssue{Shown(phx::Content::SceneFile(scene_)), 0, 0, "", e.what()});
        }
    }
    phx::Content::SetFileObserver({});
    if (!issues.empty()) {
        phx::Content::Restore(before);
        // Files the broken edit names for the first time are watched too, so creating them is seen.
        used.insert(used.end(), watch_.files().begin(), watch_.files().end());
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    watch_.Watch(std::move(used), now);
    issues_ = std::move(issues);
    return issues_.empty() ? Outcome::Reloaded : Outcome::Failed;
}

std::vector<std::string> LevelWatch::PanelLines(std::size_t width) const {
    std::vector<std::string> lines;
    if (issues_.empty()) return lines;
    width = std::max<std::size_t>(width, 16);
    lines.push_back("The edit has errors; the last good level runs on:");
    for (const phx::ContentIssue& issue : issues_) {
        // An issue's first line stands out; the lines it runs on to are indented.
        std::string line;
        bool first = true;
        auto room = [&] { return first ? width : width - 2; };
        auto flush = [&] {
            lines.push_back((first ? "" : "  ") + line);
            line.clear();
            first = false;
        };
        std::istringstream words(issue.ToString());
        for (std::string word; words >> word;) {
            if (!line.empty() && line.size() + 1 + word.size() > room()) flush();
            while (line.empty() && word.size() > room()) {  // a long path: cut where it must be
                line = word.substr(0, room());
                word.erase(0, line.size());
                flush();
            }
            if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) flush();
    }
    return lines;
}
