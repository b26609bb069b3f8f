/*
 * Checks small static helpers one by one: random picks and shuffles, layer masks, clamped
 * indexing, component and child searches, line distance, range mapping, vector conversion and
 * colour alpha. Most tests pass literal input and compare the result exactly, with a float
 * tolerance where arithmetic rounds. The random tests share one generator, phx::Random, and seed
 * it before the draws whose outcome matters, because its state carries over from one call to the
 * next. The object tests build their own engine and tell results apart by address or by the id of
 * a Marker.
 */
#include "game/util/DeepChildSearch.h"
#include "game/util/Extensions.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

using phx::GameObject;
using phx::Vec2;
using phx::Vec3;

namespace {

// Carries just a number, so that a search result can be recognised by value.
class Marker : public phx::Component {
public:
    int id = 0;
};

}  // namespace

TEST(ListExtension, GetRandomPicksAnElementOrNone) {
    // An empty list has nothing to pick, so the result is the element type's default: 0 for int,
    // null for a pointer.
    EXPECT_EQ(ListExtension::GetRandom(std::vector<int>{}), 0);
    EXPECT_EQ(ListExtension::GetRandom(std::vector<Marker*>{}), nullptr);
    phx::Random::Seed(11);
    const std::vector<int> list{3, 5, 7, 9};
    std::set<int> seen;
    // With four equally likely positions, the chance that 200 draws miss one is about 4 ×
    // 0.75^200, practically nil, and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 200; ++i) seen.insert(ListExtension::GetRandom(list));
    EXPECT_EQ(seen, (std::set<int>{3, 5, 7, 9}));  // every position is reachable, nothing else comes out
}

TEST(ListExtension, GetRandomCount) {
    const std::vector<int> five{1, 2, 3, 4, 5};
    EXPECT_EQ(ListExtension::GetRandom(five, 5), five);  // the whole list, in order
    // A count above the size is cut to the size; zero and negative counts give an empty list
    // instead of failing.
    EXPECT_EQ(ListExtension::GetRandom(five, 9), five);
    EXPECT_TRUE(ListExtension::GetRandom(five, 0).empty());
    EXPECT_TRUE(ListExtension::GetRandom(five, -2).empty());
    phx::Random::Seed(3);
    for (int i = 0; i < 50; ++i) {
        const auto two = ListExtension::GetRandom(five, 2);
        // Fatal on failure, because the next lines index two[0] and two[1]. The values in the list
        // are all different, so different values here mean different positions.
        ASSERT_EQ(two.size(), 2u);
        EXPECT_NE(two[0], two[1]);
        for (int v : two) EXPECT_TRUE(v >= 1 && v <= 5);
    }
    // Positions, not values, are distinct: equal values may both come out.
    phx::Random::Seed(4);
    // Two of three positions are taken. If the picks were made distinct by value, only one 7 could
    // come out.
    const auto same = ListExtension::GetRandom(std::vector<int>{7, 7, 7}, 2);
    EXPECT_EQ(same, (std::vector<int>{7, 7}));
}

TEST(ListExtension, ShuffleFollowsTheSharedGenerator) {
    std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
    phx::Random::Seed(42);
    ListExtension::Shuffle(list);
    // A copy is sorted to show that no element was lost or doubled; the shuffled order in list is
    // still needed for the comparison below.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // Forward swaps with j drawn from [i, n): the same seed gives the same order.
    phx::Random::Seed(42);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7};
    // Mirrors the shuffle draw by draw: i runs from 0 to 6 and j from i to 7, so eight elements
    // take seven draws and the last has no partner left. A shuffle that drew in another order or a
    // different number of times would end in another order here.
    for (int i = 0; i < 7; ++i) std::swap(expected[i], expected[phx::Random::Range(i, 8)]);
    EXPECT_EQ(list, expected);

    // Lists of 0 or 1 element draw nothing.
    phx::Random::Seed(9);
    // Notes the first number after seed 9. If either shuffle below drew anything, the generator
    // would have moved on and the last comparison would see a later number.
    const std::uint32_t first = phx::Random::Next();
    phx::Random::Seed(9);
    std::vector<int> one{5}, none;
    ListExtension::Shuffle(one);
    ListExtension::Shuffle(none);
    EXPECT_EQ(one, std::vector<int>{5});
    EXPECT_EQ(phx::Random::Next(), first);
}

