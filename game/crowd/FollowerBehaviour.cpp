/*
 * Moves the crowd's anchor along the level path and keeps the soldiers' targets around it. While
 * isFollowing is set, each physics step advances traveledDistance, places the anchor from it, and
 * then sends soldier i to spot i. Events and wired calls switch isFollowing: the start of the path
 * and the end of a fight set it; a two-sided fight, a failed level or a completed one clears it.
 * The head-count is the length of the CharactersSpawner's list, so changes to it go through Spawn
 * and Kill there.
 */
#include "game/crowd/FollowerBehaviour.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowingCharacter.h"
#include "game/crowd/GroupCamera.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameAction.h"
#include "game/progress/GameUpgrades.h"
#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(FollowerBehaviour, [](auto& t) {
    t.Field("StartingAmount", &FollowerBehaviour::StartingAmount, {1, FollowerBehaviour::kMaxSoldiers});
    t.Field("movementSpeed", &FollowerBehaviour::movementSpeed);
    t.Field("horizontalSpeed", &FollowerBehaviour::horizontalSpeed);
    t.Field("movementRange", &FollowerBehaviour::movementRange);
    t.Field("lookAt", &FollowerBehaviour::lookAt);
    t.Field("FightCamera", &FollowerBehaviour::FightCamera);
    t.Field("alternativeRegroup", &FollowerBehaviour::alternativeRegroup);
    t.Field("upgrades", &FollowerBehaviour::upgrades);
    t.Field("maxWarriors", &FollowerBehaviour::maxWarriors, {1, FollowerBehaviour::kMaxSoldiers});
    t.Operation("ChangeWarriorsAmount", &FollowerBehaviour::ChangeWarriorsAmount);
    t.Operation("Fight", &FollowerBehaviour::Fight);
    t.Operation("Fight_OneSided", &FollowerBehaviour::Fight_OneSided);
    t.Operation("StopFight", &FollowerBehaviour::StopFight);
});

CharactersSpawner* FollowerBehaviour::spawner() const { return spawner_.get(); }
const phx::LevelPath* FollowerBehaviour::levelPath() const { return levelPath_.get(); }

void FollowerBehaviour::OnCreate() {
    spawner_ = GetComponent<CharactersSpawner>();
    spotFinder = GetComponent<SpotFinder>();
    levelPath_ = engine().FindFirst<phx::LevelPath>();
}

void FollowerBehaviour::OnEnable() {
    GameAction::StartFollowingPath.Subscribe(this, &FollowerBehaviour::StartMoving);
    GameAction::OnLevelFailed.Subscribe(this, &FollowerBehaviour::StopMoving);
    GameAction::OnUpgradeLeveledUp.Subscribe(this, &FollowerBehaviour::OnUpgradeLeveledUp);
    GameAction::OnLevelCompleted.Subscribe(this, &FollowerBehaviour::OnLevelCompleted);
}

void FollowerBehaviour::OnDisable() {
    GameAction::StartFollowingPath.Unsubscribe(this, &FollowerBehaviour::StartMoving);
    GameAction::OnLevelFailed.Unsubscribe(this, &FollowerBehaviour::StopMoving);
    GameAction::OnUpgradeLeveledUp.Unsubscribe(this, &FollowerBehaviour::OnUpgradeLeveledUp);
    GameAction::OnLevelCompleted.Unsubscribe(this, &FollowerBehaviour::OnLevelCompleted);
}

void FollowerBehaviour::StopMoving() {
    isFollowing = false;
    // No method of this class clears the flag again; StopFight reads it to decide whether the
    // crowd may run on.
    finished = true;
}

void FollowerBehaviour::OnLevelCompleted() {
    // The finale sends the soldiers to the castle; slots must not call them back.
    isFollowing = false;
    finished = true;
}

int FollowerBehaviour::WarriorsAmount() const {
    const CharactersSpawner* s = spawner_.get();
    return s ? s->Spawned() : 0;
}

float FollowerBehaviour::OnTrackProgress() const {
    const phx::LevelPath* lp = levelPath_.get();
    // A path without length would make the division below meaningless, so it counts as no
    // progress.
    if (!lp || lp->path().length() <= 0.0f) return 0.0f;
    const float q = lp->path().ClosestDistance(gameObject().position()) / lp->path().length();
    if (!std::isfinite(q)) return 0.0f;  // a path too long for a float
    return std::clamp(q, 0.0f, 1.0f);
}

