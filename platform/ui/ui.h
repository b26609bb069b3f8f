#pragma once
// User-interface widgets, their layout on the screen and the pointer's way to buttons. The renderer
// draws from the same layout.
//
// Guarantees:
// - Widgets are components on scene objects; a widget's screen layer is the nearest Canvas among its
//   object and ancestors. A Canvas draws (and takes presses) only while it is enabled (the component's
//   own enabled flag) and its object is active.
// - GroupOpacity is the alpha and interactivity of a widget and everything beneath it; fades tween it.
//   The effective alpha of an object is the product of the alphas of every live GroupOpacity on it and
//   its ancestors; it is interactable only when all of them are (a switched-off group counts for nothing).
// - Button::Press is the one way a click reaches a button: it invokes onClick only when the button is
//   interactable, active and enabled, under interactable groups and under an enabled canvas (if any).
// - Layout: canvas space is the canvas's reference pixels, origin at the screen's top-left corner, x to
//   the right, y down; the canvas covers the whole screen at the CanvasScaler's scale (none: 1 unit
//   = 1 pixel). A RectLayout places its object's rectangle inside its parent's (an object without one
//   takes its parent's); anchors and pivots are fractions of the parent and own rectangle from the
//   top-left (0, 0) to the bottom-right (1, 1). Local scales (x, y) scale a laid-out object and its
//   children about its pivot. Draw order: canvases by sortingOrder, then in scene order; inside one,
//   depth first, a parent before its children, children in order. Later draws are on top.
// - Hit tests: a press goes to the topmost raycast target under it (a Button, an Image or Text with
//   raycastTarget) on a shown canvas, not under a group that blocks no raycasts. The press belongs to
//   the nearest Button at or above that target, which may be none. A button not interactable (or under a
//   group that is not) still takes the press and clicks nothing. UiPointer clicks a button when the
//   pointer is released over the button that took the press, in a later frame than the press.
// - Image::SetFillAmount and the canvas scaler's match value keep to 0..1 (NaN gives 0).
// Assumes: the main thread; pictures are named by their content path (Sprite), shared and read-only.
// Data: plain fields, registered for content with their defaults.

#include "platform/core/engine.h"
#include "platform/content/material.h"
#include "platform/content/registry.h"
#include "platform/core/types.h"
#include "platform/content/wired.h"
#include "platform/input/input.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace phx {

class InputSystem;

// A picture, named by its content path ("ui/upgrade_speed.png"); the empty path is no picture.
struct Sprite {
    std::string path;
    explicit operator bool() const { return !path.empty(); }
    bool operator==(const Sprite&) const = default;
};

template <>
struct FieldKind<Sprite> : detail::TextValue<Sprite> {
    static constexpr ValueType valueType = ValueType::String;
    static Value To(const Sprite& v) { return v.path; }
    static bool From(const Value& v, Sprite& out) {
        if (auto* s = std::get_if<std::string>(&v)) {
            out.path = *s;
            return true;
        }
        if (std::holds_alternative<std::monostate>(v)) {
            out = {};
            return true;
        }
        return false;
    }
};

// A user-interface layer.
class Canvas : public Component {
public:
    int sortingOrder = 0;  // higher draws later (on top)
    // Drawn and tappable now: enabled and active in the hierarchy.
    bool IsShown() const { return isActiveAndEnabled(); }
};

class GroupOpacity : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Over the object and its ancestors.
    static float EffectiveAlpha(const GameObject& object);
    static bool EffectiveInteractable(const GameObject& object);
};

// Where a text's block of lines sits in its rectangle; each line is aligned the same way across.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    std::string text;  // '\n' breaks lines
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float fontSize = 36.0f;  // reference-resolution pixels
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;  // labels let presses through to what lies beneath
    // A rim of outlineColor around every letter, outlineWidth reference pixels wide (0: none), so text
    // reads over any picture.
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;

    void SetText(std::string value) { text = std::move(value); }
};

class Image : public Component {
public:
    Sprite sprite;
    Color color;
    bool filled = false;  // drawn cut by fillAmount from the left (a progress bar); otherwise whole
    float fillAmount = 1.0f;  // 0..1
    bool raycastTarget = true;  // takes presses; decorations switch it off
    // Rounded corners of this radius in reference pixels (0: square; half the shorter side or more: a
    // pill, or a disc when square).
    float cornerRadius = 0.0f;

    void SetFillAmount(float amount);
};

// The pictures a button shows in its states other than normal.
struct SpriteState {
    Sprite highlightedSprite;
    Sprite pressedSprite;
    Sprite selectedSprite;
    Sprite disabledSprite;
    bool operator==(const SpriteState&) const = default;
};

class Button : public Component {
public:
    bool interactable = true;
    Sprite highlightedSprite;
    Sprite pressedSprite;
    Sprite selectedSprite;
    Sprite disabledSprite;
    WiredEvent<> onClick;
    // Tints of the button's own image, multiplied in when the state has no picture of its own.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.62f, 0.62f, 0.62f, 0.55f};