TEST(ListExtension, IsInRange) {
    const std::vector<int> list{1, 2, 3};
    // Valid indices run from 0 to size - 1, so 3 is already outside a list of three and an empty
    // list has no valid index at all.
    EXPECT_FALSE(ListExtension::IsInRange(list, -1));
    EXPECT_TRUE(ListExtension::IsInRange(list, 0));
    EXPECT_TRUE(ListExtension::IsInRange(list, 2));
    EXPECT_FALSE(ListExtension::IsInRange(list, 3));
    EXPECT_FALSE(ListExtension::IsInRange(std::vector<int>{}, 0));
}

TEST(EngineExtensions, ContainsTestsTheLayerBitModulo32) {
    // Bits 1 and 31 are set; 31 is the one that negative layers such as -1 land on.
    const phx::LayerMask mask = 0b10u | (1u << 31);
    struct Case {
        int layer;
        bool expected;
    };
    // Only the low five bits of the layer count: 33 becomes 1, 63 and -1 become 31. Shifting a
    // 32-bit value by 32 or more, or by a negative amount, is undefined in C++, so the reduction
    // has to come before the shift.
    for (const Case c : {Case{1, true}, Case{33, true}, Case{2, false}, Case{0, false}, Case{31, true}, Case{-1, true},
                         Case{63, true}, Case{30, false}})
        EXPECT_EQ(EngineExtensions::Contains(mask, c.layer), c.expected) << c.layer;
}

TEST(EngineExtensions, GetSafeClampsTheIndex) {
    const std::vector<int> list{10, 20, 30};
    // The index is pulled to the nearest valid one: -4 to 0, 3 and 100 to 2. With no elements
    // there is nothing to clamp to, and the element type's default comes back.
    EXPECT_EQ(EngineExtensions::GetSafe(list, -4), 10);
    EXPECT_EQ(EngineExtensions::GetSafe(list, 1), 20);
    EXPECT_EQ(EngineExtensions::GetSafe(list, 3), 30);
    EXPECT_EQ(EngineExtensions::GetSafe(list, 100), 30);
    EXPECT_EQ(EngineExtensions::GetSafe(std::vector<std::string>{}, 0), "");
    EXPECT_EQ(EngineExtensions::GetSafe(std::vector<Marker*>{}, 2), nullptr);
    // The helper also takes fixed-size containers and plain C arrays, whose size comes from the
    // type.
    const std::array<int, 2> array{4, 8};
    EXPECT_EQ(EngineExtensions::GetSafe(array, 5), 8);
    const int plain[] = {1, 2};
    EXPECT_EQ(EngineExtensions::GetSafe(plain, -1), 1);
}

TEST(EngineExtensions, GetOrAddComponent) {
    phx::Engine engine;
    GameObject& o = engine.CreateObject("o");
    Marker& added = EngineExtensions::GetOrAddComponent<Marker>(o);
    added.id = 4;
    // The same address shows that the second call found the first component; the count of 1 shows
    // that it added no other.
    EXPECT_EQ(&EngineExtensions::GetOrAddComponent<Marker>(o), &added);
    EXPECT_EQ(o.components().size(), 1u);
}

