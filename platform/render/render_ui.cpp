// The user interface, drawn over the world in screen pixels (y down): canvases by sortingOrder, each
// walked in the layout's draw order (platform/ui/ui.h); images (whole, or cut from the left by their fill
// amount; a button's picture for its state), text aligned in its rectangle, the joystick's base and knob
// while it is held, and the development overlay over everything. Quads are batched and a batch is drawn
// when the texture changes, so a screen of plain shapes and text costs a few draw calls.

#include "platform/input/input.h"
#include "platform/render/render_gl.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>

namespace phx {

using namespace render_gl;

namespace {

// Canvases at the top of the hierarchy or two levels down, by sortingOrder then scene order. Looking
// no deeper keeps the walk off the crowd's thousands of objects.
void FindCanvases(const Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    // The lambda takes itself as `self` because it cannot name itself while being defined. An
    // inactive object ends the walk for its whole subtree; an object at depth 2 is still looked
    // at, its children are not.
    auto look = [&](GameObject& o, auto& self, int depth) -> void {
        if (!o.activeInHierarchy()) return;
        if (Canvas* c = o.GetComponent<Canvas>()) out.push_back(c);
        if (depth < 2)
            for (GameObject* child : o.children()) self(*child, self, depth + 1);
    };
    for (const auto& scene : engine.scenes())
        for (GameObject* root : scene->roots()) look(*root, look, 0);
    // Stable, so canvases with equal sortingOrder keep the scene order in which they were found
    // and do not swap places between frames.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

}  // namespace

// Gathers quads in the renderer's shared list for as long as they use one texture. The flush
// callback has to leave that list empty, or the next batch would draw the same quads again.
class UiBatch {
public:
    UiBatch(Renderer::Gl& g, std::function<void(unsigned)> flush) : g_(g), flush_(std::move(flush)) {}
    // Call before the quads that need this texture. Waiting quads are flushed under the old
    // texture before the new one is stored; naming the current texture again costs nothing.
    void Use(unsigned texture) {
        if (texture != texture_ && !g_.quads.empty()) flush_(texture_);
        texture_ = texture;
    }
    // Two triangles, a-b-d and a-d-e, share the diagonal from the top left to the bottom right
    // corner. The mode goes unchanged to each vertex; callers here pass 0 for images and plain
    // boxes, 1 for glyphs and 2 for the joystick.
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Vec4 c, float mode) {
        const QuadVertex a{x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a, mode};
        const QuadVertex b{x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a, mode};
        const QuadVertex d{x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a, mode};
        const QuadVertex e{x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a, mode};
        g_.quads.insert(g_.quads.end(), {a, b, d, a, d, e});
    }
    // No texture change follows the last batch, so without this call its quads would stay undrawn.
    void Finish() {
        if (!g_.quads.empty()) flush_(texture_);
    }

private:
    Renderer::Gl& g_;
    std::function<void(unsigned)> flush_;
    unsigned texture_ = 0;
};

namespace {

// A text's lines as one block aligned in its rectangle, each line aligned the same way across it.
void TextQuads(Renderer::Gl& g, UiBatch& batch, const Text& text, const UiRect& rect, float pixels, Vec4 color) {
    if (text.text.empty() || color.a <= 0.0f || pixels <= 0.0f) return;
    batch.Use(g.atlas);
    // Scales the font's own units so that one line is `pixels` high: with a line height of 40 and
    // 20 pixels wanted, k is 0.5.
    const float k = pixels / g.font.lineHeight();
    render::SplitLines(text.text, g.lines);
    const auto& lines = g.lines;
    float blockWidth = 0.0f;
    for (std::string_view line : lines) blockWidth = std::max(blockWidth, g.font.Measure(line) * k);
    const float lineHeight = g.font.lineHeight() * k;
    const Vec2 corner =
        UiLayout::Align(rect, Vec2(blockWidth, lineHeight * static_cast<float>(lines.size())), text.alignment);
    // Relies on the alignment values running left, centre, right within each row of three: value 5
    // gives 5 % 3 = 2, so 1.0, the right edge.
    const float across = static_cast<float>(static_cast<int>(text.alignment) % 3) * 0.5f;  // 0 left, 1 right
    float top = corner.y;
    for (std::string_view line : lines) {
        g.glyphs.clear();
        const float width = g.font.Layout(line, g.glyphs) * k;
        // The line's share of the spare width: a 120 pixel line in a 200 pixel block starts 40
        // pixels in when centred, 80 when aligned right.
        const float left = corner.x + (blockWidth - width) * across;
        const float baseline = top + g.font.ascent() * k;
        for (const render::GlyphQuad& q : g.glyphs)
            batch.Quad(left + q.x0 * k, baseline + q.y0 * k, left + q.x1 * k, baseline + q.y1 * k, q.u0, q.v0, q.u1,
                       q.v1, color, 1.0f);
        top += lineHeight;
    }
}

}  // namespace

void Renderer::DrawInterface(int& calls) {
    Gl& g = *gl_;
    const Vec2 screen(static_cast<float>(g.outWidth), static_cast<float>(g.outHeight));
    FindCanvases(engine_, g.canvases);

    // Canvases overlap by drawing order alone, so depth is neither tested nor written.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage builds up: 0.5 over an opaque pixel
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.quadProgram);
    // Bottom and top are swapped against the usual GL order, which puts y = 0 at the top edge.
    const Mat4 ortho = glm::ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(g.uTransform, 1, GL_FALSE, &ortho[0][0]);
    UiBatch batch(g, [this, &calls](unsigned tex) { DrawQuads(tex, calls); });

