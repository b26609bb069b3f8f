// The widgets as the renderer draws them: an engine service ("ui drawing") that hands the renderer
// the interface's quads through InterfaceSource (platform/render/frame.h), in screen pixels (y down).
//
// Canvases go by sortingOrder, each walked in the layout's draw order: images (whole, or cut from
// the left by their fill amount, square or with rounded corners; a button's picture for its state),
// text aligned in its rectangle with its outline, and the joystick's base and knob while it is held,
// over the in-level interface and under the panels. The list starts a new batch only where the texture changes, so a
// screen of plain shapes and text costs a few draw calls.

#include "platform/input/input.h"
#include "platform/render/frame.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace phx {

namespace {

Vec4 ToVec4(Color c) { return Vec4(c.r, c.g, c.b, c.a); }

// Canvases at the top of the hierarchy or two levels down, by sortingOrder then scene order. Looking
// no deeper keeps the walk off the crowd's thousands of objects.
void FindCanvases(const Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    auto look = [&](GameObject& o, auto& self, int depth) -> void {
        if (!o.activeInHierarchy()) return;
        if (Canvas* c = o.GetComponent<Canvas>()) out.push_back(c);
        if (depth < 2)
            for (GameObject* child : o.children()) self(*child, self, depth + 1);
    };
    for (const auto& scene : engine.scenes())
        for (GameObject* root : scene->roots()) look(*root, look, 0);
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

// A rectangle with rounded corners of radius `r` (pixels): a cross of three rectangles and four
// quarter discs, the disc mode drawing each corner from a quarter of its texture square.
void RoundedQuad(InterfaceList& out, float x0, float y0, float x1, float y1, float r, Vec4 c) {
    r = std::min({r, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    if (r <= 0.5f) {
        out.Quad(x0, y0, x1, y1, 0, 0, 1, 1, c, 0.0f);
        return;
    }
    if (x1 - x0 > 2.0f * r) out.Quad(x0 + r, y0, x1 - r, y1, 0, 0, 1, 1, c, 0.0f);
    if (y1 - y0 > 2.0f * r) {
        out.Quad(x0, y0 + r, x0 + r, y1 - r, 0, 0, 1, 1, c, 0.0f);
        out.Quad(x1 - r, y0 + r, x1, y1 - r, 0, 0, 1, 1, c, 0.0f);
    }
    out.Quad(x0, y0, x0 + r, y0 + r, 0.0f, 0.0f, 0.5f, 0.5f, c, 2.0f);
    out.Quad(x1 - r, y0, x1, y0 + r, 0.5f, 0.0f, 1.0f, 0.5f, c, 2.0f);
    out.Quad(x0, y1 - r, x0 + r, y1, 0.0f, 0.5f, 0.5f, 1.0f, c, 2.0f);
    out.Quad(x1 - r, y1 - r, x1, y1, 0.5f, 0.5f, 1.0f, 1.0f, c, 2.0f);
}

// A text's lines as one block aligned in its rectangle, each line aligned the same way across it;
// with an outline, each line's letters are first drawn in the outline's colour at eight offsets.
void TextQuads(InterfaceList& out, const Text& text, const UiRect& rect, float pixels, Vec4 color, float outline,
               Vec4 outlineColor) {
    if (text.text.empty() || color.a <= 0.0f || pixels <= 0.0f) return;
    const render::Font& font = out.font();
    out.Use(QuadTexture::Atlas());
    const float k = pixels / font.lineHeight();
    render::SplitLines(text.text, out.lines);
    const auto& lines = out.lines;
    float blockWidth = 0.0f;
    for (std::string_view line : lines) blockWidth = std::max(blockWidth, font.Measure(line) * k);
    const float lineHeight = font.lineHeight() * k;
    const Vec2 corner =
        UiLayout::Align(rect, Vec2(blockWidth, lineHeight * static_cast<float>(lines.size())), text.alignment);
    const float across = static_cast<float>(static_cast<int>(text.alignment) % 3) * 0.5f;  // 0 left, 1 right
    float top = corner.y;
    for (std::string_view line : lines) {
        out.glyphs.clear();
        const float width = font.Layout(line, out.glyphs) * k;
        const float left = corner.x + (blockWidth - width) * across;
        const float baseline = top + font.ascent() * k;
        if (outline > 0.0f && outlineColor.a > 0.0f) {
            static constexpr float kRing[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                                  {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
            for (const auto& d : kRing) {
                const float dx = d[0] * outline, dy = d[1] * outline;
                for (const render::GlyphQuad& q : out.glyphs)
                    out.Quad(left + q.x0 * k + dx, baseline + q.y0 * k + dy, left + q.x1 * k + dx,
                             baseline + q.y1 * k + dy, q.u0, q.v0, q.u1, q.v1, outlineColor, 1.0f);
            }
        }
        for (const render::GlyphQuad& q : out.glyphs)
            out.Quad(left + q.x0 * k, baseline + q.y0 * k, left + q.x1 * k, baseline + q.y1 * k, q.u0, q.v0, q.u1, q.v1,
                     color, 1.0f);
        top += lineHeight;
    }
}

class InterfaceDrawing final : public EngineSystem, public InterfaceSource {
public:
    explicit InterfaceDrawing(Engine& engine) : engine_(engine) {}

    void GatherInterface(InterfaceList& out, Vec2 screen) override {
        FindCanvases(engine_, canvases_);
        const InputSystem* input = engine_.system<InputSystem>();
        const UiPointer* pointer = engine_.system<UiPointer>();
        bool joystickDrawn = false;
        for (Canvas* canvas : canvases_) {
            // Over the in-level interface, under panels and the loading fade.
            if (!joystickDrawn && canvas->sortingOrder > 0) {
                Joystick(out, screen, input);
                joystickDrawn = true;
            }
            if (!canvas->IsShown()) continue;
            const float scale = UiLayout::ScaleFactor(*canvas, screen);
            UiLayout::ForEachInDrawOrder(*canvas,
                                         [&](GameObject& o) { Widget(out, o, screen, scale, input, pointer); });
        }
        if (!joystickDrawn) Joystick(out, screen, input);
    }

private:
    static void Widget(InterfaceList& out, GameObject& o, Vec2 screen, float scale, const InputSystem* input,
                       const UiPointer* pointer) {
        const float alpha = GroupOpacity::EffectiveAlpha(o);
        if (alpha <= 0.0f) return;
        const Image* image = o.GetComponent<Image>();
        const Text* text = o.GetComponent<Text>();
        if ((!image || !image->isActiveAndEnabled()) && (!text || !text->isActiveAndEnabled())) return;
        const UiRect rect = UiLayout::ScreenRect(o, screen);
        if (image && image->isActiveAndEnabled()) {
            Sprite sprite = image->sprite;
            Color tint;
            if (const Button* b = o.GetComponent<Button>()) {
                const bool held = pointer && pointer->pressedButton() == b && input && input->pointerHeld();
                if (!b->IsInteractable() && b->disabledSprite)
                    sprite = b->disabledSprite;
                else if (held && b->pressedSprite)
                    sprite = b->pressedSprite;
                tint = b->Tint(held);
            }
            out.Use(sprite ? out.Picture(sprite.path) : QuadTexture::White());
            const float fill = image->filled ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
            Vec4 c = ToVec4(image->color) * ToVec4(tint);
            c.a *= alpha;
            if (fill > 0.0f && c.a > 0.0f) {
                if (image->cornerRadius > 0.0f && !sprite)
                    RoundedQuad(out, rect.min.x, rect.min.y, rect.min.x + rect.size().x * fill, rect.max.y,
                                image->cornerRadius * scale, c);
                else
                    out.Quad(rect.min.x, rect.min.y, rect.min.x + rect.size().x * fill, rect.max.y, 0, 0, fill, 1, c,
                             0.0f);
            }
        }
        if (text && text->isActiveAndEnabled()) {
            Vec4 c = ToVec4(text->color);
            c.a *= alpha;
            Vec4 rim = ToVec4(text->outlineColor);
            rim.a *= alpha;
            TextQuads(out, *text, rect, text->fontSize * scale, c, text->outlineWidth * scale, rim);
        }
    }

    // The joystick's base and knob while a press that the interface did not take is held.
    void Joystick(InterfaceList& out, Vec2 screen, const InputSystem* input) const {
        if (!input || !input->pointerHeld() || input->pressTakenByUi()) return;
        const OnScreenJoystick* stick = engine_.FindFirst<OnScreenJoystick>();
        if (!stick) return;
        const Vec2 in = input->screenSize();
        if (in.x <= 0.0f || in.y <= 0.0f) return;
        const Vec2 from = input->pointerPressPosition();
        if (from.y < in.y / 3.0f) return;
        const Vec2 toScreen = screen / in;
        const Vec2 dir = stick->Direction();
        const Vec2 base = from * toScreen;
        // Round on any screen: the reference screen the finger is measured on may have another shape.
        const float r = stick->radius * std::min(toScreen.x, toScreen.y);
        const Vec2 knob = base + Vec2(dir.x, -dir.y) * r;
        out.Use(QuadTexture::White());
        out.Quad(base.x - r, base.y - r, base.x + r, base.y + r, 0, 0, 1, 1, Vec4(0.1f, 0.12f, 0.2f, 0.35f), 2.0f);
        const float kr = r * 0.45f;
        out.Quad(knob.x - kr, knob.y - kr, knob.x + kr, knob.y + kr, 0, 0, 1, 1, Vec4(1.0f, 1.0f, 1.0f, 0.85f), 2.0f);
    }

    Engine& engine_;
    std::vector<Canvas*> canvases_;
};

const bool kRegistered = [] {
    RegisterEngineSystem("ui drawing", 950, [](Engine& e) { return std::make_unique<InterfaceDrawing>(e); });
    return true;
}();

}  // namespace

}  // namespace phx
