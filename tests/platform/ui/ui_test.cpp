// Widget logic: when a button takes a press, fill and match clamping, scaling, group opacity.

#include "platform/core/engine.h"
#include "platform/content/registry.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace phx;

namespace {

// Counts the clicks wired to it.
class UiTestClickCounter : public Component {
public:
    void Count() { ++clicks; }
    int clicks = 0;
};
// Lets the scene's onClick find Count by the names it passes to AddCall.
PHX_REGISTER_COMPONENT(UiTestClickCounter, [](auto& t) { t.Operation("Count", &UiTestClickCounter::Count); });

// Canvas > Group > Button, all live; each case breaks one link.
struct ButtonScene {
    // The references are initialised in the order they are declared, and each object needs the one
    // before it as its parent, so root, panel and object must stay declared in that order.
    explicit ButtonScene(Engine& e)
        : root(e.CreateObject("Overlay")),
          panel(e.CreateObject("Panel", &root)),
          object(e.CreateObject("Button", &panel)) {
        canvas = &root.AddComponent<Canvas>();
        group = &panel.AddComponent<GroupOpacity>();
        button = &object.AddComponent<Button>();
        // The counter sits on the root, outside the object and the group that some cases switch
        // off.
        counter = &root.AddComponent<UiTestClickCounter>();
        button->onClick.AddCall(root.ref(), "UiTestClickCounter", "Count");
        std::string errors;
        EXPECT_TRUE(button->onClick.Resolve(errors)) << errors;
    }
    int clicks() const { return counter->clicks; }
    GameObject& root;
    GameObject& panel;
    GameObject& object;
    Canvas* canvas;
    GroupOpacity* group;
    Button* button;
    UiTestClickCounter* counter;
};

}  // namespace

TEST(UiButton, PressReachesOnClickOnlyWhenEverythingAboveAllowsIt) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and reach the scene
        // only through their argument.
        void (*breakIt)(ButtonScene&);
    };
    const Case cases[] = {
        {"nothing broken", [](ButtonScene&) {}},
        {"not interactable", [](ButtonScene& s) { s.button->interactable = false; }},
        {"button switched off", [](ButtonScene& s) { s.button->SetEnabled(false); }},
        {"object inactive", [](ButtonScene& s) { s.object.SetActive(false); }},
        {"group not interactable", [](ButtonScene& s) { s.group->interactable = false; }},
        {"canvas disabled", [](ButtonScene& s) { s.canvas->SetEnabled(false); }},
        {"switched-off group counts for nothing",
         [](ButtonScene& s) {
             // The flag alone would block the press, as an earlier row shows; disabling the group
             // afterwards must cancel that effect.
             s.group->interactable = false;
             s.group->SetEnabled(false);
         }},
    };
    Engine engine;
    for (const Case& c : cases) {
        // Scenes pile up in the one engine, but each has its own root and counter, so a broken
        // scene does not touch the next.
        ButtonScene s(engine);
        c.breakIt(s);
        // The expected result hangs on the row's name, so renaming either of these two rows means
        // changing the string here too. Comparing through std::string compares the text, not the
        // pointers.
        const bool expected =
            c.name == std::string("nothing broken") || c.name == std::string("switched-off group counts for nothing");
        // The return value and the counter are checked separately, so a press that reports success
        // without running the call would fail.
        EXPECT_EQ(s.button->Press(), expected) << c.name;
        EXPECT_EQ(s.clicks(), expected ? 1 : 0) << c.name;
    }
}

TEST(UiButton, SpriteStateReadsAndWritesTheFourPictures) {
    Engine engine;
    Button& b = engine.CreateObject("b").AddComponent<Button>();
    // This is a copy; the button changes only when it is handed back through SetSpriteState.
    SpriteState s = b.spriteState();
    s.disabledSprite = Sprite{"ui/disabled.png"};
    s.pressedSprite = Sprite{"ui/pressed.png"};
    b.SetSpriteState(s);
    EXPECT_EQ(b.disabledSprite.path, "ui/disabled.png");
    EXPECT_EQ(b.spriteState(), s);
    // A sprite that was never given a path tests as false.
    EXPECT_FALSE(b.highlightedSprite);

    const TypeInfo* info = Registry::Get().Find("Button");
    ASSERT_NE(info, nullptr);
    const FieldInfo* field = info->FindField("disabledSprite");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->type, ValueType::String);
    // The registry offers the sprite as a string field, and setting it through there must end up
    // as the sprite's path.
    EXPECT_TRUE(field->set(b, Value(std::string("ui/other.png"))));
    EXPECT_EQ(b.disabledSprite.path, "ui/other.png");
    EXPECT_NE(info->FindOperation("Click"), nullptr);
}

