#pragma once
// User-interface widgets: their state and logic, without drawing. The renderer reads them.
//
// Guarantees:
// - Widgets are components on scene objects; a widget's screen layer is the nearest Canvas among its
//   object and ancestors. A Canvas draws (and takes taps) only while it is enabled (the component's
//   own enabled flag) and its object is active.
// - GroupOpacity is the alpha and interactivity of a widget and everything beneath it; fades tween it.
//   The effective alpha of an object is the product of the alphas of every live GroupOpacity on it and
//   its ancestors; it is interactable only when all of them are (a switched-off group counts for nothing).
// - Button::Press is the one way a click reaches a button: it invokes onClick only when the button is
//   interactable, active and enabled, under interactable groups and under an enabled canvas (if any).
//   Input code calls Press; content wires onClick to operations.
// - Image::SetFillAmount and the canvas scaler's match value keep to 0..1 (NaN gives 0).
// Assumes: the main thread; pictures are named by their content path (Sprite), shared and read-only.
// Data: plain fields, registered for content with their defaults.

#include "platform/engine.h"
#include "platform/material.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "platform/wired.h"

#include <string>

namespace phx {

// A picture, named by its content path ("ui/upgrade_speed.png"); the empty path is no picture.
struct Sprite {
    std::string path;
    explicit operator bool() const { return !path.empty(); }
    bool operator==(const Sprite&) const = default;
};

template <>
struct ValueCodec<Sprite> {
    static constexpr ValueType type = ValueType::String;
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

class Text : public Component {
public:
    std::string text;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float fontSize = 36.0f;  // reference-resolution pixels

    void SetText(std::string value) { text = std::move(value); }
};

class Image : public Component {
public:
    Sprite sprite;
    Color color;
    bool filled = false;  // drawn cut by fillAmount (a progress bar); otherwise whole
    float fillAmount = 1.0f;  // 0..1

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

    SpriteState spriteState() const { return {highlightedSprite, pressedSprite, selectedSprite, disabledSprite}; }
    void SetSpriteState(const SpriteState& s);

    // Whether a tap would reach it now (see the header's guarantees).
    bool IsInteractable() const;
    // A tap: invokes onClick when IsInteractable(). Returns whether it did.
    bool Press();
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

// A text drawn in the world (gate labels), facing along its object's forward axis.
class TextLabel3D : public Component {
public:
    std::string text;
    Color color;
    float fontSize = 4.0f;  // world units per line

    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace phx
