// Hit points, shield and death.

#include "game/combat/Health.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct HealthTest : ::testing::Test {
    phx::Engine e;
    Health* h = nullptr;
    std::vector<std::string> events;
    void SetUp() override {
        h = &e.CreateObject("soldier").AddComponent<Health>();
        // Each text also records whether IsDead was already true inside the callback, which pins
        // down when the flag is set.
        h->OnHealthChanged.AddListener([this](float c, float m) {
            events.push_back("changed " + std::to_string(int(c)) + "/" + std::to_string(int(m)) +
                             (h->IsDead() ? " dead" : " alive"));
        });
        h->OnDead.AddListener([this] { events.push_back(std::string("dead ") + (h->IsDead() ? "set" : "unset")); });
    }
};
}  // namespace

TEST_F(HealthTest, NegativeDamageStillHurts) {
    h->Damage(-30);
    // The sign is ignored: 100 less 30 is 70, not 130.
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 70.0f);
}

TEST_F(HealthTest, OverkillLeavesZeroAndDiesOnce) {
    h->Damage(250);
    h->Damage(5);
    h->Kill();
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 0.0f);
    // 250 against 100 is cut off at 0. The change is announced while IsDead is still false, then
    // the flag is set, then OnDead fires. The later hit and Kill add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"changed 0/100 alive", "dead set"}));
    h->InitializeHealth(100);  // nothing revives
    EXPECT_TRUE(h->IsDead());
}

TEST_F(HealthTest, OnlyExactlyZeroIsDeath) {
    // A sliver of health, however small, is still alive; only 0 is death.
    h->InitializeHealth(1e-39f);
    h->Damage(0.0f);
    EXPECT_FALSE(h->IsDead());
    h->Damage(1e-39f);
    EXPECT_TRUE(h->IsDead());
}

TEST_F(HealthTest, KillReportsZeroThenDeath) {
    h->Kill();
    EXPECT_EQ(events, (std::vector<std::string>{"changed 0/100 alive", "dead set"}));
}

TEST_F(HealthTest, InitializeHealthSetsBothValues) {
    h->Damage(80);
    h->InitializeHealth(150);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 150.0f);
    EXPECT_FLOAT_EQ(h->maxHealth, 150.0f);
    h->InitializeHealth(50);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 50.0f);
}

TEST_F(HealthTest, ADyingCharacterTakesNoMoreDamage) {
    // Dying blocks both Damage and Kill, and no event is sent, yet IsDead stays false: the two
    // states are separate.
    h->MarkDying();
    h->Damage(500);
    h->Kill();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(h->IsDead());
}

TEST(HealthShield, InitialShieldAppliesFromTheFirstFrameNotOnCreation) {
    phx::Engine e;
    phx::GameObject* o = nullptr;
    Health* h = nullptr;
    e.Build([&] {
        o = &e.CreateObject("s");
        h = &o->AddComponent<Health>();
        // Set after the component was added, in time for the first frame, which is when it is
        // applied.
        h->initialShield = true;
    });
    EXPECT_FALSE(h->IsShielded());
    e.StepFrames(1);
    EXPECT_TRUE(h->IsShielded());
}
