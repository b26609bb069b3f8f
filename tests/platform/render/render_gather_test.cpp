// The gather half of a frame, without a display: what Renderer::GatherFrame lists is what the passes
// draw, so a wrong list (a translucent panel drawn near to far, a shadow for a mesh that casts none,
// a particle past the budget, a button's picture on the wrong batch) shows here without GL.

#include "platform/animation/particles.h"
#include "platform/render/render.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <memory>

using namespace phx;

namespace {

// Builds small scenes in a fresh engine, has the renderer gather them for a 540 x 960 output and
// compares the resulting lists with counts worked out by hand. The helpers add meshes and a
// camera; Gather runs GatherFrame and returns the renderer's lists by reference, so a result is to
// be read before the next Gather. World objects are expected in the lists only when a camera
// exists, while the interface is gathered either way. The active pipeline configuration is set
// through a static call, so tests that install one put nullptr back before they end.
class GatherFrame : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;

    MeshRenderer& Mesh(PrimitiveMesh mesh, Vec3 at, MaterialAsset material = nullptr, bool castShadow = false) {
        GameObject& o = engine.CreateObject("Mesh");
        o.SetPosition(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.sharedMaterial = std::move(material);
        r.castShadow = castShadow;
        return r;
    }
    // The camera stands at z = -10 and looks along +z, so a mesh's distance from its plane is z +
    // 10.
    void Camera() {
        GameObject& o = engine.CreateObject("Camera");
        o.SetPose(Vec3(0.0f, 5.0f, -10.0f), LookRotation(kVec3Forward));
        // Inside this fixture the plain name Camera finds the helper method, so the component type
        // needs its namespace.
        o.AddComponent<phx::Camera>();
    }
    const FrameLists& Gather() {
        renderer->GatherFrame(kW, kH);
        return renderer->frame();
    }

    Engine engine;
    // Initialised from engine, so it must stay declared after it: members are built in declaration
    // order.
    Renderer* renderer = Renderer::Of(engine);
    // Meshes given this material are expected in the translucent list, and its alpha of 0.5 is
    // read back from the gathered instance.
    MaterialAsset glass = std::make_shared<Material>(Material{"Glass", Color{0.2f, 0.4f, 1.0f, 0.5f}, true});
};

TEST_F(GatherFrame, MeshesGoByKindTranslucentOnesFarToNearShadowsForCastersOnly) {
    Camera();
    Mesh(PrimitiveMesh::Box, Vec3(0.0f), nullptr, true);
    Mesh(PrimitiveMesh::Box, Vec3(2.0f, 0.0f, 0.0f));
    Mesh(PrimitiveMesh::Figure, Vec3(-2.0f, 0.0f, 0.0f), nullptr, true);
    // The three glass meshes are added at distances 15, 40 and 5. Far to near is 40, 15, 5, so
    // neither creation order nor its reverse would pass.
    Mesh(PrimitiveMesh::Box, Vec3(0.0f, 0.0f, 5.0f), glass);  // 15 from the camera's plane
    Mesh(PrimitiveMesh::Plane, Vec3(0.0f, 0.0f, 30.0f), glass);  // the farthest
    Mesh(PrimitiveMesh::Box, Vec3(0.0f, 0.0f, -5.0f), glass);  // the nearest

    const FrameLists& f = Gather();
    ASSERT_TRUE(f.hasCamera);
    EXPECT_EQ(f.opaque[static_cast<int>(PrimitiveMesh::Box)].size(), 2u);
    EXPECT_EQ(f.opaque[static_cast<int>(PrimitiveMesh::Figure)].size(), 1u);
    EXPECT_EQ(f.opaque[static_cast<int>(PrimitiveMesh::Plane)].size(), 0u);
    ASSERT_EQ(f.translucent.size(), 3u);
    // The plane is the only one of its kind in the scene, so its kind alone identifies the
    // farthest mesh.
    EXPECT_EQ(f.translucent[0].mesh, static_cast<int>(PrimitiveMesh::Plane));
    EXPECT_GT(f.translucent[0].distance, f.translucent[1].distance);
    EXPECT_GT(f.translucent[1].distance, f.translucent[2].distance);
    EXPECT_FLOAT_EQ(f.translucent[2].instance.row2.w, -5.0f);  // the instance is the mesh's own place
    EXPECT_FLOAT_EQ(f.translucent[2].instance.color.a, 0.5f);
    // Two of the six meshes ask for a shadow, the first box and the figure; the glass ones keep
    // the helper's default of false.
    EXPECT_EQ(f.shadows.size(), 2u);
    EXPECT_EQ(f.sceneWidth, kW);  // no configuration: the output's size, 4 samples asked for
    EXPECT_EQ(f.msaaSamples, 4);

    // A configuration without shadows and at half scale: no blobs, a scene target half the size.
    auto settings = std::make_shared<RenderPipelineSettings>();
    settings->shadows = false;
    settings->renderScale = 0.5f;
    RenderPipeline::SetActive(settings);
    const FrameLists& g = Gather();
    // Cleared right after the gather and before the checks, which read only the lists already
    // built.
    RenderPipeline::SetActive(nullptr);
    EXPECT_TRUE(g.shadows.empty());
    // 540 x 960 at scale 0.5 gives 270 x 480, with no rounding involved.
    EXPECT_EQ(g.sceneWidth, kW / 2);
    EXPECT_EQ(g.sceneHeight, kH / 2);
    EXPECT_EQ(g.opaque[static_cast<int>(PrimitiveMesh::Box)].size(), 2u) << "the lists start afresh each frame";
}

TEST_F(GatherFrame, ParticlesStopAtTheBudget) {
    Camera();
    auto& effect = engine.CreateObject("Sparks").AddComponent<ParticleEffect>();
    // No steady emission, one burst of 40 and a lifetime of ten seconds: the single step below
    // neither adds stray particles nor lets any expire, so the count is exact.
    effect.emissionRate = 0.0f;
    effect.burstCount = 40;
    effect.lifetime = 10.0f;
    effect.Play();
    engine.StepFrames(1);
    ASSERT_EQ(effect.particleCount(), 40);
    EXPECT_EQ(Gather().particles.size(), 40u);
    auto settings = std::make_shared<RenderPipelineSettings>();
    settings->particleBudget = 25;
    RenderPipeline::SetActive(settings);
    // The effect still holds 40 live particles; the budget limits what is listed for drawing, here
    // min(40, 25) = 25.
    EXPECT_EQ(Gather().particles.size(), 25u);
    RenderPipeline::SetActive(nullptr);
}

TEST_F(GatherFrame, WithoutACameraOnlyTheInterfaceIsGathered) {
    Mesh(PrimitiveMesh::Box, Vec3(0.0f), nullptr, true);
    // With a camera this text would give 12 vertices, as the next test shows, so the empty
    // labelQuads below is due to the missing camera and not to the label.
    engine.CreateObject("Label").AddComponent<TextLabel3D>().text = "x2";
    GameObject& root = engine.CreateObject("Overlay");
    root.AddComponent<Canvas>();
    GameObject& panel = engine.CreateObject("Panel", &root);
    panel.AddComponent<RectLayout>().Place(Vec2(0.5f), Vec2(0.0f), Vec2(200.0f, 100.0f));
    panel.AddComponent<Image>();

    const FrameLists& f = Gather();
    EXPECT_FALSE(f.hasCamera);
    EXPECT_TRUE(f.opaque[static_cast<int>(PrimitiveMesh::Box)].empty());
    EXPECT_TRUE(f.shadows.empty());
    EXPECT_TRUE(f.labelQuads.empty());
    ASSERT_EQ(renderer->interfaceList().batches().size(), 1u);
    // One image without a picture is one quad, drawn as two triangles of three vertices.
    EXPECT_EQ(renderer->interfaceList().vertices().size(), 6u);
}

TEST_F(GatherFrame, LabelsAndTheInterfaceBecomeQuadsBatchedWhereTheTextureChanges) {
    Camera();
    TextLabel3D& label = engine.CreateObject("Label").AddComponent<TextLabel3D>();
    label.text = "x2";
    engine.CreateObject("Hidden").AddComponent<TextLabel3D>().text = "";  // nothing to draw

    GameObject& root = engine.CreateObject("Overlay");
    root.AddComponent<Canvas>();
    // The output is half the reference on both axes (540 / 1080 and 960 / 1920), so the scale is
    // 0.5 whichever axis the scaler follows.
    root.AddComponent<CanvasScaler>().referenceResolution = {1080.0f, 1920.0f};
    // The boxes are 80 high and placed 100 apart, so they do not overlap and their order comes
    // from creation alone.
    auto box = [&](const char* name, float y) -> GameObject& {
        GameObject& o = engine.CreateObject(name, &root);
        o.AddComponent<RectLayout>().Place(Vec2(0.5f), Vec2(0.0f, y), Vec2(300.0f, 80.0f));
        return o;
    };
    box("Plain", 0.0f).AddComponent<Image>();
    Image& pictured = box("Pictured", 100.0f).AddComponent<Image>();
    pictured.sprite.path = "ui/button.png";
    Text& words = box("Words", 200.0f).AddComponent<Text>();
    words.text = "ab";
    Image& faded = box("Faded", 300.0f).AddComponent<Image>();
    faded.color.a = 0.0f;  // invisible: no quad, and no batch of its own

    const FrameLists& f = Gather();
    // Two labels exist, but the one with empty text is not counted.
    EXPECT_EQ(f.labels, 1);
    EXPECT_EQ(f.labelQuads.size(), 12u);  // two glyphs, two triangles each

    const InterfaceList& ui = renderer->interfaceList();
    struct Expect {
        QuadTexture::Kind kind;
        std::uint32_t vertices;
    };
    const Expect expected[] = {
        {QuadTexture::Kind::White, 6}, {QuadTexture::Kind::Picture, 6}, {QuadTexture::Kind::Atlas, 12}};
    // Fatal on a mismatch, because the loop below indexes batches by position.
    ASSERT_EQ(ui.batches().size(), std::size(expected));
    // Batches must lie end to end in the vertex list: they start at 0, 6 and 12, each where the
    // one before it stopped.
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ui.batches()[i].texture.kind, expected[i].kind);
        EXPECT_EQ(ui.batches()[i].first, first);
        EXPECT_EQ(ui.batches()[i].count, expected[i].vertices);
        first += expected[i].vertices;
    }
    ASSERT_EQ(renderer->pictures().size(), 1u);
    // A picture batch holds an index into pictures(), not the path itself; batch 1 is the pictured
    // box.
    EXPECT_EQ(renderer->pictures()[ui.batches()[1].texture.picture], "ui/button.png");
    // The image's quad covers its rectangle in output pixels: 300 x 80 reference pixels at half size.
    const QuadVertex& a = ui.vertices()[0];
    // Vertices 0 and 2 of the first quad are opposite corners, so their difference is its width
    // and height.
    const QuadVertex& c = ui.vertices()[2];
    EXPECT_NEAR(c.x - a.x, 150.0f, 0.5f);
    EXPECT_NEAR(c.y - a.y, 40.0f, 0.5f);
}

}  // namespace
