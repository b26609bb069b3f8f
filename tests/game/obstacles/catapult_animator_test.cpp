// The catapult's animation controller file: one shot per trigger.

#include "platform/animation/animation.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

// Loads the catapult's controller file, gives it to an animator and checks that one trigger leads
// from Idle to Shoot and back.
TEST(CatapultAnimatorController, IsReadFromItsFileAndShootsOncePerTrigger) {
    auto file = Content::LoadSharedAsset<AnimatorControllerAsset>("animation/catapult");
    ASSERT_NE(file->graph, nullptr);
    EXPECT_EQ(file->graph->states()[static_cast<std::size_t>(file->graph->defaultState())].name, "Idle");

    Engine engine;
    Animator* a = nullptr;
    engine.Build([&] {
        a = &engine.CreateObject("Catapult").AddComponent<Animator>();
        a->controllerFile = file;
    });
    // The animator uses the file's own graph, not a copy.
    ASSERT_EQ(a->graph(), file->graph.get());
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    a->SetTriggerNamed("Shoot");
    engine.StepFrames(1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
    // Long enough for the shot to end; a trigger still set could start another, so Idle shows it
    // was used up.
    engine.StepSeconds(1.1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

}  // namespace