    SpriteState spriteState() const { return {highlightedSprite, pressedSprite, selectedSprite, disabledSprite}; }
    void SetSpriteState(const SpriteState& s);

    // Whether a tap would reach it now (see the header's guarantees).
    bool IsInteractable() const;
    // The tint its image is drawn with now: disabledColor when it takes no clicks and has no disabled
    // picture, pressedColor while `held` (it holds the press) without a pressed picture, else white.
    Color Tint(bool held) const;
    // A tap: invokes onClick when IsInteractable(), after raising Clicked. Returns whether it did.
    bool Press();
    // Every button's click, before its own onClick (a tap's sound, whatever the button).
    static inline Event<Button&> Clicked{"Button::Clicked"};
    // Registered form of Press, for wiring.
    void Click() { Press(); }
};

// Scales a canvas laid out at referenceResolution to the screen, blending between fitting the
// width (match 0) and the height (match 1) in log space.
class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;

    void SetMatchWidthOrHeight(float match);
    // Screen pixels per reference pixel for a screen of `screenSize` pixels.
    float ScaleFactor(Vec2 screenSize) const;
};

// ---------------------------------------------------------------------------------------------
// Layout

// A rectangle in canvas space or in screen pixels (y down).
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Half-open: a point on the right or bottom edge belongs to the neighbour.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const UiRect&) const = default;
};

// Places its object's rectangle in its parent's: the anchors mark a box in the parent (fractions from
// its top-left), `size` is added to that box's size, and the pivot (a fraction of the own rectangle)
// sits at the anchors' pivot point moved by `position`. Equal anchors give a fixed-size rectangle.
class RectLayout : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f};  // canvas units from the anchors' pivot point
    Vec2 size{100.0f, 100.0f};  // canvas units added to the anchors' box

    // A fixed-size rectangle at one anchor point with the pivot on the same fraction of itself
    // ("top centre at 40 below the parent's top centre": Place({0.5, 0}, {0, 40}, {600, 120})).
    void Place(Vec2 anchor, Vec2 offset, Vec2 rectSize);
    // Stretched over the parent, inset by `inset` on every side.
    void Stretch(float inset = 0.0f);
};

namespace UiLayout {

// Screen pixels per canvas unit for a screen of `screen` pixels (1 without a CanvasScaler).
float ScaleFactor(const Canvas& canvas, Vec2 screen);
// The canvas's own size in canvas units.
Vec2 CanvasSize(const Canvas& canvas, Vec2 screen);
// The object's rectangle, its own and its ancestors' scales applied; empty outside any canvas.
UiRect CanvasRect(const GameObject& object, Vec2 screen);
UiRect ScreenRect(const GameObject& object, Vec2 screen);
// Shown canvases, bottom first (drawn first).
std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine);
// The active objects of one canvas in draw order; a nested canvas's objects belong to it, not here.
void ForEachInDrawOrder(const Canvas& canvas, const std::function<void(GameObject&)>& fn);
// The top-left corner of a block of `content` size aligned inside `rect`.
Vec2 Align(const UiRect& rect, Vec2 content, TextAlignment alignment);

// What a press at a screen point lands on.
struct Hit {
    GameObject* target = nullptr;  // the topmost raycast target; none: the press reaches the game
    Button* button = nullptr;  // the button the press belongs to, interactable or not
};
Hit HitTest(const Engine& engine, Vec2 screenPoint, Vec2 screen);

// The button named `name` (its object's name, ignoring case) that is on a shown canvas, active and
// enabled, or null. The first in draw order from the top wins.
Button* FindShownButton(const Engine& engine, std::string_view name);

}  // namespace UiLayout

// The pointer's way to buttons (frame step 1, after input). A press records the button it landed on
// and marks the press as taken by the interface, so that the joystick ignores it; the release clicks
// that button when it lands on it again. A press and release within one frame click in the next
// frame, so a click never shares a frame with the press that made it.
class UiPointer : public EngineSystem {
public:
    explicit UiPointer(Engine& engine) : engine_(engine) {}
    void BeginFrame() override;

    // The button holding the current press, or null.
    Button* pressedButton() const { return pressed_.get(); }

private:
    void Press(InputSystem& input, Vec2 at);
    void Release(InputSystem& input, Vec2 at);

    Engine& engine_;
    Ref<Button> pressed_;
    bool pressing_ = false;
    bool releaseNextFrame_ = false;
    Vec2 releaseAt_{0.0f};
};

// ---------------------------------------------------------------------------------------------
// The on-screen joystick

// Starts where a press lands on the lower two thirds of the screen, unless the interface took that
// press (UiPointer); its direction is the drag from there divided by its radius, clamped to length 1
// (screen up is +y), and 0 when released. Drawn, base and knob, while it is held (ui_draw.cpp).
class OnScreenJoystick : public Component {
public:
    float radius = InputSystem::kJoystickRadius;
    // Direction in -1..1 on both axes, length at most 1; 0 when released.
    Vec2 Direction() const;
};

}  // namespace phx
