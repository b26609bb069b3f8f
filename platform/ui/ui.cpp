/*
 * Answers questions about widgets from the live scene: opacity, interactivity, canvas scale and
 * stick direction are worked out afresh on each call, by walking up the parents or reading the
 * input system, and nothing is cached. A button's tint and its click both rest on the same
 * interactability test, so look and behaviour agree. Fades write a group's own alpha, which the
 * walk up the parents then multiplies in. The registrations at the end tie member fields to the
 * names content uses for them.
 */
#include "platform/ui/ui.h"

#include "platform/animation/tween.h"

#include <algorithm>
#include <cmath>

namespace phx {
namespace {
// The negated comparison matters: NaN fails every comparison, so it lands in the first branch,
// where a plain v < 0 test would let it through.
float Clamp01(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}
}  // namespace

// Multiplies from the object up to the root, so a group at 0.5 beneath another at 0.5 gives 0.25;
// with no live group the result is 1.
float GroupOpacity::EffectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    for (const GameObject* o = &object; o; o = o->parent())
        for (Component* c : o->components())
            if (auto* g = dynamic_cast<GroupOpacity*>(c); g && g->isActiveAndEnabled()) alpha *= g->alpha;
    return alpha;
}

// One blocking group anywhere up the chain decides the answer. Alpha plays no part: a group faded
// to 0 still counts as interactable until its flag is cleared.
bool GroupOpacity::EffectiveInteractable(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (Component* c : o->components())
            if (auto* g = dynamic_cast<GroupOpacity*>(c); g && g->isActiveAndEnabled() && !g->interactable)
                return false;
    return true;
}

namespace {
// A widget's group alpha, for fades.
class OpacityTarget final : public TweenTargetOf<OpacityTarget> {
public:
    explicit OpacityTarget(GroupOpacity& group) : group_(group) {}
    bool Alive() const override { return static_cast<bool>(group_); }
    SlotId owner() const override { return group_.id(); }
    bool ownerIsComponent() const override { return true; }
    // The tween works on a Vec3, so the single alpha is spread over all three components and Write
    // takes back only x. A group that is gone reads as 1.
    Vec3 Read() const override {
        const GroupOpacity* g = group_.get();
        return Vec3(g ? g->alpha : 1.0f);
    }
    void Write(Vec3 value) override {
        if (GroupOpacity* g = group_.get()) g->alpha = value.x;
    }

private:
    // A Ref, not a plain reference, because the group may be destroyed while its fade is still
    // running; Read and Write check it on each use.
    Ref<GroupOpacity> group_;
};
}  // namespace

Tween Tweens::Fade(GroupOpacity& group, float to, float duration) {
    return Tweens::To(group.engine(), OpacityTarget(group), Vec3(to), duration);
}

void Image::SetFillAmount(float amount) { fillAmount = Clamp01(amount); }

// Replaces all four pictures, so an empty one in `s` clears the old picture, and Tint then falls
// back to a colour for the pressed or disabled state.
void Button::SetSpriteState(const SpriteState& s) {
    highlightedSprite = s.highlightedSprite;
    pressedSprite = s.pressedSprite;
    selectedSprite = s.selectedSprite;
    disabledSprite = s.disabledSprite;
}

bool Button::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    if (!GroupOpacity::EffectiveInteractable(gameObject())) return false;
    const Canvas* canvas = GetComponentInParent<Canvas>(true);
    // A button with no canvas above it passes, so only a canvas that is found and not shown
    // refuses the click.
    return !canvas || canvas->IsShown();
}

