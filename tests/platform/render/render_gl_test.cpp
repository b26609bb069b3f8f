// Frames drawn offscreen and checked as a player would look at them, without golden images: where
// the crowd projects, whether a label shows text, whether a faded panel is gone, and what the crowd
// costs in draw calls. Runs under xvfb-run (ctest's gl_tests).

#include "platform/content/storage.h"
#include "platform/core/log.h"
#include "platform/animation/particles.h"
#include "platform/render/render.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/ui.h"
#include "platform/render/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace phx;

namespace {

// Renders small scenes through a real GL context into an offscreen 270 x 480 picture, then judges
// the pixels by colour at projected places, along with draw statistics and saved PNG files. One
// hidden window is opened for the suite and shared by its tests, while each test has its own
// engine and a renderer initialised in SetUp. Draw renders a frame and refills the pixel buffer
// that At and CountNear read, so a pixel check sees the latest Draw and not later scene changes.
// The pipeline configuration and the storage hook are set through static calls and are put back by
// the tests that change them.
constexpr int kW = 270, kH = 480;

struct Pixel {
    int r, g, b;
};

class RenderFrame : public ::testing::Test {
protected:
    // Runs once before the first test. The window is tiny and hidden because it only has to exist
    // for GL; the pictures have their own size, set in SetUp.
    static void SetUpTestSuite() {
        std::string error;
        WindowOptions o;
        o.hidden = true;
        o.width = 32;
        o.height = 32;
        // Ownership leaves the smart pointer here, and TearDownTestSuite deletes the window after
        // the last test.
        window_ = Window::Open(o, error).release();
        ASSERT_NE(window_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        // Without a window the graphics setup below cannot work, so each test stops here and does
        // not go on to fail in a less obvious place.
        ASSERT_NE(window_, nullptr);
        renderer = Renderer::Of(engine);
        ASSERT_NE(renderer, nullptr);
        std::string error;
        ASSERT_TRUE(renderer->InitGraphics(error)) << error;
        renderer->SetOffscreenOutput(kW, kH);
    }

    // The two points must differ, since their difference is the viewing direction. The mid-grey
    // background matches none of the colour tests used in this suite (blue, white, red, green), so
    // empty areas count as zero.
    Camera& MakeCamera(Vec3 at, Vec3 lookAt) {
        GameObject& o = engine.CreateObject("Camera");
        o.SetPose(at, LookRotation(lookAt - at));
        Camera& c = o.AddComponent<Camera>();
        c.backgroundColor = Color{0.5f, 0.5f, 0.5f, 1.0f};
        c.fogEnd = 0.0f;  // no fog: colours stay as drawn
        return c;
    }
    MeshRenderer& Figure(Vec3 at, const MaterialAsset& material) {
        GameObject& o = engine.CreateObject("Figure");
        o.SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = PrimitiveMesh::Figure;
        r.sharedMaterial = material;
        return r;
    }
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
    // carries on.
    void Draw() {
        renderer->DrawFrame();
        ASSERT_TRUE(renderer->ReadPixels(pixels, width, height));
        ASSERT_EQ(width, kW);
        ASSERT_EQ(height, kH);
    }
    // Four bytes per pixel, of which alpha is dropped. Row 0 is the top, matching the downward y
    // of WorldToScreen. There is no range check, so x and y must lie inside the picture; CountNear
    // clamps before it calls.
    Pixel At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Compares channels with each other rather than with fixed levels, so shading may darken the
    // material. Unshaded it is about (26, 77, 255), which passes; grey has equal channels and
    // fails.
    static bool Blue(Pixel p) { return p.b > p.r + 60 && p.b > p.g + 30; }
    // Pixels in a box around (cx, cy) that pass `test`.
    template <class F>
    int CountNear(Vec2 c, int half, F test) const {
        int n = 0;
        // The upper bounds are exclusive: half = 3 covers 6 x 6 = 36 pixels. Clamping shrinks a
        // box that crosses the edge, and one wholly outside yields 0 without reading any pixel.
        for (int y = std::max(0, int(c.y) - half); y < std::min(height, int(c.y) + half); ++y)
            for (int x = std::max(0, int(c.x) - half); x < std::min(width, int(c.x) + half); ++x)
                if (test(At(x, y))) ++n;
        return n;
    }

    Engine engine;
    Renderer* renderer = nullptr;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    static Window* window_;
};
Window* RenderFrame::window_ = nullptr;

// Created on the first call and kept for the rest of the process, so every figure that uses it
// shares one material.
const MaterialAsset& BlueMaterial() {
    static const MaterialAsset m = Materials::Solid("test blue", Color{0.1f, 0.3f, 1.0f, 1.0f});
    return m;
}

TEST_F(RenderFrame, TheCrowdsBluePixelsLieWhereItsSoldiersProject) {
    Camera& camera = MakeCamera(Vec3(0.0f, 8.0f, -12.0f), Vec3(0.0f, 0.0f, 4.0f));
    // A small crowd to the right of the track only.
    std::vector<Vec3> spots;
    // Nine spots, with x at 2.0, 2.9 and 3.8 and z at 2.0, 3.5 and 5.0. Every x is positive, so
    // the mirrored places checked at the end are free of soldiers.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) spots.push_back(Vec3(2.0f + 0.9f * i, 0.0f, 2.0f + 1.5f * j));
    for (const Vec3& s : spots) Figure(s, BlueMaterial());
    Draw();
    const Vec2 size(kW, kH);
    for (const Vec3& s : spots) {
        Vec2 p;
        // The spot is at the feet; 0.9 higher is about the middle of a figure roughly 1.8 tall, so
        // the small box lands on the body.
        ASSERT_TRUE(camera.WorldToScreen(s + Vec3(0.0f, 0.9f, 0.0f), size, p));
        EXPECT_GT(CountNear(p, 3, Blue), 0) << "no blue at the soldier projected to " << p.x << ", " << p.y;
    }
    // The mirror image of the crowd, on the left, is empty: blue is only where soldiers are.
    for (const Vec3& s : spots) {
        Vec2 p;
        ASSERT_TRUE(camera.WorldToScreen(Vec3(-s.x, 0.9f, s.z), size, p));
        EXPECT_EQ(CountNear(p, 3, Blue), 0) << "blue where no soldier stands, at " << p.x << ", " << p.y;
    }
}

TEST_F(RenderFrame, AGateLabelRegionHoldsTextColouredPixels) {
    Camera& camera = MakeCamera(Vec3(0.0f, 2.0f, -8.0f), Vec3(0.0f, 2.0f, 0.0f));
    GameObject& panel = engine.CreateObject("Panel");
    // Seen from z = -8, the panel centred at z = 0.2 lies behind the label at 0 and gives the text
    // a dark ground that the white test rejects.
    panel.SetPosition(Vec3(0.0f, 2.0f, 0.2f));
    auto& plane = panel.AddComponent<MeshRenderer>();
    plane.size = Vec3(4.0f, 3.0f, 0.1f);
    plane.sharedMaterial = Materials::Solid("test dark", Color{0.05f, 0.25f, 0.05f, 1.0f});
    GameObject& labelObject = engine.CreateObject("Label");
    labelObject.SetPosition(Vec3(0.0f, 2.0f, 0.0f));
    auto& label = labelObject.AddComponent<TextLabel3D>();
    label.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    label.fontSize = 1.5f;
    auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    Vec2 centre;
    ASSERT_TRUE(camera.WorldToScreen(Vec3(0.0f, 2.0f, 0.0f), Vec2(kW, kH), centre));

    struct Case {
        const char* text;
        bool shows;
    };
    // The empty text comes last, after three visible ones on the same label, so it also shows that
    // the earlier glyphs are gone.
    for (const Case& c : {Case{"\u00D72", true}, Case{"+10", true}, Case{"\u00F73", true}, Case{"", false}}) {
        label.SetText(c.text);
        Draw();
        const int lit = CountNear(centre, 30, white);
        if (c.shows)
            EXPECT_GT(lit, 20) << "label '" << c.text << "'";
        else
            EXPECT_EQ(lit, 0) << "an empty label drew something";
    }
    // The label is centred on its object: both halves of a wide label hold text.
    label.SetText("+100");
    Draw();
    // The boxes cover -27 to -3 and 3 to 27 pixels from the centre. The gap between them keeps a
    // single glyph in the middle from satisfying both checks.
    EXPECT_GT(CountNear(centre - Vec2(15, 0), 12, white), 5);
    EXPECT_GT(CountNear(centre + Vec2(15, 0), 12, white), 5);
}

TEST_F(RenderFrame, AFadedOutPanelLeavesNoPixels) {
    MakeCamera(Vec3(0.0f, 5.0f, -5.0f), Vec3(0.0f));
    Draw();
    // A copy, because the next Draw overwrites pixels.
    const std::vector<std::uint8_t> without = pixels;

    GameObject& canvasObject = engine.CreateObject("Panel Canvas");
    canvasObject.AddComponent<Canvas>().sortingOrder = 10;
    auto& group = canvasObject.AddComponent<GroupOpacity>();
    GameObject& back = engine.CreateObject("Back", &canvasObject);
    // No layout is given, and the check below expects the image to cover the whole canvas.
    back.AddComponent<Image>().color = Color{0.9f, 0.1f, 0.1f, 1.0f};
    GameObject& title = engine.CreateObject("Title", &canvasObject);
    auto& text = title.AddComponent<Text>();
    text.text = "LEVEL COMPLETED";
    text.color = Color{1.0f, 1.0f, 1.0f, 1.0f};

    group.alpha = 1.0f;
    Draw();
    int red = 0;
    // Looks at every fourth pixel both ways, 68 x 120 = 8160 samples, and adds one for each that
    // is strongly red.
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 4) red += At(x, y).r > 180 && At(x, y).g < 80;
    EXPECT_GT(red, 100) << "the shown panel should cover the screen";

