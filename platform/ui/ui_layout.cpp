// Layout and hit tests of the interface.
//
// A laid-out object's place is a rectangle in its parent's unscaled frame plus a mapping to canvas
// space, x -> offset + scale * x, that carries the scales of the object and its ancestors (each about
// its own pivot). Walking up to the canvas and back down gives both; the canvas itself is the
// rectangle (0, 0)..(canvas size) with the identity mapping. Nothing is cached: overlays hold tens of
// objects and are laid out when drawn or pressed, so a moved or resized element needs no notice.
//
// A hit test walks the shown canvases from the top down and, inside each, the objects in draw order,
// keeping the last target that contains the point; the first canvas with a target answers.

#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>

namespace phx {

void RectLayout::Place(Vec2 anchor, Vec2 offset, Vec2 rectSize) {
    anchorMin = anchorMax = pivot = anchor;
    position = offset;
    size = rectSize;
}

void RectLayout::Stretch(float inset) {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    pivot = Vec2(0.5f);
    position = Vec2(0.0f);
    size = Vec2(-2.0f * inset);
}

namespace UiLayout {
namespace {

struct Frame {
    UiRect rect;  // in the parent's unscaled frame
    Vec2 offset{0.0f};  // to canvas space: offset + scale * x
    Vec2 scale{1.0f};
    bool inCanvas = false;
};

const Canvas* OwnCanvas(const GameObject& object) { return object.GetComponent<Canvas>(); }

Frame FrameOf(const GameObject& object, Vec2 screen) {
    if (const Canvas* canvas = OwnCanvas(object)) {
        Frame f;
        f.rect = UiRect{Vec2(0.0f), CanvasSize(*canvas, screen)};
        f.inCanvas = true;
        return f;
    }
    if (!object.parent()) return Frame{};
    Frame f = FrameOf(*object.parent(), screen);
    if (!f.inCanvas) return f;
    const RectLayout* layout = object.GetComponent<RectLayout>();
    if (!layout) return f;
    const UiRect& p = f.rect;
    const Vec2 boxMin = p.min + layout->anchorMin * p.size();
    const Vec2 boxMax = p.min + layout->anchorMax * p.size();
    const Vec2 size = (boxMax - boxMin) + layout->size;
    const Vec2 pivotPoint = boxMin + (boxMax - boxMin) * layout->pivot + layout->position;
    UiRect r{pivotPoint - size * layout->pivot, pivotPoint - size * layout->pivot + size};
    // The object's own scale, about its pivot, joins the mapping its children inherit.
    const Vec2 s(object.localScale().x, object.localScale().y);
    f.offset = f.offset + f.scale * (pivotPoint - s * pivotPoint);
    f.scale = f.scale * s;
    f.rect = r;
    return f;
}

UiRect Map(const Frame& f, float factor) {
    const Vec2 a = (f.offset + f.scale * f.rect.min) * factor;
    const Vec2 b = (f.offset + f.scale * f.rect.max) * factor;
    return UiRect{glm::min(a, b), glm::max(a, b)};
}

bool BlocksRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (Component* c : o->components())
            if (auto* g = dynamic_cast<GroupOpacity*>(c); g && g->isActiveAndEnabled() && !g->blocksRaycasts)
                return false;
    return true;
}

bool IsRaycastTarget(const GameObject& object) {
    for (Component* c : object.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (dynamic_cast<Button*>(c)) return true;
        if (auto* i = dynamic_cast<Image*>(c); i && i->raycastTarget) return true;
        if (auto* t = dynamic_cast<Text*>(c); t && t->raycastTarget) return true;
    }
    return false;
}

void Walk(const GameObject& object, const std::function<void(GameObject&)>& fn) {
    fn(const_cast<GameObject&>(object));
    for (GameObject* child : object.children())
        if (child->activeInHierarchy() && !OwnCanvas(*child)) Walk(*child, fn);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

float ScaleFactor(const Canvas& canvas, Vec2 screen) {
    const CanvasScaler* scaler = canvas.GetComponent<CanvasScaler>();
    return scaler && scaler->isActiveAndEnabled() ? scaler->ScaleFactor(screen) : 1.0f;
}

Vec2 CanvasSize(const Canvas& canvas, Vec2 screen) { return screen / ScaleFactor(canvas, screen); }

UiRect CanvasRect(const GameObject& object, Vec2 screen) {
    const Frame f = FrameOf(object, screen);
    return f.inCanvas ? Map(f, 1.0f) : UiRect{};
}

UiRect ScreenRect(const GameObject& object, Vec2 screen) {
    const Frame f = FrameOf(object, screen);
    if (!f.inCanvas) return UiRect{};
    const Canvas* canvas = object.GetComponentInParent<Canvas>(true);
    return Map(f, ScaleFactor(*canvas, screen));
}

std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine) {
    std::vector<Canvas*> shown;
    for (Canvas* c : engine.FindAll<Canvas>())
        if (c->IsShown()) shown.push_back(c);
    // Stable: equal orders keep scene order, the later one on top.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return shown;
}

void ForEachInDrawOrder(const Canvas& canvas, const std::function<void(GameObject&)>& fn) {
    if (canvas.gameObject().activeInHierarchy()) Walk(canvas.gameObject(), fn);
}

Vec2 Align(const UiRect& rect, Vec2 content, TextAlignment alignment) {
    const int i = static_cast<int>(alignment);
    const float fx = static_cast<float>(i % 3) * 0.5f;  // left, centre, right
    const float fy = static_cast<float>(i / 3) * 0.5f;  // upper, middle, lower
    return rect.min + (rect.size() - content) * Vec2(fx, fy);
}

Hit HitTest(const Engine& engine, Vec2 screenPoint, Vec2 screen) {
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* top = nullptr;
        ForEachInDrawOrder(**it, [&](GameObject& o) {
            if (IsRaycastTarget(o) && BlocksRaycasts(o) && ScreenRect(o, screen).Contains(screenPoint)) top = &o;
        });
        if (!top) continue;
        Hit hit{top, nullptr};
        // The nearest button at or above the target, within its canvas.
        for (GameObject* o = top; o; o = o->parent()) {
            if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
                hit.button = b;
                break;
            }
            if (o == &(*it)->gameObject()) break;
        }
        return hit;
    }
    return Hit{};
}

Button* FindShownButton(const Engine& engine, std::string_view name) {
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Button* found = nullptr;
        ForEachInDrawOrder(**it, [&](GameObject& o) {
            if (!SameName(o.name(), name)) return;
            if (Button* b = o.GetComponent<Button>(); b && b->isActiveAndEnabled()) found = b;
        });
        if (found) return found;
    }
    return nullptr;
}

}  // namespace UiLayout
}  // namespace phx