Color Button::Tint(bool held) const {
    // Tested before `held`, so a button disabled in the middle of a press shows its disabled look,
    // not the pressed one.
    if (!IsInteractable()) return disabledSprite ? Color{} : disabledColor;
    if (held && !pressedSprite) return pressedColor;
    return Color{};
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    // Interactability is not tested again after this, so onClick still runs when a Clicked
    // subscriber disables the button.
    if (Clicked.HasSubscribers()) Clicked.Raise(*this);
    onClick.Invoke();
    return true;
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { matchWidthOrHeight = Clamp01(match); }

float CanvasScaler::ScaleFactor(Vec2 screenSize) const {
    // Keeps zero and negative sizes away from the division and the logarithm below.
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // Clamped again because the field is public and can be set without the setter.
    const float m = Clamp01(matchWidthOrHeight);
    // Blending logarithms gives a weighted geometric mean: a 2160x1920 screen on a 1080x1920
    // reference has logs 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

// The region test looks at where the press began, so a drag may wander into the upper third and
// keep steering.
Vec2 OnScreenJoystick::Direction() const {
    const InputSystem* s = engine().system<InputSystem>();
    if (!s || !s->pointerHeld() || s->pressTakenByUi() || radius <= 0.0f) return Vec2(0.0f);
    // Only a press on the lower two thirds of the screen grabs the stick.
    if (s->pointerPressPosition().y < s->screenSize().y / 3.0f) return Vec2(0.0f);
    const Vec2 drag = s->pointerPosition() - s->pointerPressPosition();
    // Screen y grows downwards, hence the minus. With radius 100, a drag of (30, -40) gives (0.3,
    // 0.4), while (300, -400) gives (3, 4), which is cut to (0.6, 0.8).
    Vec2 d(drag.x / radius, -drag.y / radius);
    const float len = glm::length(d);
    // Dividing only above length 1 keeps short drags proportional and never divides by a zero
    // length.
    if (len > 1.0f) d /= len;
    return d;
}

PHX_REGISTER_COMPONENT(OnScreenJoystick, [](auto& t) { t.Field("radius", &OnScreenJoystick::radius); });

PHX_REGISTER_ENUM(TextAlignment,
                  {{"UpperLeft", TextAlignment::UpperLeft},
                   {"UpperCenter", TextAlignment::UpperCenter},
                   {"UpperRight", TextAlignment::UpperRight},
                   {"MiddleLeft", TextAlignment::MiddleLeft},
                   {"MiddleCenter", TextAlignment::MiddleCenter},
                   {"MiddleRight", TextAlignment::MiddleRight},
                   {"LowerLeft", TextAlignment::LowerLeft},
                   {"LowerCenter", TextAlignment::LowerCenter},
                   {"LowerRight", TextAlignment::LowerRight}});
PHX_REGISTER_COMPONENT_NAMED(Canvas, "Canvas", [](auto& t) { t.Field("sortingOrder", &Canvas::sortingOrder); });
PHX_REGISTER_COMPONENT_NAMED(GroupOpacity, "GroupOpacity", [](auto& t) {
    t.Field("alpha", &GroupOpacity::alpha);
    t.Field("interactable", &GroupOpacity::interactable);
    t.Field("blocksRaycasts", &GroupOpacity::blocksRaycasts);
});
PHX_REGISTER_COMPONENT_NAMED(Text, "Text", [](auto& t) {
    t.Field("text", &Text::text);
    t.Field("color", &Text::color);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("raycastTarget", &Text::raycastTarget);
    t.Field("outlineColor", &Text::outlineColor);
    t.Field("outlineWidth", &Text::outlineWidth);
});
PHX_REGISTER_COMPONENT_NAMED(Image, "Image", [](auto& t) {
    t.Field("sprite", &Image::sprite);
    t.Field("color", &Image::color);
    t.Field("filled", &Image::filled);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("raycastTarget", &Image::raycastTarget);
    t.Field("cornerRadius", &Image::cornerRadius);
});
PHX_REGISTER_COMPONENT_NAMED(RectLayout, "RectLayout", [](auto& t) {
    t.Field("anchorMin", &RectLayout::anchorMin);
    t.Field("anchorMax", &RectLayout::anchorMax);
    t.Field("pivot", &RectLayout::pivot);
    t.Field("position", &RectLayout::position);
    t.Field("size", &RectLayout::size);
});
PHX_REGISTER_COMPONENT_NAMED(Button, "Button", [](auto& t) {
    t.Field("interactable", &Button::interactable);
    t.Field("highlightedSprite", &Button::highlightedSprite);
    t.Field("pressedSprite", &Button::pressedSprite);
    t.Field("selectedSprite", &Button::selectedSprite);
    t.Field("disabledSprite", &Button::disabledSprite);
    t.Field("onClick", &Button::onClick);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
    t.Operation("Click", &Button::Click);
});
// Both entries point at the members themselves, so a match value set this way bypasses
// SetMatchWidthOrHeight and relies on the clamp in ScaleFactor.
PHX_REGISTER_COMPONENT_NAMED(CanvasScaler, "CanvasScaler", [](auto& t) {
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
});

}  // namespace phx
