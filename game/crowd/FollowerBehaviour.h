#pragma once
// The player's crowd: an anchor that runs along the level path by itself while the joystick moves it
// sideways, and sends every soldier to its formation slot each physics step. A two-sided fight stops
// it until the fight ends; a one-sided one lets the enemies chase it as it runs on. Once the level is
// won or lost it stays where it is.

#include "game/crowd/IInputListener.h"
#include "platform/core/engine.h"

#include <string>

class CharactersSpawner;
class CharactersGroup;
class SpotFinder;
class GroupCamera;
struct GameUpgrades;
namespace phx {
class LevelPath;
}

class FollowerBehaviour : public phx::Component, public IInputListener {
public:
    // The most soldiers a crowd may start with or be capped at (content limit).
    static constexpr int kMaxSoldiers = 500;
    int StartingAmount = 4;
    float movementSpeed = 1.0f;
    float horizontalSpeed = 1.0f;
    phx::Vec2 movementRange{-4.0f, 4.0f};
    phx::ObjectRef lookAt;
    phx::Ref<GroupCamera> FightCamera;
    bool alternativeRegroup = false;
    // A designer cap on the head-count: no change of it asks for more soldiers than this.
    int maxWarriors = 250;
    const GameUpgrades* upgrades = nullptr;  // data asset; none: the level starts with StartingAmount alone

    phx::Vec2 input{0.0f};
    float traveledDistance = 0.0f;
    float travelOffset = 0.5f;
    bool isFollowing = false;

    float FollowersSpeed() const { return movementSpeed * 1.2f; }
    int WarriorsAmount() const;
    float OnTrackProgress() const;
    CharactersSpawner* spawner() const;
    const phx::LevelPath* levelPath() const;
    // StartingAmount plus what the bought "startingSize" upgrade adds, within 0..maxWarriors.
    int StartingCrowd() const;

    void SetInput(phx::Vec2 value) override { input = value; }
    // Brings the crowd to `amount` clamped into [1, maxWarriors] and clears its equipment; a crowd that
    // has no soldier left is not revived.
    void ChangeWarriorsAmount(int amount);
    void Fight(CharactersGroup& group);
    void Fight_OneSided(CharactersGroup& group);
    void StopFight();
    void StartMoving() {
        isFollowing = true;
        leftTheStart_ = true;
    }
    void StopMoving();
    // From a two-sided Fight until its StopFight.
    bool IsFighting() const { return fighting; }
    // The level is won or lost: the crowd no longer runs or sends soldiers to their slots, and a
    // fight that ends afterwards does not set it going again.
    bool IsFinished() const { return finished; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void FollowTarget(float dt);
    void OnUpgradeLeveledUp(std::string id);
    void UpdateCharactersPosition();
    void UpdateFollowerPositionPostFight(phx::Vec3 fightPoint, float multiplier);
    void OnLevelCompleted();

    bool fighting = false;
    bool finished = false;

    bool leftTheStart_ = false;
    phx::Ref<CharactersSpawner> spawner_;
    phx::Ref<SpotFinder> spotFinder;
    phx::Ref<phx::LevelPath> levelPath_;
};
