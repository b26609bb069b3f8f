#include "game/content/GameContent.h"

#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameController.h"
#include "game/flow/GameLayers.h"
#include "game/flow/CastleDoors.h"
#include "platform/navigation/level_path.h"
#include "platform/content/registry.h"

#include <cmath>

using namespace phx;

namespace GameContent {

void Install() {
    GameLayers::Register();
    Content::InstallSceneSource();
    Content::SetSceneCheck(CheckPlayable);
}

namespace {

template <class F>
void Walk(GameObject& o, F&& visit) {
    visit(o);
    for (GameObject* c : o.children()) Walk(*c, visit);
}

// The path's overall heading: from its first point to its last, in world space, within 45° of +Z.
bool RunsAlongZ(const LevelPath& path) {
    if (path.points.size() < 2) return false;
    const Vec3 a = path.gameObject().TransformPoint(path.points.front());
    const Vec3 b = path.gameObject().TransformPoint(path.points.back());
    const Vec3 d = b - a;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return flat > 1.0f && d.z >= flat * std::cos(glm::radians(45.0f));
}

}  // namespace

void CheckPlayable(const Content::SceneSummary& scene, std::vector<ContentIssue>& issues) {
    GameObject* controller = nullptr;
    GameObject* crowd = nullptr;
    const LevelPath* path = nullptr;
    GameObject* pathObject = nullptr;
    for (GameObject* root : scene.roots)
        Walk(*root, [&](GameObject& o) {
            for (Component* c : o.components()) {
                if (!c) continue;
                const std::string_view type = RegisteredName(*c);
                if (type == "UserPreferences" || type == "BackManager")
                    issues.push_back(scene.issueAt(o,
                                                   std::string("a scene must not place a ") + std::string(type) +
                                                       ": it lives for the whole game and makes itself when first "
                                                       "asked for"));
                if (!controller && dynamic_cast<GameController*>(c)) controller = &o;
                if (!crowd && dynamic_cast<FollowerBehaviour*>(c) && o.GetComponent<CharactersSpawner>()) crowd = &o;
                if (!path)
                    if (auto* p = dynamic_cast<LevelPath*>(c)) {
                        path = p;
                        pathObject = &o;
                    }
            }
        });
    if (!controller) return;  // not a level: the start-up scene, a menu
    const auto whole = [&](std::string message) {
        return ContentIssue{scene.file, 1, 1, "/scene", std::move(message)};
    };
    // The doors are wired directly, or through their fall, which ends by reporting them down.
    bool doors = false;
    for (const auto& call : scene.calls) {
        if (call.component == "CastleDoors" && call.operation == "InvokeDoorsDestroyed") doors = true;
        const GameObject* target = call.target.get();
        if (call.component == "CastleDoorsFall" && call.operation == "Fall" && target &&
            target->GetComponent<CastleDoors>())
            doors = true;
    }
    if (!doors)
        issues.push_back(
            whole("a level needs its castle doors wired to CastleDoors.InvokeDoorsDestroyed: without it a "
                  "won level never pays its prize nor shows its panel"));
    if (!crowd)
        issues.push_back(whole("a level needs a crowd: an object with a FollowerBehaviour and a CharactersSpawner"));
    if (!path)
        issues.push_back(whole("a level needs a LevelPath for the crowd to run along"));
    else if (!RunsAlongZ(*path))
        issues.push_back(scene.issueAt(*pathObject,
                                       "the level path must run roughly along +Z (its end ahead of its "
                                       "start, within 45 degrees)"));
}

}  // namespace GameContent
