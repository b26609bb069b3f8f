// Layout, alignment, hit tests and the pointer's clicks on release, with the scripted taps on named
// buttons that go through them.

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "platform/content/registry.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

namespace {

// Holds the count that a button's onClick raises by calling Count through its registered name. One
// counter serves all the buttons below its object that have no nearer one.
class UiLayoutTestClicks : public Component {
public:
    void Count() { ++clicks; }
    int clicks = 0;
};
// Without this registration, the type and operation names given to AddCall in CountingButton could
// not be resolved.
PHX_REGISTER_COMPONENT(UiLayoutTestClicks, [](auto& t) { t.Operation("Count", &UiLayoutTestClicks::Count); });

const Vec2 kScreen{540.0f, 960.0f};  // half the reference: one canvas unit is half a pixel

::testing::AssertionResult SameRect(const UiRect& got, const UiRect& want) {
    // The tolerance applies to each coordinate on its own. The comparison is strict, so a NaN
    // coordinate fails it and the rectangles count as different.
    const float eps = 1e-3f;
    if (glm::all(glm::lessThan(glm::abs(got.min - want.min), Vec2(eps))) &&
        glm::all(glm::lessThan(glm::abs(got.max - want.max), Vec2(eps))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.min.x << ", " << got.min.y << ")..(" << got.max.x << ", "
                                         << got.max.y << "), want (" << want.min.x << ", " << want.min.y << ")..("
                                         << want.max.x << ", " << want.max.y << ")";
}

// An overlay laid out at 1080 x 1920 reference pixels.
Canvas& Overlay(Engine& e, const char* name, int order = 0) {
    GameObject& root = e.CreateObject(name);
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = order;
    root.AddComponent<CanvasScaler>().referenceResolution = {1080.0f, 1920.0f};
    return canvas;
}

// The anchor serves as both the point in the parent and the pivot of the box. With anchor (0.5,
// 1), no offset and size 400 x 200 on the 1080 x 1920 canvas, the box spans (340, 1720) to (740,
// 1920).
GameObject& Box(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size) {
    GameObject& o = e.CreateObject(name, &parent);
    o.AddComponent<RectLayout>().Place(anchor, offset, size);
    return o;
}

// A button that counts its clicks on the overlay's root.
Button& CountingButton(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size) {
    GameObject& o = Box(e, parent, name, anchor, offset, size);
    Button& b = o.AddComponent<Button>();
    // An existing counter further up is reused, so buttons with a common counter add to the same
    // number. A test that wants separate counts must put a counter on a nearer parent before
    // making the button.
    UiLayoutTestClicks* counter = o.GetComponentInParent<UiLayoutTestClicks>();
    if (!counter) counter = &parent.AddComponent<UiLayoutTestClicks>();
    b.onClick.AddCall(counter->gameObject().ref(), "UiLayoutTestClicks", "Count");
    std::string errors;
    // The call is stored as names, and Resolve binds them to the registered operation; a misspelt
    // name shows up here with its error text instead of as a missing click later.
    EXPECT_TRUE(b.onClick.Resolve(errors)) << errors;
    return b;
}

// Needs a button with a counter above it, as CountingButton provides; there is no null check. With
// a shared counter this is the total of all the buttons that use it.
int Clicks(const Button& b) { return b.GetComponentInParent<UiLayoutTestClicks>()->clicks; }

}  // namespace

TEST(UiLayout, AnchorsPivotsSizesAndScalesPlaceRectangles) {
    Engine e;
    Canvas& canvas = Overlay(e, "Overlay");
    GameObject& root = canvas.gameObject();
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        UiRect expect;  // canvas units
    };
    // With equal anchors, the top left corner is anchor point + position - pivot * size, with y
    // growing downwards: centred gives 540 - 100 = 440 and 960 - 50 = 910. With anchors apart,
    // size is added to the span between them: the inset row is 1080 - 40 = 1040 wide, from 20 to
    // 1060.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{440, 910}, {640, 1010}}},
        {"top centre, 40 down", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {600, 120}, {{240, 40}, {840, 160}}},
        {"bottom right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {{970, 1860}, {1070, 1910}}},
        {"stretched, inset 20", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{20, 20}, {1060, 1900}}},
        {"band across the top", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}, {{0, 0}, {1080, 200}}},
    };
    for (const Case& c : cases) {
        GameObject& o = e.CreateObject(c.name, &root);
        RectLayout& l = o.AddComponent<RectLayout>();
        l.anchorMin = c.anchorMin;
        l.anchorMax = c.anchorMax;
        l.pivot = c.pivot;
        l.position = c.position;
        l.size = c.size;
        EXPECT_TRUE(SameRect(UiLayout::CanvasRect(o, kScreen), c.expect)) << c.name;
        // The screen is half the reference in both directions, so the scale factor is 0.5 and
        // screen pixels are canvas units times 0.5.
        const UiRect screen{c.expect.min * 0.5f, c.expect.max * 0.5f};
        EXPECT_TRUE(SameRect(UiLayout::ScreenRect(o, kScreen), screen)) << c.name;
    }

    // A parent scaled about its pivot carries its children; a plain object in between passes through.
    GameObject& panel = Box(e, root, "Panel", {0.5f, 1}, {0, 0}, {400, 200});  // pivot at its bottom centre
    // This object has no RectLayout, so the child below is stretched against the panel's
    // rectangle.
    GameObject& plain = e.CreateObject("Plain", &panel);
    GameObject& child = e.CreateObject("Child", &plain);
    // An inset of 10 on each side turns the panel's (340, 1720)..(740, 1920) into (350,
    // 1730)..(730, 1910).
    child.AddComponent<RectLayout>().Stretch(10);
    EXPECT_TRUE(SameRect(UiLayout::CanvasRect(child, kScreen), {{350, 1730}, {730, 1910}}));
    // The pivot (540, 1920) stays put. The panel's width becomes 400 * 1.5 = 600 and its height
    // 200 * 2 = 400, all of it upwards. The child's edges move away from the same point: its left
    // edge lies 190 from the pivot, so it lands at 540 - 190 * 1.5 = 255, and its top at 1920 -
    // 190 * 2 = 1540.
    panel.SetLocalScale(Vec3(1.5f, 2.0f, 1.0f));
    EXPECT_TRUE(SameRect(UiLayout::CanvasRect(panel, kScreen), {{240, 1520}, {840, 1920}}));
    EXPECT_TRUE(SameRect(UiLayout::CanvasRect(child, kScreen), {{255, 1540}, {825, 1900}}));

    // Outside any canvas there is no rectangle; a screen without a scaler is laid out in pixels.
    GameObject& loose = e.CreateObject("Loose");
    loose.AddComponent<RectLayout>();
    EXPECT_EQ(UiLayout::CanvasRect(loose, kScreen), UiRect{});
    // A disabled scaler counts as none, so the canvas measures 540 x 960 instead of 1080 x 1920.
    root.GetComponent<CanvasScaler>()->SetEnabled(false);
    EXPECT_EQ(UiLayout::CanvasSize(canvas, kScreen), kScreen);
}