TEST(EngineExtensions, FindComponentInChildWithTag) {
    phx::Engine engine;
    // Builds one node of a test tree. A null tag leaves the object untagged and a markerId of 0
    // means no Marker, so real markers need ids other than 0.
    auto make = [&](const char* name, GameObject* parent, const char* tag, int markerId) -> GameObject& {
        GameObject& o = engine.CreateObject(name, parent);
        if (tag) o.SetTag(tag);
        if (markerId) o.AddComponent<Marker>().id = markerId;
        return o;
    };
    {
        // The root's own tag does not count; an untagged branch whose tagged child lacks the component
        // gives none there, and the search goes on to the next child.
        GameObject& root = make("root", nullptr, "Spot", 9);
        GameObject& a = make("a", &root, nullptr, 0);
        make("a1", &a, "Spot", 0);
        make("b", &root, "Spot", 2);
        // The root's id 9 would come back if its own tag counted. Instead the search enters a,
        // gets null from a1, goes on and returns b's 2.
        Marker* found = EngineExtensions::FindComponentInChildWithTag<Marker>(root, "Spot");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, 2);
        EXPECT_EQ(EngineExtensions::FindComponentInChildWithTag<Marker>(root, "Other"), nullptr);
    }
    {
        // A tagged child without the component ends the search, though its own child and a later
        // sibling, both tagged, have one.
        GameObject& root = make("root2", nullptr, nullptr, 0);
        GameObject& c = make("c", &root, "Spot", 0);
        make("c1", &c, "Spot", 5);
        make("d", &root, "Spot", 6);
        // In the block above the null came from a search one level down, and the caller moved on.
        // Here c is a direct child of the searched object, so its null is the result of the whole
        // call.
        EXPECT_EQ(EngineExtensions::FindComponentInChildWithTag<Marker>(root, "Spot"), nullptr);
    }
    {
        // Deeper first, in child order.
        GameObject& root = make("root3", nullptr, nullptr, 0);
        GameObject& e = make("e", &root, nullptr, 0);
        GameObject& e1 = make("e1", &e, nullptr, 0);
        make("e1a", &e1, "Spot", 7);
        make("f", &root, "Spot", 8);
        // e1a lies three levels down and f only one, yet 7 wins over 8, since the branch under e
        // is searched to the bottom before f is looked at.
        Marker* found = EngineExtensions::FindComponentInChildWithTag<Marker>(root, "Spot");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, 7);
    }
}

TEST(DeepChildSearch, PrefersDirectChildrenThenEarlierBranches) {
    phx::Engine engine;
    GameObject& root = engine.CreateObject("root");
    GameObject& x = engine.CreateObject("x", &root);
    GameObject& deep = engine.CreateObject("Target", &x);
    GameObject& direct = engine.CreateObject("Target", &root);
    // x comes first and holds a Target of its own, but the direct children of root are compared by
    // name before any branch is entered.
    EXPECT_EQ(DeepChildSearch::FindDeepChild(root, "Target"), &direct);
    EXPECT_EQ(DeepChildSearch::FindDeepChild(x, "Target"), &deep);

    GameObject& p = engine.CreateObject("p", &root);
    GameObject& q = engine.CreateObject("q", &root);
    GameObject& first = engine.CreateObject("N", &engine.CreateObject("p1", &p));
    engine.CreateObject("N", &q);
    // first lies at root/p/p1/N and the other at root/q/N. A breadth-first search would return the
    // shallower one; this one finishes p's branch before it enters q.
    EXPECT_EQ(DeepChildSearch::FindDeepChild(root, "N"), &first);
    EXPECT_EQ(DeepChildSearch::FindDeepChild(root, "missing"), nullptr);
    EXPECT_EQ(DeepChildSearch::FindDeepChild(root, "root"), nullptr);  // the root itself is not a match

    first.AddComponent<Marker>().id = 3;
    ASSERT_NE(NamedChildExtension::FindInNamedChild<Marker>(root, "N"), nullptr);
    EXPECT_EQ(NamedChildExtension::FindInNamedChild<Marker>(root, "N")->id, 3);
    // The name picks the object first, the component is then looked up on it. The direct Target
    // has no Marker, so the result is null.
    EXPECT_EQ(NamedChildExtension::FindInNamedChild<Marker>(root, "Target"), nullptr);  // no such component
    EXPECT_EQ(NamedChildExtension::FindInNamedChild<Marker>(root, "missing"), nullptr);
}

