// Obstacles written by a level designer: a scene file sets gates' records and enums by name, layer
// masks by layer names, and wires triggers and timers to traps.

#include "game/obstacles/ActionGate.h"
#include "game/obstacles/CharacterTrigger.h"
#include "game/obstacles/TrapTimer.h"
#include "platform/content/content.h"
#include "platform/content/registry.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace phx;

namespace {

// Writes a scene as a designer would, loads it through the content system and checks the fields
// that result. The text covers nested records, enums and layers given by name, and events wired to
// operations on components. The test first sets up a content root, layer names and the scene
// source, as loading depends on them, and puts the shared settings back at the end.
const char* kScene = R"({"scene": [
  {"name": "Gate", "layer": "Obstacle", "components": [
    {"type": "ActionGate", "gatesAmount": 2, "maxWarriors": 120,
     "leftGate": {"type": "Multiplication", "amount": 3}, "rightGate": {"type": "Subtraction", "amount": 10}}]},
  {"name": "Single", "components": [{"type": "ActionGate", "side": "Right", "gateData": {"type": "Division", "amount": 2}}]},
  {"name": "Fire", "layer": "Obstacle", "components": [
    {"type": "Trap"},
    {"type": "CharacterTrigger", "characterLayer": ["Character"],
     "OnCharacterEnter": [{"target": ".", "component": "Trap", "operation": "Kill"}]},
    {"type": "TrapTimer", "initialDelay": 0.5, "enableTime": 1, "disableTime": 2, "enableOnStart": false,
     "OnTrapEnabled": [{"target": ".", "component": "Trap_FireWall", "operation": "EnableWall"}]},
    {"type": "Trap_FireWall"}]}
]})";

TEST(ObstacleContent, ASceneFileSetsGatesTriggersAndTimers) {
    test::TempDataDir dir;
    Content::SetRoot(dir.path());
    // The scene names its layers, so the table must be in place before the load.
    Content::SetLayerNames({{"Default", 0}, {"Character", 8}, {"Obstacle", 11}});
    Content::InstallSceneSource();
    std::filesystem::create_directories(dir.path() + "/scenes");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(dir.path() + "/scenes/obstacles.json") << kScene;
    {
        // The inner block ends the engine before the content root changes below.
        Engine engine;
        engine.LoadSceneNow("scenes/obstacles");
        const ActionGate& gate = *engine.FindObject("Gate")->GetComponent<ActionGate>();
        EXPECT_EQ(gate.gatesAmount, 2);
        EXPECT_EQ(gate.maxWarriors, 120);
        EXPECT_EQ(gate.leftGate.type, GateType::Multiplication);
        EXPECT_EQ(gate.leftGate.amount, 3);
        EXPECT_EQ(gate.rightGate.type, GateType::Subtraction);
        EXPECT_EQ(gate.rightGate.amount, 10);
        const ActionGate& single = *engine.FindObject("Single")->GetComponent<ActionGate>();
        EXPECT_EQ(single.side, Side::Right);
        EXPECT_EQ(single.gateData.type, GateType::Division);
        EXPECT_EQ(single.gateData.amount, 2);
        GameObject& fire = *engine.FindObject("Fire");
        const CharacterTrigger& trigger = *fire.GetComponent<CharacterTrigger>();
        // Character is layer 8, so the mask is 1 << 8 = 256, a bit and not the layer's number.
        EXPECT_EQ(trigger.characterLayer, 1u << 8);
        EXPECT_EQ(trigger.OnCharacterEnter.callCount(), 1u);
        const TrapTimer& timer = *fire.GetComponent<TrapTimer>();
        EXPECT_EQ(timer.initialDelay, 0.5f);
        EXPECT_EQ(timer.disableTime, 2.0f);
        EXPECT_FALSE(timer.enableOnStart);
        // The wall component is listed after the timer that calls it, yet the call is wired; this
        // counts calls and runs none.
        EXPECT_EQ(timer.OnTrapEnabled.callCount(), 1u);
    }
    // The root and the layer names are shared by the whole process, and the temporary folder goes
    // away with this test.
    Content::SetRoot(PHALANX_CONTENT_DIR);
    Content::SetLayerNames({});  // the layer table's again, for what runs after in this process
}

}  // namespace