    const InputSystem* input = engine_.system<InputSystem>();
    const UiPointer* pointer = engine_.system<UiPointer>();
    // The joystick's base and knob while a press that the interface did not take is held.
    auto drawJoystick = [&] {
        if (!input || !input->pointerHeld() || input->pressTakenByUi()) return;
        const OnScreenJoystick* stick = engine_.FindFirst<OnScreenJoystick>();
        if (!stick) return;
        const Vec2 in = input->screenSize();
        if (in.x <= 0.0f || in.y <= 0.0f) return;
        const Vec2 from = input->pointerPressPosition();
        // A press that began in the top third of the screen shows no joystick; at an input height
        // of 1920 that is y below 640.
        if (from.y < in.y / 3.0f) return;
        // Input units to drawn pixels: an input width of 1080 on a 540 pixel target gives 0.5.
        const Vec2 toScreen = screen / in;
        const Vec2 dir = stick->Direction();
        const Vec2 base = from * toScreen;
        // Scaled by the width's factor alone, which keeps the base round even when the two factors
        // differ.
        const float r = stick->radius * toScreen.x;
        // The stick's y points up and the screen's points down, hence the minus.
        const Vec2 knob = base + Vec2(dir.x, -dir.y) * r;
        batch.Use(g.white);
        batch.Quad(base.x - r, base.y - r, base.x + r, base.y + r, 0, 0, 1, 1, Vec4(0.1f, 0.12f, 0.2f, 0.35f), 2.0f);
        const float kr = r * 0.45f;
        batch.Quad(knob.x - kr, knob.y - kr, knob.x + kr, knob.y + kr, 0, 0, 1, 1, Vec4(1.0f, 1.0f, 1.0f, 0.85f), 2.0f);
    };

