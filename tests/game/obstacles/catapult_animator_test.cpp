// The catapult's animation controller: registered at start-up, one shot per trigger.

#include "game/obstacles/CatapultAnimatorController.h"
#include "platform/animation.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

TEST(CatapultAnimatorController, IsRegisteredAndShootsOncePerTrigger) {
    auto catapult = AnimatorGraph::Compile(CatapultAnimatorController());
    EXPECT_EQ(catapult->states()[static_cast<std::size_t>(catapult->defaultState())].name, "Idle");

    Engine engine;
    Animator* a = nullptr;
    engine.Build([&] {
        a = &engine.CreateObject("Catapult").AddComponent<Animator>();
        a->controller = "Catapult";
    });
    ASSERT_NE(a->graph(), nullptr);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    a->SetTriggerNamed("Shoot");
    engine.StepFrames(1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
    engine.StepSeconds(1.1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

}  // namespace