// With StartingAmount 4, a bonus of 3 and a cap of 250 the crowd is 7. With StartingAmount 300 and
// the same cap it is min(303, 300) = 300: the bonus is lost, the level's own number is kept.
int FollowerBehaviour::StartingCrowd() const {
    const int bonus = upgrades ? upgrades->SavedValue(GameUpgrades::kStartingSize) : 0;
    // The upgrade never lifts the crowd over the designer's cap (a level may start above it itself).
    return std::max(0, std::min(StartingAmount + bonus, std::max(StartingAmount, maxWarriors)));
}

void FollowerBehaviour::OnUpgradeLeveledUp(std::string id) {
    // Bought on the menu in front of this level: the crowd still waiting at the start grows at once.
    // Before Start the spawn there counts it; once on its way the next level does.
    if (id != GameUpgrades::kStartingSize || !started() || leftTheStart_) return;
    CharactersSpawner* s = spawner_.get();
    // StartingCrowd reads the saved bonus anew, so only the shortfall is spawned: 6 standing and 7
    // wanted adds 1.
    const int more = StartingCrowd() - WarriorsAmount();
    if (s && more > 0) s->Spawn(more, FollowersSpeed());
}

void FollowerBehaviour::Start() {
    // The anchor is placed before the soldiers are spawned, because Spawn takes this object's
    // position for the first of them.
    if (const phx::LevelPath* lp = levelPath_.get())
        gameObject().SetPosition(lp->path().PointAtDistance(traveledDistance));
    CharactersSpawner* s = spawner_.get();
    if (s) s->Spawn(StartingCrowd(), FollowersSpeed());
    if (GroupCamera* camera = FightCamera.get()) {
        if (s && s->group()) camera->SetAveragePos(s->group()->AveragedPos);
        camera->Disconnect();
    }
}

void FollowerBehaviour::FixedUpdate() {
    if (!isFollowing) return;
    // The anchor moves first, so the spots below are asked for after this step's move.
    FollowTarget(engine().clock().deltaTime);
    UpdateCharactersPosition();
}

void FollowerBehaviour::FollowTarget(float dt) {
    const phx::LevelPath* lp = levelPath_.get();
    if (!lp) return;
    const phx::SmoothPath& path = lp->path();
    traveledDistance += movementSpeed * dt;
    // Running past the end puts the anchor just short of it: on a path of length 100, 100.02
    // becomes 99.99. Later steps repeat this, so it stays by the end.
    if (traveledDistance > path.length()) traveledDistance = path.length() - 0.01f;
    const float x0 = gameObject().position().x;
    const phx::Vec3 p = path.PointAtDistance(traveledDistance);
    if (phx::GameObject* marker = lookAt.get()) marker->SetPosition(p);
    // Maps the stick's -1..1 to 0..1 across the range. With 0.5 the offset is 0.75, and a range of
    // -4..4 puts the target at p.x + 2. Zero input keeps the last offset, so releasing the stick
    // holds the lane instead of returning to the middle.
    if (input.x != 0.0f) travelOffset = (input.x + 1.0f) / 2.0f;
    const float t = std::clamp(travelOffset, 0.0f, 1.0f);
    // The range is laid along world x from the path point, whatever way the path is heading there.
    const float left = p.x + movementRange.x;
    const float right = p.x + movementRange.y;
    const float targetX = left + (right - left) * t;
    const float step = horizontalSpeed * dt;
    float newX;
    // Within one step the anchor lands exactly on the target; stepping on regardless would make it
    // swing from side to side around it.
    if (std::fabs(targetX - x0) <= step)
        newX = targetX;
    else
        newX = x0 + (targetX - x0 >= 0.0f ? step : -step);
    // Only x is eased. Height and z come straight from the path point, so the anchor cannot lag
    // behind its travelled distance.
    gameObject().SetPosition(phx::Vec3(newX, p.y, p.z));
    if (alternativeRegroup) {
        // The track's surface normal, not the path's sideways normal: the formation's rings lie on the
        // ground, tilted only where the track climbs.
        const phx::SmoothPath::Frame frame = path.FrameAtDistance(traveledDistance);
        gameObject().SetUp(glm::cross(frame.direction, frame.normal));
    }
}

