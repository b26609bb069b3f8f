// The renderer's side that needs no GL: which camera draws, where points land on the picture, the
// primitives' shapes, named meshes and materials, the font, and the lists of live renderers.

#include "platform/render/render.h"
#include "platform/render/render_font.h"
#include "platform/render/render_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace phx;

namespace {

// Exercises the parts of rendering that need no GL context, mostly by running tables of cases
// against values worked out by hand. The camera and renderer-list tests each build their own
// engine, change components and read the answer at once; only destroying an object is followed by
// a frame step. The mesh, naming and font tests call their builders and converters directly,
// without an engine. Screen positions are in pixels with y growing downward, so a point higher in
// the world has a smaller y.
TEST(Render, TheEnabledCameraWithTheHighestDepthDraws) {
    Engine engine;
    Renderer* r = Renderer::Of(engine);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ActiveCamera(), nullptr);
    Camera& a = engine.CreateObject("A").AddComponent<Camera>();
    Camera& b = engine.CreateObject("B").AddComponent<Camera>();
    Camera& c = engine.CreateObject("C").AddComponent<Camera>();
    EXPECT_EQ(r->ActiveCamera(), &a) << "ties go to the one enabled first";
    b.depth = 2;
    c.depth = 1;
    EXPECT_EQ(r->ActiveCamera(), &b);
    b.SetEnabled(false);
    EXPECT_EQ(r->ActiveCamera(), &c);
    c.gameObject().SetActive(false);
    EXPECT_EQ(r->ActiveCamera(), &a);
}

TEST(Render, PointsLandWhereAViewerLookingAlongForwardSeesThem) {
    Engine engine;
    GameObject& o = engine.CreateObject("Camera");
    o.SetPose(Vec3(0.0f, 0.0f, -10.0f), LookRotation(kVec3Forward));
    Camera& camera = o.AddComponent<Camera>();
    const Vec2 size(200.0f, 400.0f);
    struct Case {
        Vec3 world;
        bool inFront;
        int side;  // -1 left of the middle, 0 on it, 1 right
        int height;  // -1 above the middle, 0 on it, 1 below
    };
    // The camera is at z = -10 looking along +z, so the last point, at z = -20, is ten units
    // behind it. Its side and height are never compared.
    const Case cases[] = {
        {{0, 0, 0}, true, 0, 0},  {{3, 0, 0}, true, 1, 0},  {{-3, 0, 0}, true, -1, 0},
        {{0, 2, 0}, true, 0, -1}, {{0, -2, 0}, true, 0, 1}, {{0, 0, -20}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Vec2 p;
        const bool inFront = camera.WorldToScreen(c.world, size, p);
        EXPECT_EQ(inFront, c.inFront) << c.world.x << " " << c.world.y << " " << c.world.z;
        if (!inFront) continue;
        // Anything within half a pixel of the middle counts as on it, so rounding in the
        // projection cannot turn a 0 into a side.
        auto sign = [](float v) { return std::abs(v) < 0.5f ? 0 : v < 0 ? -1 : 1; };
        EXPECT_EQ(sign(p.x - size.x / 2), c.side) << "x of " << c.world.x;
        EXPECT_EQ(sign(p.y - size.y / 2), c.height) << "y of " << c.world.y;
    }
}

// A point seen at the picture's edge: the fit keeps the width asked for on every screen shape and
// lets the vertical field rule where it is the wider one; the lens shift lowers what is looked at.
TEST(Render, TheCameraKeepsTheWidthAskedForAcrossEveryScreenShape) {
    Engine engine;
    GameObject& o = engine.CreateObject("Camera");
    o.SetPose(Vec3(0.0f), LookRotation(kVec3Forward));
    Camera& camera = o.AddComponent<Camera>();
    camera.fieldOfView = 50.0f;
    camera.viewWidth = 16.0f;
    camera.viewWidthDistance = 20.0f;
    // Half the width over the distance is the tangent of half the angle: 8 / 20 = 0.4.
    const float across = glm::degrees(2.0f * std::atan(8.0f / 20.0f));  // 43.6
    struct Case {
        Vec2 size;
        bool widthRules;  // else the vertical field does, and the picture shows more than the width
    };
    // The vertical angle needed has tangent 0.4 / aspect at its half. At 1080 x 1920 that is
    // 0.711, or about 70.8 degrees, more than 50, so the width rules. At 1000 x 1000 it is 43.6,
    // so 50 stays. The switch lies near aspect 0.86.
    const Case cases[] = {{{1080, 2520}, true}, {{1080, 2400}, true},  {{1170, 2532}, true},
                          {{1080, 1920}, true}, {{1920, 1080}, false}, {{1000, 1000}, false}};
    for (const Case& c : cases) {
        const float aspect = c.size.x / c.size.y;
        const float v = camera.VerticalFieldOfView(aspect);
        // Turns the vertical field back into the horizontal one. The aspect scales the tangent of
        // the half angle, not the angle itself.
        const float shownAcross = glm::degrees(2.0f * std::atan(std::tan(glm::radians(v) * 0.5f) * aspect));
        if (c.widthRules) {
            EXPECT_NEAR(shownAcross, across, 0.01f) << c.size.x << " x " << c.size.y;
            EXPECT_GT(v, 50.0f);
        } else {
            EXPECT_FLOAT_EQ(v, 50.0f) << c.size.x << " x " << c.size.y;
            EXPECT_GT(shownAcross, across);
        }
        Vec2 edge;
        // This point is 8 to the side at distance 20, the very end of the requested width. It
        // lands on the right edge when the width rules and inside the picture when more is shown.
        ASSERT_TRUE(camera.WorldToScreen(Vec3(8.0f, 0.0f, 20.0f), c.size, edge));
        if (c.widthRules)
            EXPECT_NEAR(edge.x, c.size.x, 0.5f);
        else
            EXPECT_LT(edge.x, c.size.x);
    }
    // Aspect 0.3 would need about 106 degrees, so the cap decides. It is lowered only now because
    // the tallest screen above needs about 86.
    camera.maxFieldOfView = 70.0f;
    EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(0.3f), 70.0f);

    camera.lensShift = Vec2(0.0f, 0.15f);
    Vec2 ahead;
    ASSERT_TRUE(camera.WorldToScreen(Vec3(0.0f, 0.0f, 20.0f), Vec2(1080, 1920), ahead));
    EXPECT_NEAR(ahead.x, 540.0f, 0.5f);
    // The shift is a share of the picture's height: 0.5 + 0.15 = 0.65, which puts the point at
    // 1248 of 1920.
    EXPECT_NEAR(ahead.y, 1920.0f * 0.65f, 0.5f) << "the point looked at sits 15 % lower";
}