    // The canvases are sorted, so the joystick goes in just before the first one with a positive
    // order, even if that canvas turns out to be hidden.
    bool joystickDrawn = false;
    for (Canvas* canvas : g.canvases) {
        // Over the in-level interface, under panels and the loading fade.
        if (!joystickDrawn && canvas->sortingOrder > 0) {
            drawJoystick();
            joystickDrawn = true;
        }
        if (!canvas->IsShown()) continue;
        const float scale = UiLayout::ScaleFactor(*canvas, screen);
        UiLayout::ForEachInDrawOrder(*canvas, [&](GameObject& o) {
            const float alpha = GroupOpacity::EffectiveAlpha(o);
            if (alpha <= 0.0f) return;
            const Image* image = o.GetComponent<Image>();
            const Text* text = o.GetComponent<Text>();
            // Objects with nothing to show leave here, before the cost of working out their
            // rectangle.
            if ((!image || !image->isActiveAndEnabled()) && (!text || !text->isActiveAndEnabled())) return;
            const UiRect rect = UiLayout::ScreenRect(o, screen);
            if (image && image->isActiveAndEnabled()) {
                Sprite sprite = image->sprite;
                Color tint;
                if (const Button* b = o.GetComponent<Button>()) {
                    // The button counts as held only while it is the one pressed and the pointer
                    // is still down.
                    const bool held = pointer && pointer->pressedButton() == b && input && input->pointerHeld();
                    // For a button that cannot be used, the disabled picture wins over the pressed
                    // one.
                    if (!b->IsInteractable() && b->disabledSprite)
                        sprite = b->disabledSprite;
                    else if (held && b->pressedSprite)
                        sprite = b->pressedSprite;
                    tint = b->Tint(held);
                }
                const unsigned tex = sprite ? g.Sprite(sprite.path) : 0;
                // Without a sprite, or when its texture is 0, the white texture makes a plain
                // rectangle in the image's colour.
                batch.Use(tex ? tex : g.white);
                // The same fraction cuts the width and the texture's u, so the picture is cropped,
                // not squeezed: 0.25 of a 200 pixel image draws 50 pixels showing its left
                // quarter.
                const float fill = image->filled ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
                Vec4 c = ToVec4(image->color) * ToVec4(tint);
                c.a *= alpha;
                if (fill > 0.0f && c.a > 0.0f)
                    batch.Quad(rect.min.x, rect.min.y, rect.min.x + rect.size().x * fill, rect.max.y, 0, 0, fill, 1, c,
                               0.0f);
            }
            // After the image of the same object, so a label lies on top of its background.
            if (text && text->isActiveAndEnabled()) {
                Vec4 c = ToVec4(text->color);
                c.a *= alpha;
                TextQuads(g, batch, *text, rect, text->fontSize * scale, c);
            }
        });
    }
    // No canvas had a positive order, so the joystick goes over all of them.
    if (!joystickDrawn) drawJoystick();
    batch.Finish();
    glDisable(GL_BLEND);
}

void Renderer::DrawOverlay(int& calls) {
    Gl& g = *gl_;
    if (overlay_.empty()) return;
    // One 48th of the height but at least 14 pixels: 960 gives 20, while 480 would give 10 and is
    // raised to 14.
    const float px = std::max(14.0f, static_cast<float>(g.outHeight) / 48.0f);
    const float k = px / g.font.lineHeight();
    float width = 0.0f;
    // The widest line is needed first, because the box behind the text is drawn before it.
    for (const std::string& line : overlay_) width = std::max(width, g.font.Measure(line) * k);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.quadProgram);
    const Mat4 ortho =
        glm::ortho(0.0f, static_cast<float>(g.outWidth), static_cast<float>(g.outHeight), 0.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(g.uTransform, 1, GL_FALSE, &ortho[0][0]);
    UiBatch batch(g, [this, &calls](unsigned tex) { DrawQuads(tex, calls); });
    batch.Use(g.white);
    const float pad = px * 0.4f;
    // Three lines at 20 pixels with a pad of 8 make a box 3 * 20 + 16 = 76 pixels high.
    batch.Quad(0, 0, width + 2 * pad, px * static_cast<float>(overlay_.size()) + 2 * pad, 0, 0, 1, 1,
               Vec4(0.0f, 0.0f, 0.0f, 0.55f), 0.0f);
    batch.Use(g.atlas);
    float top = pad;
    for (const std::string& line : overlay_) {
        // The glyph list is shared scratch space; emptied for each line, it holds no glyphs of the
        // line before.
        g.glyphs.clear();
        g.font.Layout(line, g.glyphs);
        const float baseline = top + g.font.ascent() * k;
        for (const render::GlyphQuad& q : g.glyphs)
            batch.Quad(pad + q.x0 * k, baseline + q.y0 * k, pad + q.x1 * k, baseline + q.y1 * k, q.u0, q.v0, q.u1, q.v1,
                       Vec4(0.7f, 1.0f, 0.7f, 1.0f), 1.0f);
        top += px;
    }
    batch.Finish();
    glDisable(GL_BLEND);
}

}  // namespace phx