void FollowerBehaviour::UpdateCharactersPosition() {
    const CharactersSpawner* s = spawner_.get();
    const SpotFinder* f = spotFinder.get();
    if (!s || !f) return;
    SpotFinder::Cursor spots(*f);
    // Each soldier is three objects apart in memory (its character, its follower, its agent), each
    // found through the one before: they are fetched in three waves ahead of the soldier being sent.
    const std::vector<phx::Ref<Character>>& list = s->SpawnedCharacters();
    // Soldier 20 has its character fetched at i = 8, its follower at i = 12 and its agent at i =
    // 16, so each wave has four rounds to arrive before the next reads through it. The distances
    // must keep this order. The first few soldiers miss some waves, which costs time but changes
    // no result.
    constexpr std::size_t kCharacterAhead = 12, kFollowerAhead = 8, kAgentAhead = 4;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kCharacterAhead < list.size()) phx::PrefetchLines(list[i + kCharacterAhead].address(), 3);
        if (i + kFollowerAhead < list.size())
            if (const Character* next = list[i + kFollowerAhead].get()) phx::PrefetchLines(next->FollowerAddress(), 2);
        if (i + kAgentAhead < list.size())
            if (const Character* next = list[i + kAgentAhead].get())
                if (const FollowingCharacter* follower = next->Follower())
                    phx::PrefetchLines(follower->AgentAddress(), 2);
        // An entry whose character is gone is skipped but still uses up its index, so the soldiers
        // after it keep their spots.
        if (Character* c = list[i].get())
            if (FollowingCharacter* follower = c->Follower()) follower->MoveToward(spots.Spot(static_cast<int>(i)));
    }
}

void FollowerBehaviour::ChangeWarriorsAmount(int amount) {
    CharactersSpawner* s = spawner_.get();
    if (!s) return;
    const int current = WarriorsAmount();
    // A wired call may pass anything: clamping first keeps the difference small and exact.
    const int wanted = std::clamp(amount, 1, std::max(maxWarriors, 1));
    if (current < 1) {
        // Nobody left to grow from: the level is being lost, not restarted.
    } else if (current < wanted) {
        s->Spawn(wanted - current, FollowersSpeed());
    } else {
        // Equal counts come here too: Kill(0) removes nobody and just refreshes the group. For a
        // crowd of 10 and an amount of 0, `wanted` is 1 and nine are removed.
        s->Kill(current - wanted);
    }
    if (CharactersGroup* g = s->group()) g->ClearEquipement();
}

void FollowerBehaviour::Fight(CharactersGroup& group) {
    phx::log::Info("FIGHT");
    // Set before the group is looked up, so the crowd halts even without one and waits for
    // StopFight to send it on.
    isFollowing = false;
    fighting = true;
    CharactersSpawner* s = spawner_.get();
    CharactersGroup* own = s ? s->group() : nullptr;
    if (!own) return;
    own->StartFight(group);
    group.StartFight(*own);
}

void FollowerBehaviour::Fight_OneSided(CharactersGroup& group) {
    CharactersSpawner* s = spawner_.get();
    if (CharactersGroup* own = s ? s->group() : nullptr) group.StartChase(*own);
}

void FollowerBehaviour::StopFight() {
    phx::log::Info("STOP FIGHT");
    CharactersSpawner* s = spawner_.get();
    CharactersGroup* own = s ? s->group() : nullptr;
    if (own) {
        own->StopFight();
        // The soldiers may have drifted along the path while fighting. The anchor is moved to
        // their middle before it runs again, so they are not called back to where it had halted.
        if (!finished)
            if (phx::GameObject* marker = own->AveragedPos.get())
                UpdateFollowerPositionPostFight(marker->position(), 1.0f);
    }
    fighting = false;
    isFollowing = !finished;
}

void FollowerBehaviour::UpdateFollowerPositionPostFight(phx::Vec3 fightPoint, float multiplier) {
    const phx::LevelPath* lp = levelPath_.get();
    if (!lp) return;
    const float d = lp->path().ClosestDistance(fightPoint);
    // The multiplier is the share of the gap to close: from 40 toward 46, 0.5 gives 43 and 1.0
    // gives 46. FollowTarget then adds one ordinary step and places the anchor, so the jump is
    // along the path while the sideways move stays within its usual limit.
    traveledDistance += (d - traveledDistance) * multiplier;
    FollowTarget(engine().clock().deltaTime);
}