TEST(Render, PrimitivesAreWholeAndOfTheirDocumentedSize) {
    struct Case {
        PrimitiveMesh mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {PrimitiveMesh::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveMesh::Cylinder, {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveMesh::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
        {PrimitiveMesh::Pole, {-0.14f, 0.0f, -0.14f}, {0.14f, 1.14f, 0.14f}},
        {PrimitiveMesh::Figure, {-0.43f, 0.0f, -0.3f}, {0.43f, 1.82f, 0.3f}},
        {PrimitiveMesh::Disc, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
        {PrimitiveMesh::Cone, {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveMesh::Ring, {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveMesh::Pit, {-0.5f, -1.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        const render::MeshData m = render::BuildPrimitive(c.mesh);
        const char* name = PrimitiveMeshName(c.mesh);
        ASSERT_FALSE(m.indices.empty()) << name;
        EXPECT_EQ(m.indices.size() % 3, 0u) << name;
        // An index past the last vertex would make a draw read outside the vertex data.
        EXPECT_TRUE(std::all_of(m.indices.begin(), m.indices.end(), [&](std::uint16_t i) {
            return i < m.vertices.size();
        })) << name;
        // Start beyond any vertex, inverted, so the first one sets both corners.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, Vec3(v.x, v.y, v.z));
            hi = glm::max(hi, Vec3(v.x, v.y, v.z));
        }
        // Faceted shapes lie within a few hundredths of the round ones they stand for.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], c.min[k], 0.03f) << name << " min axis " << k;
            EXPECT_NEAR(hi[k], c.max[k], 0.03f) << name << " max axis " << k;
        }
    }
    // Only the figure has parts the shader poses.
    for (int i = 0; i < kPrimitiveMeshCount; ++i) {
        const render::MeshData m = render::BuildPrimitive(static_cast<PrimitiveMesh>(i));
        // Part 0 means a vertex is not posed. One higher value is enough to mark the mesh, and
        // that must happen for the figure alone.
        const bool posed = std::any_of(m.vertices.begin(), m.vertices.end(), [](const auto& v) { return v.part > 0; });
        EXPECT_EQ(posed, static_cast<PrimitiveMesh>(i) == PrimitiveMesh::Figure) << i;
    }
}

TEST(Render, MeshesAndMaterialsAreNamedForContent) {
    for (int i = 0; i < kPrimitiveMeshCount; ++i) {
        const auto mesh = static_cast<PrimitiveMesh>(i);
        // Box is only a starting value: for every other kind, the comparison below fails unless
        // From really writes its result.
        PrimitiveMesh back = PrimitiveMesh::Box;
        EXPECT_TRUE(FieldKind<PrimitiveMesh>::From(FieldKind<PrimitiveMesh>::To(mesh), back)) << i;
        EXPECT_EQ(back, mesh);
    }
    PrimitiveMesh m = PrimitiveMesh::Disc;
    EXPECT_FALSE(FieldKind<PrimitiveMesh>::From(Value(std::string("Teapot")), m));
    // A mesh is read by name only; a number is refused even where it would be a valid index.
    EXPECT_FALSE(FieldKind<PrimitiveMesh>::From(Value(3), m));

    const MaterialAsset gold = Materials::Solid("render test gold", Color{1.0f, 0.8f, 0.1f, 1.0f});
    // The name alone selects the asset; asking again with another colour returns the existing one.
    EXPECT_EQ(Materials::Solid("render test gold", Color{}), gold) << "one asset per name";
    MaterialAsset read;
    EXPECT_TRUE(FieldKind<MaterialAsset>::From(Value(std::string("render test gold")), read));
    EXPECT_EQ(read, gold);
    EXPECT_FALSE(FieldKind<MaterialAsset>::From(Value(std::string("no such material")), read));
    // An empty value is a valid way to say "no material": it succeeds and yields null, unlike an
    // unknown name, which fails.
    EXPECT_TRUE(FieldKind<MaterialAsset>::From(Value(), read));
    EXPECT_EQ(read, nullptr);
}

TEST(Render, TheFontHasTheGatesSigns) {
    render::Font font;
    std::string error;
    ASSERT_TRUE(font.Load(error)) << error;
    std::vector<render::GlyphQuad> quads;
    // The escape takes exactly four hex digits, so this is the multiplication sign followed by
    // "2". In UTF-8 that is three bytes, yet it must lay out as two glyphs.
    font.Layout("\u00D72", quads);
    EXPECT_EQ(quads.size(), 2u);
    // Signs that are in the atlas are not drawn as the stand-in '?'.
    EXPECT_NE(font.Measure("\u00D7"), font.Measure("?"));
    EXPECT_NE(font.Measure("\u00F7"), font.Measure("?"));
    // A missing character takes the width of '?', which is why the two checks above compare widths
    // to show that the signs have glyphs of their own.
    EXPECT_EQ(font.Measure("\u4E2D"), font.Measure("?")) << "a character outside the atlas";
    EXPECT_GT(font.Measure("+100"), font.Measure("+10"));
    // The old entry must vanish, so SplitLines has to clear the list first. The newline at the end
    // yields a last, empty line.
    std::vector<std::string_view> lines{"left over"};
    render::SplitLines("a\nbc\n", lines);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "bc", ""}));
}

TEST(Render, TheRendererListsLiveMeshRenderersOnly) {
    Engine engine;
    Renderer* r = Renderer::Of(engine);
    GameObject& a = engine.CreateObject("A");
    MeshRenderer& ma = a.AddComponent<MeshRenderer>();
    GameObject& b = engine.CreateObject("B");
    b.AddComponent<MeshRenderer>();
    EXPECT_EQ(r->meshRendererCount(), 2);
    // Disabling the component, or deactivating its object further down, takes it off the list at
    // once, without a frame step.
    ma.SetEnabled(false);
    EXPECT_EQ(r->meshRendererCount(), 1);
    ma.SetEnabled(true);
    b.SetActive(false);
    EXPECT_EQ(r->meshRendererCount(), 1);
    engine.Destroy(a);
    // Destruction is checked only after a step. B is still inactive at this point, so the count
    // reaches 0, and reactivating B brings its renderer back.
    engine.StepFrames(1);
    EXPECT_EQ(r->meshRendererCount(), 0);
    b.SetActive(true);
    EXPECT_EQ(r->meshRendererCount(), 1);
}

}  // namespace
