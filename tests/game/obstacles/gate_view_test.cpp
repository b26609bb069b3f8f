// The gate view: which poles and panels each layout shows, the panels' labels and materials, and
// the hiding of a used half.

#include "obstacle_fixture.h"

#include <string>

using namespace phx;
using phx::test::LevelOptions;
using phx::test::ObstacleFixture;

namespace {

// Checks what a gate's view draws: poles and panels for each layout, the label and material of a
// panel, and the panel hidden after use. Signs, labels and materials are tested on plain values
// without a scene; the rest builds gates in a level and runs a frame so that the views draw. After
// that the view follows its gate through two events, one for use and one for changed settings, and
// the later tests raise these by a real pass, by hand or by an edit.
class GateViewTest : public ObstacleFixture {
protected:
    // Holds each part's own active flag; the defaulted comparison lets a test check a whole layout
    // at once.
    struct Shown {
        bool leftPole, middlePole, rightPole, leftPlane, rightPlane;
        bool operator==(const Shown&) const = default;
    };
    static Shown Showing(const ActionGateView& v) {
        return {v.leftPole->activeSelf(), v.middlePole->activeSelf(), v.rightPole->activeSelf(),
                v.leftPlane->activeSelf(), v.rightPlane->activeSelf()};
    }
    static std::string LabelOf(const ObjectRef& plane) {
        return plane->GetComponentInChildren<TextLabel3D>(true)->text;
    }
    // Dereferences the component directly, so it fits only gates made with a view, which the last
    // argument of Gate asks for.
    ActionGateView& ViewOf(ActionGate& g) { return *g.GetComponent<ActionGateView>(); }
};

TEST(GateViewSignsTest, EveryTypeHasItsSignAndMaterial) {
    struct Case {
        GateType type;
        const char* sign;
        bool increase;
        bool material;
    };
    const Case cases[] = {
        {GateType::Multiplication, "\u00D7", true, true}, {GateType::Addition, "+", true, true},
        {GateType::Subtraction, "-", false, true},        {GateType::Division, "\u00F7", false, true},
        {static_cast<GateType>(0), "", false, false},     {static_cast<GateType>(5), "", false, false},
    };
    ActionGateView view;
    // Two separate objects, since the checks compare pointers: equal colours or names would not
    // make a wrong material pass.
    view.increaseActionMaterial = std::make_shared<Material>(Material{"up", Color{0, 1, 0, 1}});
    view.decreaseActionMaterial = std::make_shared<Material>(Material{"down", Color{1, 0, 0, 1}});
    for (const auto& c : cases) {
        EXPECT_STREQ(ActionGateView::GetSign(c.type), c.sign) << static_cast<int>(c.type);
        const MaterialAsset m = view.GetMaterial(c.type);
        if (!c.material)
            EXPECT_EQ(m, nullptr);
        else
            EXPECT_EQ(m, c.increase ? view.increaseActionMaterial : view.decreaseActionMaterial);
    }
}

TEST(GateViewSignsTest, LabelsAreTheSignFollowedByTheOperand) {
    struct Case {
        GateData data;
        const char* label;
    };
    // The operand is printed as it is, so adding -4 reads "+-4", and a zero is shown although
    // multiplying by it leaves the crowd unchanged. An unknown type gives no sign, only the
    // number.
    const Case cases[] = {
        {{GateType::Addition, 10}, "+10"},          {{GateType::Multiplication, 2}, "\u00D72"},
        {{GateType::Subtraction, 5}, "-5"},         {{GateType::Division, 3}, "\u00F73"},
        {{GateType::Addition, -4}, "+-4"},          {{static_cast<GateType>(9), 7}, "7"},
        {{GateType::Multiplication, 0}, "\u00D70"},
    };
    for (const auto& c : cases) EXPECT_EQ(ActionGateView::Label(c.data), c.label);
}

TEST_F(GateViewTest, LayoutsShowTheirPolesAndPanelsWithLabelsAndMaterials) {
    BuildCrowdLevel();
    ActionGate& left = Gate(
        10,
        [](ActionGate& g) {
            g.side = Side::Left, g.gateData = {GateType::Addition, 10};
        },
        true);
    ActionGate& right = Gate(
        20,
        [](ActionGate& g) {
            g.side = Side::Right, g.gateData = {GateType::Division, 2};
        },
        true);
    ActionGate& both = Gate(
        30,
        [](ActionGate& g) {
            g.gatesAmount = 2;
            g.leftGate = {GateType::Multiplication, 3};
            g.rightGate = {GateType::Subtraction, 10};
        },
        true);
    engine.StepFrames(1);  // views draw before their first frame

    struct Case {
        ActionGate* gate;
        Shown shown;
        const char* leftLabel;
        const char* rightLabel;
        bool leftIncrease, rightIncrease;  // when shown
    };
    // A single gate stands between the middle pole and the pole of its own side; a double gate
    // uses all three. Empty labels belong to hidden panels and are not compared.
    const Case cases[] = {
        {&left, {true, true, false, true, false}, "+10", "", true, false},
        {&right, {false, true, true, false, true}, "", "\u00F72", false, false},
        {&both, {true, true, true, true, true}, "\u00D73", "-10", true, false},
    };
    for (const auto& c : cases) {
        const ActionGateView& v = ViewOf(*c.gate);
        EXPECT_EQ(Showing(v), c.shown) << c.gate->gameObject().position().z;
        if (c.shown.leftPlane) {
            EXPECT_EQ(LabelOf(v.leftPlane), c.leftLabel);
            EXPECT_EQ(v.PanelMaterial(Side::Left),
                      c.leftIncrease ? v.increaseActionMaterial : v.decreaseActionMaterial);
        }
        if (c.shown.rightPlane) {
            EXPECT_EQ(LabelOf(v.rightPlane), c.rightLabel);
            EXPECT_EQ(v.PanelMaterial(Side::Right),
                      c.rightIncrease ? v.increaseActionMaterial : v.decreaseActionMaterial);
        }
    }
}

TEST_F(GateViewTest, AnUnknownTypeShowsOnlyItsNumberOnNoMaterialAndABadSideChangesNothing) {
    BuildCrowdLevel();
    ActionGate& odd = Gate(
        10,
        [](ActionGate& g) {
            g.gateData = {static_cast<GateType>(8), 4};
        },
        true);
    engine.StepFrames(1);
    ActionGateView& v = ViewOf(odd);
    EXPECT_EQ(LabelOf(v.leftPlane), "4");
    EXPECT_EQ(v.PanelMaterial(Side::Left), nullptr);
    const Shown before = Showing(v);
    // Side 3 is neither half. Had it fallen through to the left panel, the label would now read
    // "+1" instead of "4".
    v.UpdateView(static_cast<Side>(3), GateData{GateType::Addition, 1});
    EXPECT_EQ(Showing(v), before);
    EXPECT_EQ(LabelOf(v.leftPlane), "4");
}

TEST_F(GateViewTest, AUsedHalfHidesOnlyItsPanel) {
    BuildCrowdLevel(LevelOptions{.length = 60.0f});
    crowd->movementSpeed = 5.0f;
    crowd->horizontalSpeed = 8.0f;
    ActionGate& both = Gate(
        10,
        [](ActionGate& g) {
            g.gatesAmount = 2;
            g.leftGate = {GateType::Addition, 1};
            g.rightGate = {GateType::Addition, 2};
        },
        true);
    Run();
    // Full stick to the right brings the anchor to the right half. At 5 units per second the 150
    // steps, 3 s, carry it about 15 units, past the gate at 10.
    SetStick(1.0f);
    Steps(150);
    ASSERT_TRUE(both.used);
    // Only the last flag, the right panel, is off; the poles and the unused left panel stay.
    EXPECT_EQ(Showing(ViewOf(both)), (Shown{true, true, true, true, false}));
}

TEST_F(GateViewTest, ASwitchedOffViewIsNoLongerCalledByItsGate) {
    BuildCrowdLevel();
    ActionGate& g = Gate(
        10, [](ActionGate& gate) { gate.gatesAmount = 2; }, true);
    engine.StepFrames(1);
    ActionGateView& v = ViewOf(g);
    v.InitializeView();
    EXPECT_EQ(g.OnGateUsed.Count(), 1u);
    EXPECT_EQ(g.OnGateUpdated.Count(), 1u);
    v.InitializeView();  // subscribed once however often it is asked
    EXPECT_EQ(g.OnGateUpdated.Count(), 1u);
    // Switching off must drop both subscriptions, or the gate would go on changing a view that is
    // disabled.
    v.SetEnabled(false);
    EXPECT_EQ(g.OnGateUsed.Count(), 0u);
    EXPECT_EQ(g.OnGateUpdated.Count(), 0u);
    // Raised by hand, without a crowd: nobody listens now, so the left panel stays. The same call
    // after switching on again hides it, which proves the subscription came back.
    g.OnGateUsed.Raise(Side::Left);
    EXPECT_TRUE(v.leftPlane->activeSelf());
    v.SetEnabled(true);
    g.OnGateUsed.Raise(Side::Left);
    EXPECT_FALSE(v.leftPlane->activeSelf());
}

TEST_F(GateViewTest, AnAuthoringChangeRedrawsTheGateAfterTenMilliseconds) {
    BuildCrowdLevel();
    ActionGate& g = Gate(
        10,
        [](ActionGate& gate) {
            gate.gateData = {GateType::Addition, 1};
        },
        true);
    engine.StepFrames(1);
    ActionGateView& v = ViewOf(g);
    v.InitializeView();
    g.gateData = {GateType::Multiplication, 4};
    g.side = Side::Right;
    // The fields are set first and the change announced after, so the later redraw finds both the
    // new operation and the new side.
    g.GateChanged();
    EXPECT_EQ(LabelOf(v.leftPlane), "+1");  // not within the call
    // Only 5 ms have passed, short of the delay, so the right panel must still be hidden.
    engine.RunFrame(0.005f);
    EXPECT_FALSE(v.rightPlane->activeSelf());
    // Brings the total to 11 ms, past the delay; the short frame after it leaves room for the
    // redraw to run before the checks.
    engine.RunFrame(0.006f);
    engine.RunFrame(0.001f);
    EXPECT_TRUE(v.rightPlane->activeSelf());
    EXPECT_FALSE(v.leftPlane->activeSelf());
    EXPECT_EQ(LabelOf(v.rightPlane), "\u00D74");
}

}  // namespace