TEST(MathExtension, PointToLineDistanceIsToTheInfiniteLine) {
    EXPECT_FLOAT_EQ(MathExtension::PointToLineDistance({0, 0, 0}, {2, 0, 0}, {0, 1, 0}), 1.0f);
    // The first two arguments give the line, the third the point. This point lies past the end at
    // x = 2; measured to the segment the distance would be √10, about 3.16.
    EXPECT_FLOAT_EQ(MathExtension::PointToLineDistance({0, 0, 0}, {2, 0, 0}, {5, 1, 0}), 1.0f);
    // The offset from the x axis is (3, 4), which makes 5; the -7 along the line plays no part.
    EXPECT_FLOAT_EQ(MathExtension::PointToLineDistance({1, 0, 0}, {4, 0, 0}, {-7, 3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(MathExtension::PointToLineDistance({0, 0, 0}, {1, 1, 0}, {1, 1, 0}), 0.0f);
}

TEST(FloatExtension, NormalizeAndBack) {
    EXPECT_FLOAT_EQ(FloatExtension::Normalize01(5, 0, 10), 0.5f);
    // The result is not clamped to 0..1: 15 in 0..10 gives 1.5, and -2 in 2..6 gives (-2 - 2) / 4
    // = -1.
    EXPECT_FLOAT_EQ(FloatExtension::Normalize01(15, 0, 10), 1.5f);
    EXPECT_FLOAT_EQ(FloatExtension::Normalize01(-2, 2, 6), -1.0f);
    EXPECT_FLOAT_EQ(FloatExtension::NormalizeFrom01(0.5f, 10, 20), 15.0f);
    EXPECT_FLOAT_EQ(FloatExtension::NormalizeFrom01(-1.0f, 0, 10), -10.0f);
    // Round trip: (7 - 4) / 8 = 0.375, and 4 + 0.375 × 8 = 7.
    EXPECT_FLOAT_EQ(FloatExtension::NormalizeFrom01(FloatExtension::Normalize01(7, 4, 12), 4, 12), 7.0f);
}

TEST(Vec2Extension, ConversionsAndAngle) {
    EXPECT_EQ(Vec2Extension::ToVec2({1, 2, 3}), Vec2(1, 2));
    EXPECT_EQ(Vec2Extension::ToVec3({1, 2}), Vec3(1, 2, 0));
    struct Case {
        Vec2 v;
        float degrees;
    };
    // Angles are in degrees from the +x axis, counter-clockwise positive and negative below the
    // axis. Length does not matter: (-2, -2) gives -135 as any vector on that diagonal would.
    for (const Case c : {Case{{0, 1}, 90}, Case{{-1, 0}, 180}, Case{{1, 0}, 0}, Case{{0, -1}, -90}, Case{{1, 1}, 45},
                         Case{{-2, -2}, -135}})
        EXPECT_NEAR(Vec2Extension::GetRotation(c.v), c.degrees, 1e-4f) << c.v.x << "," << c.v.y;
}

TEST(SmallExtensions, BoolColourDefault) {
    EXPECT_EQ(BoolExtension::ToInt(true), 1);
    EXPECT_EQ(BoolExtension::ToInt(false), 0);

    // The given alpha replaces the old one and is not multiplied with it: 0.9 becomes 0.25, not
    // 0.225.
    const phx::Color c = ColorExtension::GetWithAlpha({0.1f, 0.2f, 0.3f, 0.9f}, 0.25f);
    EXPECT_EQ(c, (phx::Color{0.1f, 0.2f, 0.3f, 0.25f}));

    EXPECT_TRUE(GenericExtensions::IsDefault(0));
    EXPECT_FALSE(GenericExtensions::IsDefault(3));
    EXPECT_TRUE(GenericExtensions::IsDefault(std::string()));
    EXPECT_FALSE(GenericExtensions::IsDefault(std::string("a")));
    // The cast gives the null a pointer type to compare with that type's default; a bare nullptr
    // would have a type of its own.
    EXPECT_TRUE(GenericExtensions::IsDefault(static_cast<Marker*>(nullptr)));
    EXPECT_TRUE(GenericExtensions::IsDefault(Vec3(0.0f)));
    EXPECT_TRUE(GenericExtensions::IsDefault(phx::Ref<Marker>()));
    EXPECT_FALSE(GenericExtensions::IsDefault(phx::Color{0, 0, 0, 0}));  // a colour's default is opaque white
}

TEST(DrawableExtension, SetAlphaKeepsTheColour) {
    phx::Engine engine;
    GameObject& o = engine.CreateObject("ui");
    auto& image = o.AddComponent<phx::Image>();
    image.color = {0.2f, 0.4f, 0.6f, 1.0f};
    // Image and Text are separate component types, so both are tried; only the fourth channel may
    // change.
    DrawableExtension::SetAlpha(image, 0.5f);
    EXPECT_EQ(image.color, (phx::Color{0.2f, 0.4f, 0.6f, 0.5f}));
    auto& text = o.AddComponent<phx::Text>();
    text.color = {1.0f, 0.0f, 0.0f, 0.3f};
    DrawableExtension::SetAlpha(text, 0.0f);
    EXPECT_EQ(text.color, (phx::Color{1.0f, 0.0f, 0.0f, 0.0f}));
}
