#pragma once
// A small level built in code for the crowd and flow tests: a straight track along +z with its
// level path, the game controller with its registry, the panels and catalogue of the content files,
// and the crowd, its soldiers and the enemy squads from the content files' templates. The game's
// content is installed, so scenes load from the content folder (the catalogue's levels).

#include "game/combat/CharactersContainer.h"
#include "game/content/GameContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/EnemiesSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameController.h"
#include "game/flow/GameLayers.h"
#include "game/flow/LevelsLibrary.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/InterfaceFactory.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/navigation/level_path.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace phx::test {

struct LevelOptions {
    float length = 40.0f;
    int startingAmount = 4;
    bool controller = true;
    bool crowd = true;
    // The crowd as levels have it, a copy of the crowd template: its spacing and speeds, and the
    // anchor's kinematic body, gate sensor and threat scanner (fights start). Otherwise a bare crowd
    // with the components' own settings.
    bool anchor = false;
};

class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() {
        UserPreferences::ResetForNextEngine();
        // The game's own content, whatever folder or layer list a test before this one in the
        // process left set.
        Content::SetLayerNames({});
        if (Content::Root() != PHALANX_CONTENT_DIR) Content::SetRoot(PHALANX_CONTENT_DIR);
        GameContent::Install();
    }
    ~LevelFixture() override { UserPreferences::ResetForNextEngine(); }

    void BuildLevel(const LevelOptions& o = {}) {
        engine.Build([&] {
            GameObject& pathObject = engine.CreateObject("Level Path");
            path = &pathObject.AddComponent<LevelPath>();
            path->points = {Vec3(0, 0, 0), Vec3(0, 0, o.length)};
            GameObject& floor = engine.CreateObject("Floor");
            floor.SetLayer(GameLayers::Track);
            floor.SetPosition(Vec3(0, -0.25f, o.length * 0.5f));
            auto& box = floor.AddComponent<BoxCollider>();
            box.size = Vec3(20, 0.5f, o.length + 20);
            auto& surface = floor.AddComponent<NavigationSurface>();
            surface.size = box.size;
            if (o.controller) {
                GameObject& c = engine.CreateObject("Game Controller");
                registry = &c.AddComponent<CharactersContainer>();
                controller = &c.AddComponent<GameController>();
                controller->interfaceFactory = &Content::LoadAsset<InterfaceFactory>("assets/panels");
                controller->levelsLibrary = &Content::LoadAsset<LevelsLibrary>("assets/catalogue");
            }
            if (o.crowd) {
                GameObject* a = nullptr;
                if (o.anchor) {
                    a = &engine.Instantiate(Content::LoadTemplate("templates/crowd"));
                } else {
                    a = &engine.CreateObject("Crowd");
                    a->SetLayer(GameLayers::Crowd);
                    a->AddComponent<SpotFinder>();
                    a->AddComponent<CharactersSpawner>().characterTemplate = BlueSoldier();
                    a->AddComponent<FollowerBehaviour>();
                }
                spots = a->GetComponent<SpotFinder>();
                spawner = a->GetComponent<CharactersSpawner>();
                crowd = a->GetComponent<FollowerBehaviour>();
                crowd->StartingAmount = o.startingAmount;
                lookAt = &engine.CreateObject("Look At");
                crowd->lookAt = *lookAt;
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
            s->characterTemplate = countForVictory ? RedSoldier() : NonCountingEnemy();
            o.AddComponent<EnemiesSpawner>().spawnsAmount = n;
        });
        return *s;
    }

    static const Template& BlueSoldier() { return Content::LoadTemplate("templates/soldier-blue"); }
    static const Template& RedSoldier() { return Content::LoadTemplate("templates/soldier-red"); }
    static const Template& Archer() { return Content::LoadTemplate("templates/soldier-archer"); }

    // A Red soldier that does not count for the win.
    static const Template& NonCountingEnemy() {
        static const Template t{"Decoy", [](Engine& e, GameObject* parent) -> GameObject& {
                                    GameObject& o = RedSoldier().build(e, parent);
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
