// Formation slots on concentric rings.

#include "game/crowd/SpotFinder.h"
#include "platform/content/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using phx::Vec3;

namespace {
// e is declared before f because members are initialised in that order and f points at a component
// created in e. GoogleTest builds a new fixture for each test, so a changed spacing, position or
// scale does not carry over.
struct SpotFinderTest : ::testing::Test {
    phx::Engine e;
    SpotFinder* f = &e.CreateObject("anchor").AddComponent<SpotFinder>();
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

float Deg(float d) { return d * 3.14159265f / 180.0f; }
}  // namespace

TEST_F(SpotFinderTest, RingsHoldFloorOfTwoPiKPlaces) {
    // The counts are 2 pi k rounded down: ring 4 gives 25.13, so 25, and ring 8 gives 50.27, so
    // 50.
    const int places[] = {6, 12, 18, 25, 31, 37, 43, 50};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(f->ShellPlaces(k), places[k - 1]) << "ring " << k;
    f->betweenSpace = 1.7f;  // the count does not depend on the spacing
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(f->ShellPlaces(k), places[k - 1]) << "ring " << k;
    f->betweenSpace = 0.5f;
    struct Case {
        int index, ring;
    };
    // Index 0 is the anchor itself, so a ring ends at the running sum of the counts: 6, 18, 36,
    // 61, 92, 129, 172, 222. Index 222 therefore closes ring 8 and 223 opens ring 9.
    for (Case c : {Case{1, 1}, {6, 1}, {7, 2}, {18, 2}, {19, 3}, {61, 4}, {62, 5}, {222, 8}, {223, 9}})
        EXPECT_EQ(f->FindPlaceShell(c.index), c.ring) << "index " << c.index;
}

TEST_F(SpotFinderTest, SlotsAtTheGivenIndices) {
    ExpectNear(f->GetSpot(0), Vec3(0));
    ExpectNear(f->GetSpot(6), Vec3(0, 0, 0.5f));
    ExpectNear(f->GetSpot(1), Vec3(0.5f * std::sin(Deg(60)), 0, 0.5f * std::cos(Deg(60))));
    // 7 mod 12 is 7 places of 30 degrees, so 210 degrees at radius 2 * 0.5 = 1: the sine is -0.5
    // and the cosine -0.866.
    ExpectNear(f->GetSpot(7), Vec3(-0.5f, 0, -0.8660254f));
    ExpectNear(f->GetSpot(19), Vec3(1.5f * std::sin(Deg(20)), 0, 1.5f * std::cos(Deg(20))));
    // 61 closes ring 4 (angle 61 mod 25 = 11 places of 25), 62 opens ring 5 (62 mod 31 = 0).
    const float a61 = 6.2831855f / 25.0f * 11.0f;
    ExpectNear(f->GetSpot(61), Vec3(2.0f * std::sin(a61), 0, 2.0f * std::cos(a61)));
    ExpectNear(f->GetSpot(62), Vec3(0, 0, 2.5f));
}

TEST_F(SpotFinderTest, SlotsMoveTurnAndScaleWithTheAnchor) {
    phx::GameObject& anchor = f->gameObject();
    anchor.SetPosition(Vec3(10, 1, 5));
    anchor.SetRotation(phx::AngleAxis(90.0f, phx::kVec3Up));
    ExpectNear(f->GetSpot(0), Vec3(10, 1, 5));
    // Local forward (0,0,0.5) turns to world +x.
    ExpectNear(f->GetSpot(6), Vec3(10.5f, 1, 5));
    anchor.SetLocalScale(Vec3(2.0f));
    ExpectNear(f->GetSpot(6), Vec3(11.0f, 1, 5));
    // The turn takes local (x, z) to world (z, -x), so slot 7 at (-0.5, -0.866) becomes (-0.866,
    // 0.5), which the scale then doubles.
    ExpectNear(f->GetSpot(7), Vec3(10, 1, 5) + Vec3(-0.8660254f * 2, 0, 0.5f * 2));
}

TEST_F(SpotFinderTest, ZeroSpacingPutsEverySlotOnTheAnchor) {
    f->gameObject().SetPosition(Vec3(3, 0, 3));
    f->betweenSpace = 0.0f;
    for (int i : {0, 1, 7, 100}) ExpectNear(f->GetSpot(i), Vec3(3, 0, 3));
}

TEST_F(SpotFinderTest, ASpacingThatIsNotFiniteIsRefusedFromContentAndNeverHangsASearch) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const phx::FieldInfo* field = phx::Registry::Get().Find("SpotFinder")->FindField("betweenSpace");
    ASSERT_NE(field, nullptr);
    for (const float bad : {nan, inf, -inf}) {
        EXPECT_FALSE(field->set(*f, phx::Value(bad))) << bad;
        EXPECT_EQ(f->betweenSpace, 0.5f);
    }
    // Set in code, or finite but too big for a ring's circumference: every slot is the anchor.
    f->gameObject().SetPosition(Vec3(1, 2, 3));
    for (const float bad : {nan, inf, -inf, std::numeric_limits<float>::max()}) {
        f->betweenSpace = bad;
        // A NaN coordinate would fail EXPECT_NEAR, so this also shows that the bad spacing does
        // not leak into the result. The largest index is the one that would keep a ring-by-ring
        // search busy longest.
        for (int i : {1, 6, 7, 500, std::numeric_limits<int>::max()}) ExpectNear(f->GetSpot(i), Vec3(1, 2, 3));
    }
}