TEST(UiLayout, AlignmentPlacesABlockInItsRectangle) {
    const UiRect r{{100, 200}, {300, 300}};
    const Vec2 block{50, 20};
    struct Case {
        TextAlignment a;
        Vec2 topLeft;
    };
    // The rectangle is 200 x 100 and leaves 150 x 80 free around the block. Left, centre and right
    // shift the block by 0, 75 and 150; upper, middle and lower by 0, 40 and 80.
    const Case cases[] = {
        {TextAlignment::UpperLeft, {100, 200}},    {TextAlignment::UpperCenter, {175, 200}},
        {TextAlignment::UpperRight, {250, 200}},   {TextAlignment::MiddleLeft, {100, 240}},
        {TextAlignment::MiddleCenter, {175, 240}}, {TextAlignment::MiddleRight, {250, 240}},
        {TextAlignment::LowerLeft, {100, 280}},    {TextAlignment::LowerCenter, {175, 280}},
        {TextAlignment::LowerRight, {250, 280}},
    };
    for (const Case& c : cases) EXPECT_EQ(UiLayout::Align(r, block, c.a), c.topLeft) << static_cast<int>(c.a);
}

TEST(UiHitTest, TheTopmostTargetTakesThePress) {
    Engine e;
    Canvas& low = Overlay(e, "Low", 0);
    Canvas& high = Overlay(e, "High", 5);
    // Under spans x 340 to 740 and Sibling 440 to 840, both y 760 to 1160. They overlap from 440
    // to 740, where the later sibling wins; only the strip left of 440 belongs to Under alone.
    Button& under = CountingButton(e, low.gameObject(), "Under", {0.5f, 0.5f}, {0, 0}, {400, 400});
    Button& sibling = CountingButton(e, low.gameObject(), "Sibling", {0.5f, 0.5f}, {100, 0}, {400, 400});
    // The high canvas was made later but draws on top by its order; its label lets presses through.
    GameObject& cover = Box(e, high.gameObject(), "Cover", {0.5f, 0.5f}, {-150, 0}, {200, 200});
    Image& coverImage = cover.AddComponent<Image>();
    GameObject& label = Box(e, high.gameObject(), "Label", {0.5f, 0.5f}, {200, 0}, {200, 200});
    label.AddComponent<Text>().text = "just words";
    // A button whose label covers all of it: the press on the label belongs to the button.
    Button& labelled = CountingButton(e, high.gameObject(), "Labelled", {0.5f, 0}, {0, 100}, {300, 100});
    GameObject& words = e.CreateObject("Words", &labelled.gameObject());
    words.AddComponent<RectLayout>().Stretch();
    // A Text does not take presses unless told to, as the Label above shows. Here it does, so that
    // the hit target and the button that owns it are different objects.
    words.AddComponent<Text>().raycastTarget = true;

    // HitTest takes screen pixels, while the points in this test are canvas units.
    auto at = [&](Vec2 canvasPoint) { return UiLayout::HitTest(e, canvasPoint * 0.5f, kScreen); };
    struct Case {
        const char* name;
        Vec2 point;  // canvas units
        const GameObject* target;
        const Button* button;
    };
    const Case cases[] = {
        {"later sibling over earlier", {600, 960}, &sibling.gameObject(), &sibling},
        {"only the earlier one there", {360, 1120}, &under.gameObject(), &under},
        {"higher canvas over lower", {350, 960}, &cover, nullptr},
        {"label lets the press through", {740, 960}, &sibling.gameObject(), &sibling},
        {"press on a button's label", {540, 150}, &words, &labelled},
        {"nothing there", {540, 1700}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const UiLayout::Hit hit = at(c.point);
        // The target is the object that was hit; the button is the one the target belongs to, or
        // null when the target, like Cover, belongs to none.
        EXPECT_EQ(hit.target, c.target) << c.name;
        EXPECT_EQ(hit.button, c.button) << c.name;
    }

    // Taking things away lets the press fall to what lies beneath.
    coverImage.raycastTarget = false;
    // Cover no longer takes presses and Sibling starts at x 440, so Under is the next target down.
    EXPECT_EQ(at({350, 960}).button, &under);
    high.SetEnabled(false);
    // Disabling the canvas takes all its targets away, and the low canvas has nothing at this
    // height.
    EXPECT_EQ(at({540, 150}).target, nullptr);
    high.SetEnabled(true);
    GroupOpacity& group = low.gameObject().AddComponent<GroupOpacity>();
    group.blocksRaycasts = false;
    // Both low buttons lie under this point and no target of the high canvas does, so a null
    // target shows that the group lets presses through for its whole subtree.
    EXPECT_EQ(at({600, 960}).target, nullptr);
    // A group that is not interactable still takes the press; its button will not click.
    group.blocksRaycasts = true;
    group.interactable = false;
    EXPECT_EQ(at({600, 960}).button, &sibling);
    EXPECT_FALSE(sibling.IsInteractable());
}

TEST(UiPointer, AButtonClicksOnReleaseOverTheButtonThatTookThePress) {
    struct Case {
        const char* name;
        Vec2 press, release;  // canvas units; A is around (540, 960), B around (540, 1500)
        int framesHeld;  // frames between press and release; 0: both before one frame
        int clicksA, clicksB;
    };
    const Case cases[] = {
        {"press and release on A", {540, 960}, {560, 980}, 3, 1, 0},
        {"press on A, release on B", {540, 960}, {540, 1500}, 3, 0, 0},
        {"press on nothing, release on A", {100, 100}, {540, 960}, 3, 0, 0},
        {"tap within one frame", {540, 960}, {540, 960}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Each row gets its own engine, so no press, pointer state or count carries over from the
        // row before.
        Engine e;
        Canvas& canvas = Overlay(e, "Overlay");
        Button& a = CountingButton(e, canvas.gameObject(), "A", {0.5f, 0.5f}, {0, 0}, {300, 150});
        // The holder has no RectLayout, so B is still placed against the canvas; the holder exists
        // only to carry a nearer counter than the root's.
        GameObject& holderB = e.CreateObject("Holder B", &canvas.gameObject());
        holderB.AddComponent<UiLayoutTestClicks>();  // B counts apart from A
        Button& b = CountingButton(e, holderB, "B", {0.5f, 0.5f}, {0, 540}, {300, 150});
        InputSystem& in = *Input::system();
        in.SetScreenSize(kScreen);
        in.PointerDown(c.press * 0.5f);
        // Press and release both arrive before a frame runs, and neither may be lost: the first
        // frame handles the press and the next one, stepped below the branch, delivers the click.
        if (c.framesHeld == 0) {
            in.PointerUp();
            e.StepFrames(1);
            EXPECT_EQ(Clicks(a), 0) << c.name << ": the click waits for the frame after the press";
        } else {
            e.StepFrames(c.framesHeld);
            // PointerUp takes no position, so the pointer must be moved to the release point
            // first.
            in.PointerMove(c.release * 0.5f);
            in.PointerUp();
        }
        e.StepFrames(1);
        EXPECT_EQ(Clicks(a), c.clicksA) << c.name;
        EXPECT_EQ(Clicks(b), c.clicksB) << c.name;
        e.StepFrames(2);
        EXPECT_EQ(Clicks(a), c.clicksA) << c.name << ": one press, one click at most";
    }
}

TEST(UiPointer, ABlockedButtonTakesThePressAndTheJoystickIgnoresIt) {
    Engine e;
    Canvas& canvas = Overlay(e, "Overlay");
    Button& b = CountingButton(e, canvas.gameObject(), "Buy", {0.5f, 1}, {0, -100}, {400, 200});
    b.interactable = false;
    auto& stick = e.CreateObject("Joystick").AddComponent<OnScreenJoystick>();
    InputSystem& in = *Input::system();
    in.SetScreenSize(kScreen);
    // The button spans canvas (340, 1620) to (740, 1820), so its centre on screen is (270, 860).
    const Vec2 onButton = UiLayout::ScreenRect(b.gameObject(), kScreen).center();
    in.PointerDown(onButton);
    // A drag of 60 pixels stays on the button, which ends at x 370. The same drag beside it
    // deflects the stick below, so a zero direction here means the joystick ignored the press
    // rather than that the drag was too short.
    in.PointerMove(onButton + Vec2(60, 0));
    e.StepFrames(1);
    EXPECT_TRUE(in.pressTakenByUi());
    EXPECT_EQ(stick.Direction(), Vec2(0.0f));
    in.PointerUp();
    e.StepFrames(2);
    EXPECT_EQ(Clicks(b), 0);

    // A press beside it reaches the joystick.
    const Vec2 beside(40, 700);
    in.PointerDown(beside);
    in.PointerMove(beside + Vec2(60, 0));
    e.StepFrames(1);
    EXPECT_FALSE(in.pressTakenByUi());
    EXPECT_GT(stick.Direction().x, 0.0f);
}

TEST(UiScriptedInput, NamedTapsGoThroughTheHitTestAndHandPressesLandWhereTheySay) {
    Engine e;
    // Each frame advances the clock by 0.1 s, which ties the frame counts below to the times in
    // the script.
    e.SetHeadlessFrameTime(0.1f);
    Canvas& menu = Overlay(e, "Menu", 0);
    Button& play = CountingButton(e, menu.gameObject(), "Tap To Play", {0.5f, 0.5f}, {0, 0}, {500, 200});
    Canvas& popup = Overlay(e, "Popup", 1);
    Button& ok = CountingButton(e, popup.gameObject(), "OK", {0.5f, 0.5f}, {0, 0}, {300, 300});
    // Both buttons sit at the screen's centre and the popup draws on top, so it must stay off
    // until the first tap has reached the play button.
    popup.SetEnabled(false);
    InputSystem& in = *Input::system();
    in.SetScreenSize(kScreen);
    // 0.1: the named tap lands; its finger lifts in the next frame. 0.5: the popup covers the play
    // button, so the named tap reaches the popup. 0.8: no such button. 1.0/1.3: a hand-made tap on OK.
    ScriptedInput::Of(e)->SetScript(
        ParseInputScript("0.1 tap tap to play\n"
                         "0.5 tap  Tap To Play \n"
                         "0.8 tap Nowhere\n"
                         "1.0 press 270 480\n"
                         "1.3 release 280 470\n",
                         "menu.txt"));
    e.StepFrames(1);  // t = 0.1: pressed
    EXPECT_EQ(Clicks(play), 0);
    // The finger lifts in this frame, t = 0.2, and the click comes with the release.
    e.StepFrames(1);
    EXPECT_EQ(Clicks(play), 1);
    popup.SetEnabled(true);
    // Covers the press at 0.5 and its release a frame later. The tap aims at the play button's
    // place, but the hit test gives it to the popup's OK.
    e.StepFrames(5);  // t = 0.7
    EXPECT_EQ(Clicks(play), 1);
    EXPECT_EQ(Clicks(ok), 1);
    // The tap at 0.8 names no button and changes nothing. The press at 1.0, pixel (270, 480), is
    // canvas point (540, 960), the middle of OK.
    e.StepFrames(5);  // t = 1.2: pressed, not released
    EXPECT_EQ(Clicks(ok), 1);
    // Goes past the release at 1.3. It lands at canvas (560, 940), 20 units off the press but
    // still on OK, so it clicks.
    e.StepFrames(2);
    EXPECT_EQ(Clicks(ok), 2);
    // Names match without regard to case, and a button on a disabled canvas is not found.
    EXPECT_EQ(UiLayout::FindShownButton(e, "ok"), &ok);
    popup.SetEnabled(false);
    EXPECT_EQ(UiLayout::FindShownButton(e, "ok"), nullptr);
}

TEST(UiScriptedInput, PressAndReleaseLinesAreChecked) {
    // A bare tap and a tap with a name become different kinds. Whitespace around the name, the
    // vertical tab and form feed included, is dropped, while the space inside it stays.
    const auto lines = ParseInputScript("1 tap\n2 tap \vNext Level\f\n3 press 10 20\n4 release 0 0\n", "run.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].kind, ScriptLine::Kind::Tap);
    EXPECT_EQ(lines[1].kind, ScriptLine::Kind::TapButton);
    EXPECT_EQ(lines[1].button, "Next Level");
    EXPECT_EQ(lines[2].kind, ScriptLine::Kind::Press);
    // A press keeps its screen point in the stick field.
    EXPECT_EQ(lines[2].stick, Vec2(10, 20));
    EXPECT_EQ(lines[3].kind, ScriptLine::Kind::Release);
    // In turn: a number missing, a negative coordinate, words for numbers, a number too many, and
    // a value beyond the range of a float, which ends near 3.4e38. Zero is allowed, as the release
    // line above shows.
    const char* bad[] = {"1 press 10\n", "1 release -1 5\n", "1 press a b\n", "1 press 1 2 3\n", "1 press 1e39 5\n"};
    for (const char* text : bad) {
        try {
            ParseInputScript(text, "run.txt");
            // ADD_FAILURE records the failure and goes on, so the remaining bad lines are still
            // tried.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& err) {
            EXPECT_NE(std::string(err.what()).find("run.txt:1:"), std::string::npos) << err.what();
        }
    }
}
