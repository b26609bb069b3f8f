// The layer table: names, refusals, the collision table and what a new physics world takes from it.

#include "game/flow/GameLayers.h"
#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace phx;

namespace {

// Each test leaves the table as the game fills it.
class LayerTableTest : public ::testing::Test {
protected:
    // The table is static and outlives each test. Being in the destructor, this also runs when a
    // failed assertion ends a test early. The reset must come first, or it would wipe the game's
    // layers again.
    ~LayerTableTest() override {
        LayerTable::Reset();
        GameLayers::Register();
    }
};

}  // namespace

TEST_F(LayerTableTest, NamesLayersBothWaysAndRefusesClashes) {
    LayerTable::Reset();
    LayerTable::Define(20, "Water");
    EXPECT_EQ(LayerTable::NameToLayer("Water"), 20);
    EXPECT_EQ(LayerTable::LayerToName(20), "Water");
    EXPECT_EQ(LayerTable::NameToLayer("water"), -1);  // case counts
    EXPECT_EQ(LayerTable::NameToLayer("Lava"), -1);
    EXPECT_EQ(LayerTable::LayerToName(21), "");
    // Reading a number outside the table gives an empty name, whereas defining one there throws.
    EXPECT_EQ(LayerTable::LayerToName(40), "");

    struct Bad {
        int layer;
        const char* name;
        const char* says;
    };
    // Layer 20 is Water at this point, so the first two rows clash with it by number and by name;
    // the others fail on their own.
    for (const Bad& b :
         {Bad{20, "Ice", "named 'Water' already"}, Bad{21, "Water", "names layer 20 already"},
          Bad{32, "Sky", "outside 0..31"}, Bad{-1, "Deep", "outside 0..31"}, Bad{22, "", "needs a name"}}) {
        try {
            LayerTable::Define(b.layer, b.name);
            // Reached only if the definition was accepted.
            ADD_FAILURE() << b.layer << " " << b.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
    // Both 21 and Ice appeared in refused definitions above. Accepting them now shows that a
    // refusal leaves nothing behind.
    LayerTable::Define(21, "Ice");
    EXPECT_EQ(LayerTable::MaskOf({"Water", "Ice"}), (1u << 20) | (1u << 21));
    // One unknown name fails the whole mask instead of being left out of it.
    EXPECT_THROW(LayerTable::MaskOf({"Water", "Lava"}), std::invalid_argument);
}

TEST_F(LayerTableTest, ANewWorldTakesTheCollisionTableAndChangesToAWorldStayInIt) {
    // Set as 20, 21 and read back as 21, 20: a pair has no direction.
    LayerTable::SetCollision(20, 21, false);
    EXPECT_FALSE(LayerTable::Collides(21, 20));
    EXPECT_TRUE(LayerTable::Collides(20, 20));
    EXPECT_EQ(LayerTable::CollisionMask(20) & (1u << 21), 0u);
    Engine first;
    // The world is made after the table was changed, so it starts with 20 and 21 already apart.
    Physics& a = Physics::Of(first);
    EXPECT_FALSE(a.GetLayerCollision(20, 21));
    EXPECT_TRUE(a.GetLayerCollision(20, 22));
    a.SetLayerCollision(20, 22, false);
    EXPECT_TRUE(LayerTable::Collides(20, 22));  // the world's own change
}

// There is no reset here, because the table as the game fills it is the thing under test.
TEST_F(LayerTableTest, TheGameTableKeepsTheAnchorScannersAndArrowsToWhatTheyMustMeet) {
    struct Pair {
        int a, b;
        bool meet;
    };
    for (const Pair& p :
         {Pair{GameLayers::Crowd, GameLayers::Obstacle, true}, Pair{GameLayers::Crowd, GameLayers::Character, false},
          Pair{GameLayers::Crowd, GameLayers::Track, false}, Pair{GameLayers::Scanner, GameLayers::Enemy, true},
          Pair{GameLayers::Scanner, GameLayers::Character, false}, Pair{GameLayers::Scanner, GameLayers::Raider, true},
          Pair{GameLayers::Scanner, GameLayers::Obstacle, false}, Pair{GameLayers::Arrow, GameLayers::Enemy, false},
          Pair{GameLayers::Character, GameLayers::Obstacle, true},
          Pair{GameLayers::Character, GameLayers::Enemy, true}})
        EXPECT_EQ(LayerTable::Collides(p.a, p.b), p.meet) << p.a << " " << p.b;
    EXPECT_EQ(LayerTable::NameToLayer("Scanner"), GameLayers::Scanner);
    // Every game layer has its name in the table, as level files write them.
    for (const auto& [layer, name] :
         {std::pair{GameLayers::Character, "Character"}, std::pair{GameLayers::Enemy, "Enemy"},
          std::pair{GameLayers::Crowd, "Crowd"}, std::pair{GameLayers::Obstacle, "Obstacle"},
          std::pair{GameLayers::Arrow, "Arrow"}, std::pair{GameLayers::Raider, "Raider"}})
        EXPECT_EQ(LayerTable::LayerToName(layer), name);
}
