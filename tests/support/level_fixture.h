#pragma once
// A small level built in code for the crowd and flow tests: a straight track along +z with its
// level path, the game controller with its registry, and the crowd's anchor.

#include "game/combat/CharactersContainer.h"
#include "game/content/BuiltinContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameController.h"
#include "game/flow/Layers.h"
#include "game/progress/UserPreferences.h"
#include "platform/engine.h"
#include "platform/level_path.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace phx::test {

struct LevelOptions {
    float length = 40.0f;
    int startingAmount = 4;
    bool controller = true;
    bool crowd = true;
    // The anchor as levels have it: kinematic body, gate sensor and threat scanner (fights start).
    bool anchor = false;
};

class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() { UserPreferences::ResetForNextEngine(); }
    ~LevelFixture() override { UserPreferences::ResetForNextEngine(); }

    void BuildLevel(const LevelOptions& o = {}) {
        engine.Build([&] {
            GameObject& pathObject = engine.CreateObject("Level Path");
            path = &pathObject.AddComponent<LevelPath>();
            path->points = {Vec3(0, 0, 0), Vec3(0, 0, o.length)};
            GameObject& floor = engine.CreateObject("Floor");
            floor.SetLayer(Layers::Track);
            floor.SetPosition(Vec3(0, -0.25f, o.length * 0.5f));
            auto& box = floor.AddComponent<BoxCollider>();
            box.size = Vec3(20, 0.5f, o.length + 20);
            auto& surface = floor.AddComponent<NavigationSurface>();
            surface.size = box.size;
            if (o.controller) {
                GameObject& c = engine.CreateObject("Game Controller");
                registry = &c.AddComponent<CharactersContainer>();
                controller = &c.AddComponent<GameController>();
                controller->interfaceFactory = &BuiltinContent::Panels();
                controller->levelsLibrary = &BuiltinContent::Catalogue();
            }
            if (o.crowd) {
                GameObject& a = engine.CreateObject("Crowd");
                a.SetLayer(Layers::Crowd);
                spots = &a.AddComponent<SpotFinder>();
                spawner = &a.AddComponent<CharactersSpawner>();
                spawner->characterTemplate = BuiltinContent::SoldierTemplate(false);
                crowd = &a.AddComponent<FollowerBehaviour>();
                crowd->StartingAmount = o.startingAmount;
                lookAt = &engine.CreateObject("Look At");
                crowd->lookAt = *lookAt;
                if (o.anchor) BuiltinContent::MakeCrowdAnchor(engine, a);
            }
        });
    }

    // An enemy squad of `n` at distance `z` along the track.
    CharactersSpawner& Squad(int n, float z, bool countForVictory = true) {
        CharactersSpawner* s = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Squad");
            o.SetPose(Vec3(0, 0, z), LookRotation(Vec3(0, 0, -1)));
            o.AddComponent<SpotFinder>();
            s = &o.AddComponent<CharactersSpawner>();
            s->characterTemplate = countForVictory ? BuiltinContent::SoldierTemplate(true) : NonCountingEnemy();
            o.AddComponent<EnemiesSpawner>().spawnsAmount = n;
        });
        return *s;
    }

    static const Template& NonCountingEnemy() {
        static const Template t{"Decoy", [](Engine& e, GameObject* parent) -> GameObject& {
                                    GameObject& o = BuiltinContent::SoldierTemplate(true).build(e, parent);
                                    o.GetComponent<Character>()->CountForVictoryConditions = false;
                                    return o;
                                }};
        return t;
    }

    TempDataDir dir;
    Engine engine;
    LevelPath* path = nullptr;
    CharactersContainer* registry = nullptr;
    GameController* controller = nullptr;
    SpotFinder* spots = nullptr;
    CharactersSpawner* spawner = nullptr;
    FollowerBehaviour* crowd = nullptr;
    GameObject* lookAt = nullptr;
};

}  // namespace phx::test
