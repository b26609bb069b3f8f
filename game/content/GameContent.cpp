/*
 * Hooks the game's rules into content loading and judges whether a built scene can be played.
 * Install registers the layers, then the scene source, then the check that receives each built
 * scene. CheckPlayable makes one walk over the object tree to note what is there, then compares
 * those notes with what a level needs. Problems are appended to the caller's list and do not stop
 * the check, so one load can report several. Scenes without a GameController get just the checks
 * made during the walk.
 */
#include "game/content/GameContent.h"

#include "game/content/TrackFloor.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/EnemiesSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameController.h"
#include "game/flow/GameLayers.h"
#include "game/flow/CastleDoors.h"
#include "platform/navigation/level_path.h"
#include "platform/navigation/navigation.h"
#include "platform/content/registry.h"

#include <cmath>
#include <string>

using namespace phx;

namespace GameContent {

void Install() {
    GameLayers::Register();
    Content::InstallSceneSource();
    Content::SetSceneCheck(CheckPlayable);
}

namespace {

// Visits a parent before its children, in child order, so "first" in the checks means first in
// this order. The visitor is passed down by reference, so what it gathers is shared by the whole
// walk.
template <class F>
void Walk(GameObject& o, F&& visit) {
    visit(o);
    for (GameObject* c : o.children()) Walk(*c, visit);
}

// The path's length through its points in world space, in double so that a huge one stays finite.
double PathLength(const LevelPath& path) {
    double length = 0.0;
    // Adds the straight distances between neighbouring points, not the length of a smoothed curve.
    // With no point or a single one the loop does not run and the length is 0.
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        const Vec3 a = path.gameObject().TransformPoint(path.points[i - 1]);
        const Vec3 b = path.gameObject().TransformPoint(path.points[i]);
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

// The path's overall heading: from its first point to its last, in world space, within 45° of +Z.
bool RunsAlongZ(const LevelPath& path) {
    if (path.points.size() < 2) return false;
    const Vec3 a = path.gameObject().TransformPoint(path.points.front());
    const Vec3 b = path.gameObject().TransformPoint(path.points.back());
    const Vec3 d = b - a;
    // Height is left out, so a slope does not count against the heading. Ends within 1 unit of
    // each other on the ground give no usable direction and fail. For d = (3, 0, 4), flat is 5 and
    // the bound about 3.54, so 4 passes; d = (4, 0, 3) fails. Bends between the ends are not
    // looked at.
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return flat > 1.0f && d.z >= flat * std::cos(glm::radians(45.0f));
}

}  // namespace

void CheckPlayable(const Content::SceneSummary& scene, std::vector<ContentIssue>& issues) {
    GameObject* controller = nullptr;
    GameObject* crowd = nullptr;
    bool floor = false;
    int squads = 0, enemies = 0;
    GameObject* lastSquad = nullptr;
    const LevelPath* path = nullptr;
    GameObject* pathObject = nullptr;
    for (GameObject* root : scene.roots)
        Walk(*root, [&](GameObject& o) {
            for (Component* c : o.components()) {
                if (!c) continue;
                // Compared by registered name, which needs neither class's declaration here,
                // unlike the casts below.
                const std::string_view type = RegisteredName(*c);
                if (type == "UserPreferences" || type == "BackManager")
                    issues.push_back(scene.issueAt(o,
                                                   std::string("a scene must not place a ") + std::string(type) +
                                                       ": it lives for the whole game and makes itself when first "
                                                       "asked for"));
                if (dynamic_cast<GameController*>(c)) {
                    if (controller)
                        issues.push_back(scene.issueAt(o,
                                                       "a level has one GameController: a second one keeps its own "
                                                       "count of the soldiers and ends the level wrongly"));
                    else
                        controller = &o;
                }
                if (dynamic_cast<TrackFloor*>(c) || dynamic_cast<NavigationSurface*>(c)) floor = true;
                // Soldiers are summed over all squads, since the limit is for the level. The last
                // squad met is kept so that the issue can point at an object.
                if (const auto* squad = dynamic_cast<EnemiesSpawner*>(c); squad) {
                    ++squads;
                    enemies += squad->spawnsAmount;
                    lastSquad = &o;
                }
                // Both components must sit on the same object; a FollowerBehaviour alone does not
                // make a crowd.
                if (!crowd && dynamic_cast<FollowerBehaviour*>(c) && o.GetComponent<CharactersSpawner>()) crowd = &o;
                // The first path met is the one measured; later ones are ignored.
                if (!path)
                    if (auto* p = dynamic_cast<LevelPath*>(c)) {
                        path = p;
                        pathObject = &o;
                    }
            }
        });
    // Issues already appended by the walk stay in the list, so a menu that places a BackManager is
    // still reported.
    if (!controller) return;  // not a level: the start-up scene, a menu
    // Something missing has no object to point at, so these issues are placed at the file's start.
    const auto whole = [&](std::string message) {
        return ContentIssue{scene.file, 1, 1, "/scene", std::move(message)};
    };
    // The doors are wired directly, or through their fall, which ends by reporting them down.
    bool doors = false;
    // A direct call counts whatever its target is. A call to Fall counts when its target resolves
    // and that object also carries CastleDoors, because a fall on another object would not report
    // these doors down.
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
    if (!floor)
        issues.push_back(
            whole("a level needs a TrackFloor (or a NavigationSurface): without a floor there is no "
                  "navigation mesh and no fight"));
    // Won when the last enemy falls: without one the level could never end.
    if (squads == 0)
        issues.push_back(
            whole("a level needs at least one enemy squad (an EnemiesSpawner): it is won when the last "
                  "enemy falls"));
    else if (squads > kMaxSquads || enemies > kMaxEnemies)
        issues.push_back(scene.issueAt(*lastSquad,
                                       "a level has at most " + std::to_string(kMaxSquads) + " squads and " +
                                           std::to_string(kMaxEnemies) + " enemy soldiers (the limit), this one " +
                                           std::to_string(squads) + " and " + std::to_string(enemies)));
    // The tests below run in order and report one path issue at most: missing, too long, then
    // wrong heading. The limit is tested as a negated <= so that a NaN length counts as too long;
    // exactly 2000 passes. A length of 2500 is printed as "2500 m", while NaN or anything from
    // 1e12 up gets words instead, which keeps llround within its range.
    const double length = path ? PathLength(*path) : 0.0;
    if (!path)
        issues.push_back(whole("a level needs a LevelPath for the crowd to run along"));
    else if (!(length <= kMaxPathLength))
        issues.push_back(scene.issueAt(
            *pathObject,
            "the level path is at most " + std::to_string(static_cast<int>(kMaxPathLength)) +
                " m long (the limit), this one " +
                (length < 1e12 ? std::to_string(std::llround(length)) + " m" : std::string("beyond measure"))));
    else if (!RunsAlongZ(*path))
        issues.push_back(scene.issueAt(*pathObject,
                                       "the level path must run roughly along +Z (its end ahead of its "
                                       "start, within 45 degrees)"));
}

}  // namespace GameContent
