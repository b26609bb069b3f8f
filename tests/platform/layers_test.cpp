// The layer table: names, refusals, the collision table and what a new physics world takes from it.

#include "game/flow/Layers.h"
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
    // The table is static and shared by the whole process, so the cleanup sits in the destructor,
    // which runs even when an ASSERT ends the body early. Reset comes first so that names a test
    // defined, such as Water on 20, are gone before the game's layers go in.
    ~LayerTableTest() override {
        LayerTable::Reset();
        Layers::Register();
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
    // Looking up a number outside 0..31 gives an empty name, while defining one throws.
    EXPECT_EQ(LayerTable::LayerToName(40), "");

    struct Bad {
        int layer;
        const char* name;
        const char* says;
    };
    // The rows rely on Water still holding layer 20. The first clashes by number, the second by
    // name on the free layer 21; 32 and -1 lie just past each end, and 22 is free, so only its
    // empty name can be refused.
    for (const Bad& b :
         {Bad{20, "Ice", "named 'Water' already"}, Bad{21, "Water", "names layer 20 already"},
          Bad{32, "Sky", "outside 0..31"}, Bad{-1, "Deep", "outside 0..31"}, Bad{22, "", "needs a name"}}) {
        try {
            LayerTable::Define(b.layer, b.name);
            // Reached only when Define accepted the row; the loop still tries the rest.
            ADD_FAILURE() << b.layer << " " << b.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
    // This succeeds only if the refused Water on 21 left that layer unnamed.
    LayerTable::Define(21, "Ice");
    EXPECT_EQ(LayerTable::MaskOf({"Water", "Ice"}), (1u << 20) | (1u << 21));
    // One unknown name refuses the whole mask, although NameToLayer answers -1 for it.
    EXPECT_THROW(LayerTable::MaskOf({"Water", "Lava"}), std::invalid_argument);
}

TEST_F(LayerTableTest, ANewWorldTakesTheCollisionTableAndChangesToAWorldStayInIt) {
    // Set as (20, 21) and read back as (21, 20), since a pair has no order. It must come before
    // the Engine is built, because the new world starts from the table.
    LayerTable::SetCollision(20, 21, false);
    EXPECT_FALSE(LayerTable::Collides(21, 20));
    EXPECT_TRUE(LayerTable::Collides(20, 20));
    EXPECT_EQ(LayerTable::CollisionMask(20) & (1u << 21), 0u);
    Engine first;
    Physics& a = Physics::Of(first);
    EXPECT_FALSE(a.GetLayerCollision(20, 21));
    EXPECT_TRUE(a.GetLayerCollision(20, 22));
    a.SetLayerCollision(20, 22, false);
    EXPECT_TRUE(LayerTable::Collides(20, 22));  // the world's own change
}

// Nothing here fills the table, so the game's layers must be registered before the body runs.
TEST_F(LayerTableTest, TheGameTableKeepsTheAnchorScannersAndArrowsToWhatTheyMustMeet) {
    struct Pair {
        int a, b;
        bool meet;
    };
    for (const Pair& p :
         {Pair{Layers::Crowd, Layers::Obstacle, true}, Pair{Layers::Crowd, Layers::Character, false},
          Pair{Layers::Crowd, Layers::Track, false}, Pair{Layers::Scanner, Layers::Enemy, true},
          Pair{Layers::Scanner, Layers::Character, false}, Pair{Layers::Scanner, Layers::Raider, true},
          Pair{Layers::Scanner, Layers::Obstacle, false}, Pair{Layers::Arrow, Layers::Enemy, false},
          Pair{Layers::Character, Layers::Obstacle, true}, Pair{Layers::Character, Layers::Enemy, true}})
        EXPECT_EQ(LayerTable::Collides(p.a, p.b), p.meet) << p.a << " " << p.b;
    EXPECT_EQ(LayerTable::NameToLayer("Scanner"), Layers::Scanner);
    // Every game layer has its name in the table, as level files write them.
    for (const auto& [layer, name] : {std::pair{Layers::Character, "Character"}, std::pair{Layers::Enemy, "Enemy"},
                                      std::pair{Layers::Crowd, "Crowd"}, std::pair{Layers::Obstacle, "Obstacle"},
                                      std::pair{Layers::Arrow, "Arrow"}, std::pair{Layers::Raider, "Raider"}})
        EXPECT_EQ(LayerTable::LayerToName(layer), name);
}