    // The opacity is set on the canvas object but has to hide both children, the image and the
    // text.
    group.alpha = 0.0f;
    Draw();
    // Compares every byte. This can hold because the engine is not stepped between the two draws,
    // so nothing but the panel differs.
    EXPECT_EQ(pixels, without) << "a panel at opacity 0 changed the picture";
}

TEST_F(RenderFrame, SoldierDrawCallsDoNotGrowWithTheirNumber) {
    MakeCamera(Vec3(0.0f, 10.0f, -15.0f), Vec3(0.0f));
    const MaterialAsset red = Materials::Solid("test red", Color{1.0f, 0.1f, 0.1f, 1.0f});
    int made = 0;
    int callsAtFirst = -1;
    // made carries over between rounds, so each adds only the missing soldiers: 1, 9, 390 and
    // 1600. They stand 40 to a row, 0.6 apart; number 41 is at x = -11.4, z = 0.6.
    for (int n : {1, 10, 400, 2000}) {
        for (; made < n; ++made)
            Figure(Vec3(static_cast<float>(made % 40) * 0.6f - 12.0f, 0.0f, static_cast<float>(made / 40) * 0.6f),
                   made % 2 ? red : BlueMaterial())
                .castShadow = true;
        // Only the statistics matter here, so the frame is drawn without reading its pixels back.
        renderer->DrawFrame();
        const RenderStats& s = renderer->stats();
        EXPECT_EQ(s.instances[static_cast<int>(PrimitiveMesh::Figure)], n);
        // Red and blue alternate, so a single call is possible only if the colour travels with the
        // instance and does not split the batch.
        EXPECT_EQ(s.callsPerMesh[static_cast<int>(PrimitiveMesh::Figure)], 1) << n << " soldiers of both teams";
        // The frame with one soldier sets the baseline; -1 means it has not been taken yet.
        if (callsAtFirst < 0) callsAtFirst = s.drawCalls;
        EXPECT_EQ(s.drawCalls, callsAtFirst) << "the frame's draw calls grew with " << n << " soldiers";
    }
}

TEST_F(RenderFrame, AFilledImageCoversItsShareFromTheLeftAndAlignedTextKeepsToItsSide) {
    GameObject& canvasObject = engine.CreateObject("Hud");
    canvasObject.AddComponent<Canvas>();
    GameObject& bar = engine.CreateObject("Bar", &canvasObject);
    auto& image = bar.AddComponent<Image>();
    image.color = Color{0.0f, 1.0f, 0.0f, 1.0f};
    image.filled = true;
    auto green = [](Pixel p) { return p.g > 200 && p.r < 60 && p.b < 60; };
    struct Case {
        float fill;
        float covered;  // share of the width
    };
    for (const Case& c : {Case{0.25f, 0.25f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}, Case{0.0f, 0.0f}}) {
        image.SetFillAmount(c.fill);
        Draw();
        int first = -1, last = -1;
        // One row through the middle is enough, since the bar spans the canvas and fills along x.
        // first and last stay -1 when no pixel is green.
        for (int x = 0; x < kW; ++x)
            if (green(At(x, kH / 2))) {
                if (first < 0) first = x;
                last = x;
            }
        if (c.covered == 0.0f) {
            EXPECT_EQ(first, -1) << "an empty bar drew something";
            continue;
        }
        EXPECT_EQ(first, 0) << "fill " << c.fill;
        // last is an index, so last + 1 is the covered width. A quarter of 270 is 67.5, and the
        // tolerance accepts 65.5 to 69.5.
        EXPECT_NEAR(last + 1, c.covered * kW, 2.0) << "fill " << c.fill;
    }
    bar.SetActive(false);

    GameObject& label = engine.CreateObject("Label", &canvasObject);
    auto& text = label.AddComponent<Text>();
    text.text = "1";
    text.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    text.fontSize = 120.0f;
    auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    // Counts columns with at least one white pixel; the break makes a column count once however
    // many of its pixels are lit.
    auto litColumns = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < kH; ++y)
                if (white(At(x, y))) {
                    ++n;
                    break;
                }
        return n;
    };
    // The label spans the canvas, so alignment alone decides where the digit falls: wholly within
    // columns 0 to 89 here, and within 180 to 269 for the right side.
    text.alignment = TextAlignment::MiddleLeft;
    Draw();
    EXPECT_GT(litColumns(0, kW / 3), 0);
    EXPECT_EQ(litColumns(kW / 3, kW), 0);
    text.alignment = TextAlignment::MiddleRight;
    Draw();
    EXPECT_EQ(litColumns(0, 2 * kW / 3), 0);
    EXPECT_GT(litColumns(2 * kW / 3, kW), 0);
}