namespace {
// The ring walk the finder used before its table: from the first ring on every call.
int WalkedShell(const SpotFinder& f, int index) {
    int shell = 1;
    std::int64_t total = f.ShellPlaces(1);
    while (total < index) {
        const int places = f.ShellPlaces(shell + 1);
        if (places <= 0) break;
        ++shell;
        total += places;
    }
    return shell;
}

Vec3 WalkedSpot(const SpotFinder& f, int index) {
    const float s = f.betweenSpace;
    if (!std::isfinite(s) || s == 0.0f || index <= 0) return f.gameObject().position();
    const int shell = WalkedShell(f, index);
    const int places = f.ShellPlaces(shell);
    Vec3 local(0.0f);
    if (places > 0) {
        const float radius = s * static_cast<float>(shell);
        const float angle = (SpotFinder::kTwoPi / static_cast<float>(places)) * static_cast<float>(index % places);
        local = Vec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
    }
    return f.gameObject().TransformPoint(local);
}

void ExpectSame(Vec3 a, Vec3 b, int index) {
    EXPECT_EQ(a.x, b.x) << "slot " << index;
    EXPECT_EQ(a.y, b.y) << "slot " << index;
    EXPECT_EQ(a.z, b.z) << "slot " << index;
}
}  // namespace

// The table gives the very points of the walk, one slot at a time, a whole formation at once and
// through a cursor, for spacings the content uses and odd ones, also after the spacing changes
// under a table already built and with the anchor moved, turned and scaled.
TEST_F(SpotFinderTest, TheTableGivesTheWalksSlotsBitForBit) {
    auto& anchor = f->gameObject();
    anchor.SetPosition(Vec3(-3.5f, 0.25f, 41.0f));
    anchor.SetRotation(phx::RotationFromEuler(Vec3(0, 37, 0)));
    anchor.SetLocalScale(Vec3(1.5f));
    constexpr int kSlots = 12000;
    std::vector<Vec3> all(kSlots);
    for (const float space : {0.6f, 0.5f, 1.7f, 0.013f, -0.6f, 3e36f, 1e-41f}) {
        f->betweenSpace = space;
        for (int i = 0; i < kSlots; i += (i < 3000 ? 1 : 7)) {
            ASSERT_EQ(f->FindPlaceShell(i), WalkedShell(*f, i)) << "spacing " << space << " slot " << i;
            ExpectSame(f->GetSpot(i), WalkedSpot(*f, i), i);
        }
        f->GetSpots(all);
        SpotFinder::Cursor cursor(*f);
        for (int i = 0; i < kSlots; ++i) {
            const Vec3 walked = WalkedSpot(*f, i);
            ExpectSame(all[static_cast<std::size_t>(i)], walked, i);
            if (i % 3 == 0) ExpectSame(cursor.Spot(i), walked, i);  // a cursor may skip slots
        }
        // Far slots, asked for first and out of order.
        for (const int i : {1000000, 250000, 999999, 7}) ExpectSame(f->GetSpot(i), WalkedSpot(*f, i), i);
    }
}