TEST(UiImage, FillAmountAndMatchValueStayWithinZeroToOne) {
    Engine engine;
    GameObject& o = engine.CreateObject("o");
    Image& image = o.AddComponent<Image>();
    CanvasScaler& scaler = o.AddComponent<CanvasScaler>();
    // NaN compares false with everything, so a clamp made only of less-than and greater-than tests
    // would let it through; it has to come out as 0.
    const std::pair<float, float> cases[] = {
        {-0.2f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f},
        {1.0f, 1.0f},  {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& [in, out] : cases) {
        image.SetFillAmount(in);
        scaler.SetMatchWidthOrHeight(in);
        EXPECT_EQ(image.fillAmount, out) << in;
        EXPECT_EQ(scaler.matchWidthOrHeight, out) << in;
    }
}

TEST(UiCanvasScaler, BlendsWidthAndHeightFitInLogSpace) {
    Engine engine;
    CanvasScaler& s = engine.CreateObject("o").AddComponent<CanvasScaler>();
    s.referenceResolution = {1080.0f, 1920.0f};
    // Both fits are 0.5 here, 540 / 1080 and 960 / 1920, so any blend of them is 0.5.
    EXPECT_FLOAT_EQ(s.ScaleFactor({540.0f, 960.0f}), 0.5f);  // same shape: match does not matter
    s.SetMatchWidthOrHeight(0.0f);
    EXPECT_FLOAT_EQ(s.ScaleFactor({1080.0f, 960.0f}), 1.0f);  // fit width
    s.SetMatchWidthOrHeight(1.0f);
    EXPECT_FLOAT_EQ(s.ScaleFactor({1080.0f, 960.0f}), 0.5f);  // fit height
    s.SetMatchWidthOrHeight(0.5f);
    // The width fit is 1 and the height fit 0.5. Halfway between their logarithms is the square
    // root of 1 * 0.5, about 0.707, where a plain average would give 0.75.
    EXPECT_FLOAT_EQ(s.ScaleFactor({1080.0f, 960.0f}), std::sqrt(0.5f));
    // A zero width has no usable logarithm, so the factor falls back to 1.
    EXPECT_FLOAT_EQ(s.ScaleFactor({0.0f, 960.0f}), 1.0f);  // no screen yet
}

TEST(UiGroupOpacity, AlphaMultipliesDownTheHierarchy) {
    Engine engine;
    GameObject& a = engine.CreateObject("a");
    GameObject& b = engine.CreateObject("b", &a);
    GameObject& c = engine.CreateObject("c", &b);
    a.AddComponent<GroupOpacity>().alpha = 0.5f;
    b.AddComponent<GroupOpacity>().alpha = 0.5f;
    // The object c has no group of its own and counts as 1, so the result is 0.5 * 0.5.
    EXPECT_FLOAT_EQ(GroupOpacity::EffectiveAlpha(c), 0.25f);
    EXPECT_TRUE(GroupOpacity::EffectiveInteractable(c));
    b.GetComponent<GroupOpacity>()->interactable = false;
    EXPECT_FALSE(GroupOpacity::EffectiveInteractable(c));
    // The flag works downwards only: switching off b's group blocks c but not its parent a.
    EXPECT_TRUE(GroupOpacity::EffectiveInteractable(a));
}

TEST(UiButton, TheTintFollowsTheStateUnlessTheStateHasItsOwnPicture) {
    Engine engine;
    Button& b = engine.CreateObject("b").AddComponent<Button>();
    // A default colour is white, which leaves the picture untinted.
    const Color white{};
    struct Case {
        const char* name;
        bool interactable, held;
        Sprite pressed, disabled;
        Color expect;
    };
    // Disabled takes precedence over held. A picture for the current state replaces the tint,
    // since the picture already shows that state.
    const Case cases[] = {
        {"idle", true, false, {}, {}, white},
        {"held", true, true, {}, {}, b.pressedColor},
        {"held with a pressed picture", true, true, Sprite{"p.png"}, {}, white},
        {"disabled", false, false, {}, {}, b.disabledColor},
        {"disabled and held", false, true, {}, {}, b.disabledColor},
        {"disabled with a disabled picture", false, false, {}, Sprite{"d.png"}, white},
    };
    for (const Case& c : cases) {
        // One button serves all the rows, so every field a row depends on is set again, empty
        // sprites included.
        b.interactable = c.interactable;
        b.pressedSprite = c.pressed;
        b.disabledSprite = c.disabled;
        EXPECT_EQ(b.Tint(c.held), c.expect) << c.name;
    }
}