TEST_F(RenderFrame, TheActiveConfigurationSetsTheParticleBudgetAndTheRenderScale) {
    Camera& camera = MakeCamera(Vec3(0.0f, 4.0f, -8.0f), Vec3(0.0f, 1.0f, 0.0f));
    Figure(Vec3(0.0f), BlueMaterial());
    GameObject& fx = engine.CreateObject("Sparks");
    // The sparks start three units to the side of the figure, away from the place where its blue
    // is looked for.
    fx.SetPosition(Vec3(3.0f, 1.0f, 0.0f));
    auto& effect = fx.AddComponent<ParticleEffect>();
    effect.emissionRate = 0.0f;
    effect.burstCount = 100;
    effect.lifetime = 10.0f;
    // The effect's own limit lets the whole burst through, so any lower number drawn comes from
    // the pipeline's budget.
    effect.maxParticles = 100;
    effect.Play();
    engine.StepFrames(1);
    ASSERT_EQ(effect.particleCount(), 100);

    struct Case {
        int budget;
        float scale;
        int samples;
        int drawn;
    };
    // The expected count is min(100, budget): 100, 10 and 0. Scale 0.75 also covers a scene width
    // that does not divide evenly, 270 x 0.75 = 202.5.
    for (const Case& c : {Case{2000, 1.0f, 4, 100}, Case{10, 0.5f, 1, 10}, Case{0, 0.75f, 2, 0}}) {
        auto settings = std::make_shared<RenderPipelineSettings>();
        settings->particleBudget = c.budget;
        settings->renderScale = c.scale;
        settings->msaaSamples = c.samples;
        RenderPipeline::SetActive(settings);
        Draw();
        EXPECT_EQ(renderer->stats().particles, c.drawn) << "budget " << c.budget;
        // Whatever the scale, the picture is the output's size and the soldier is where it projects.
        Vec2 p;
        ASSERT_TRUE(camera.WorldToScreen(Vec3(0.0f, 0.9f, 0.0f), Vec2(kW, kH), p));
        EXPECT_GT(CountNear(p, 3, Blue), 0) << "scale " << c.scale;
    }
    RenderPipeline::SetActive(nullptr);
}

TEST_F(RenderFrame, AScreenshotAskedForIsWrittenAfterTheNextFrame) {
    MakeCamera(Vec3(0.0f, 4.0f, -8.0f), Vec3(0.0f));
    Figure(Vec3(0.0f), BlueMaterial());
    const std::string path = ::testing::TempDir() + "/render_gl_test_screen.png";
    // A file left by an earlier run would defeat the check that nothing is written yet.
    std::remove(path.c_str());
    CaptureScreenshot(path);
    EXPECT_FALSE(std::ifstream(path).good()) << "nothing is written before a frame is drawn";
    Draw();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    // 24 bytes reach just past the height: an 8-byte signature, the first chunk's 4-byte length
    // and 4-byte type, then width at offset 16 and height at 20, both big-endian.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(png, png + 8, header));
    auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), kW);
    EXPECT_EQ(be32(20), kH);
    std::remove(path.c_str());

    // A path that cannot be written is reported, and drawing goes on.
    log::LogCapture capture;
    CaptureScreenshot("/nonexistent-folder/screen.png");
    Draw();
    EXPECT_TRUE(capture.Contains(log::Level::Error, "/nonexistent-folder/screen.png"));
    EXPECT_GT(CountNear(Vec2(kW / 2, kH / 2), 40, Blue), 0);
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder"));

    // A write that fails part-way (a full disk) leaves the picture that was there, and says so.
    std::string error;
    // The file was removed above, so this save creates the good picture that the failing one must
    // leave alone.
    ASSERT_TRUE(renderer->SavePng(path, error)) << error;
    const std::string good = Storage::ReadFile(path);
    // Throws after the new data is written but before it takes the final name. SavePng has to turn
    // the exception into false plus an error text.
    Storage::SetBeforeRenameHookForTests([](const std::string&) { throw StorageError("the disk is full"); });
    EXPECT_FALSE(renderer->SavePng(path, error));
    // The hook is shared by all storage writes, so it is cleared before anything else is saved.
    Storage::SetBeforeRenameHookForTests({});
    EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
    EXPECT_EQ(Storage::ReadFile(path), good);
    // On Linux this device answers every write with "no space left", a real failure in place of
    // the injected one.
    EXPECT_FALSE(renderer->SavePng("/dev/full", error));
    std::remove(path.c_str());
}

}  // namespace
