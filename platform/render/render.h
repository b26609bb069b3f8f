#pragma once
// Rendering: cameras, lights, meshes made in code, the track along a level path, the screen's size,
// and the renderer that draws a frame with OpenGL (3.3 core, shaders within what OpenGL ES 3.0 has).
//
// Guarantees:
// - The components here hold what a frame shows; they work the same with or without a window
//   (headless runs keep them as plain data, and nothing here needs GL until Renderer::InitGraphics).
// - The picture is taken by the enabled Camera with the highest `depth` (ties: the one enabled first); with
//   no camera the renderer shows nothing of the world, only the user interface.
// - MeshRenderer draws a primitive (unit sized, see PrimitiveMesh) scaled by `size`, placed at `center`
//   in its object's space, coloured by its shared material. All renderers of one mesh kind with
//   opaque materials are drawn in one instanced draw call, whatever their number, so a crowd of any
//   size costs a fixed number of calls. Translucent ones are drawn after, far to near.
// - A Figure's `pose` shows its animation: x lifts the body (a run's bob, units), y swings the right
//   arm forward (0..1), z raises the left arm before the chest (0..1), w leans the body forward (0..1).
//   With a `poseSource` set the renderer asks it for the pose when it draws the figure, instead of
//   reading `pose`: a figure nobody draws (a headless run, one out of sight) costs nothing for it.
// - The user interface is drawn last, in screen space: the widgets' room (platform/ui) hands it over
//   as quads through InterfaceSource (platform/render/frame.h).
// - A frame is gathered, then submitted: GatherFrame fills plain lists (frame.h) without GL, and
//   DrawFrame draws them in passes. A frame allocates nothing once the lists have grown to the
//   scene's size.
// Assumes: the main thread; one Renderer per engine (an engine service, "render").
// Coordinates: +y up, +z forward, +x right (as LookRotation builds them); the renderer mirrors into
// OpenGL's right-handed view space.

#include "platform/core/engine.h"
#include "platform/content/material.h"
#include "platform/content/registry.h"
#include "platform/core/service_list.h"
#include "platform/core/types.h"
#include "platform/render/display.h"
#include "platform/render/frame.h"
#include "platform/render/render_font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace phx {

// Primitives, unit sized, their base on y = 0 where they stand, else centred:
//   Box: 1 x 1 x 1, centred.   Sphere: diameter 1, centred.   Capsule: diameter 1, height 2, centred.
//   Cylinder: diameter 1, height 1, base at 0.   Plane: 1 x 1 in x and z at y = 0, facing up.
//   Pole: a cylinder of diameter 0.2 and height 1 with a ball on top, base at 0.
//   Figure: a standing figure 1.8 tall (body, head, two arms), feet at 0, facing +z.
//   Disc: a flat circle of diameter 1 at y = 0 (craters, marks on the ground).
//   Cone: base diameter 1 at y = 0, tip at y = 1 (roofs, flames).
//   Ring: a tube wall of outer diameter 1 and inner 0.8, height 1, base at 0, open below (rims, pads).
//   Pit: the inside of a 1 x 1 box open at y = 0, its floor at y = -1 (holes). The renderer opens the
//   ground over it, so it is seen below the road.
enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Pole, Figure, Disc, Cone, Ring, Pit };
inline constexpr int kPrimitiveMeshCount = 11;
static_assert(kPrimitiveMeshCount == kFrameMeshKinds);
const char* PrimitiveMeshName(PrimitiveMesh mesh);
bool ParsePrimitiveMesh(std::string_view name, PrimitiveMesh& out);

// The extent of each unit primitive (the box its vertices fill).
void PrimitiveBounds(PrimitiveMesh mesh, Vec3& min, Vec3& max);
// Whether the segment from `a` to `b` passes through the box that `boxToWorld` maps the unit cube
// [-0.5, 0.5] onto, grown by `margin` world units on every side.
bool SegmentHitsBox(const Mat4& boxToWorld, Vec3 a, Vec3 b, float margin = 0.0f);

// In code a mesh travels by its name ("Box"); content writes the name, as for any enum.
template <>
struct FieldKind<PrimitiveMesh> : detail::EnumKind<PrimitiveMesh> {
    static constexpr ValueType valueType = ValueType::String;
    static Value To(PrimitiveMesh v) { return std::string(PrimitiveMeshName(v)); }
    static bool From(const Value& v, PrimitiveMesh& out) {
        const auto* s = std::get_if<std::string>(&v);
        return s && ParsePrimitiveMesh(*s, out);
    }
};

// The picture's fit to the screen's shape: `fieldOfView` is the least it shows up and down; a
// `horizontalFieldOfView` (or a `viewWidth` at `viewWidthDistance`) is the least it shows across, so
// on a narrower screen the picture grows taller instead of losing its sides (a phone held upright
// keeps the track's width). The wider of the rules wins, never past `maxFieldOfView`. `lensShift`
// moves the picture by shares of its size without turning the camera (y 0.15: what the camera looks
// at sits 15 % of the height lower, leaving more room ahead).
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float horizontalFieldOfView = 0.0f;  // across, degrees; 0: no rule across
    float viewWidth = 0.0f;  // world units kept in view across at viewWidthDistance; 0: no such rule
    float viewWidthDistance = 10.0f;
    float maxFieldOfView = 150.0f;  // vertical, degrees
    Vec2 lensShift{0.0f};
    float nearClipPlane = 0.3f;
    float farClipPlane = 400.0f;
    int depth = 0;  // the enabled camera with the highest depth draws
    Color backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};  // also the fog's colour, and the sky at the horizon
    Color skyColor{0.3f, 0.55f, 0.93f, 1.0f};  // the sky overhead: the picture fades to it above the horizon
    float fogStart = 45.0f;  // world units from the camera; fog off when fogEnd <= fogStart
    float fogEnd = 150.0f;

    // The vertical field of view, degrees, the fit gives a picture of `aspect` (width / height).
    float VerticalFieldOfView(float aspect) const;
    // The camera's projection times its view for a picture of `aspect` (width / height).
    Mat4 ViewProjection(float aspect) const;
    // Where a world point lands on a picture of `size` pixels (top-left origin), and whether it lies
    // in front of the camera.
    bool WorldToScreen(Vec3 world, Vec2 size, Vec2& out) const;

    void OnEnable() override;
    void OnDisable() override;
};

// The one light: shines along its object's forward axis.
class DirectionalLight : public Component {
public:
    Color color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 1.0f;
    float ambient = 0.45f;  // share of the colour a surface facing away still gets
    float shadowStrength = 0.35f;  // darkness of the blob shadows under meshes that cast them

    void OnEnable() override;
    void OnDisable() override;
};

// What works out a figure's pose at the moment it is drawn (MeshRenderer::poseSource).
class PoseSource {
public:
    virtual Vec4 CurrentPose() const = 0;

protected:
    ~PoseSource() = default;
};

class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    // 1: drawn as its material says; below 1, drawn see-through at that share of its opacity (a prop
    // fading out of the camera's way). Not content: it is set as the game runs.
    float fade = 1.0f;
    MaterialAsset sharedMaterial;  // none: a plain grey
    Vec3 center{0.0f};  // in the object's space
    Vec3 size{1.0f};  // scales the unit primitive, in the object's space
    Vec4 pose{0.0f};  // a Figure's animation (see the header)
    // Set: the pose is this source's when drawn, and `pose` is not read. Not content: the component
    // that sets it takes it back before it goes.
    const PoseSource* poseSource = nullptr;
    bool castShadow = false;  // a soft dark blob on the ground under the object

    // The world box around what it draws: the unit cube [-0.5, 0.5] mapped onto the primitive's
    // bounds as placed, sized and turned.
    Mat4 BoundsToWorld() const;

    void SetSharedMaterial(MaterialAsset material) { sharedMaterial = std::move(material); }

    void OnEnable() override;
    void OnDisable() override;
    ~MeshRenderer() override;

private:
    friend class Renderer;
    int listIndex_ = -1;
};

// A text drawn in the world (gate labels), facing along its object's forward axis.
class TextLabel3D : public Component {
public:
    std::string text;
    Color color;
    float fontSize = 4.0f;  // world units per line
    float fade = 1.0f;  // a share of its colour's opacity, set as the game runs (a label left behind fades)

    void SetText(std::string value) { text = std::move(value); }
    // The renderer keeps the live labels.
    void OnEnable() override;
    void OnDisable() override;
};

// Draws the level path of its object (a LevelPath) as a road of `width`, with kerbs along its edges,
// from `extend` before its start to `extend` past its end, on a wide strip of ground.
class PathRenderer : public Component {
public:
    float width = 14.0f;
    float extend = 6.0f;
    float kerbWidth = 0.6f;
    MaterialAsset sharedMaterial;  // the road; none: a warm grey
    MaterialAsset kerbMaterial;  // none: white
    // The land beside the road: a strip of groundWidth (0: none) just below it, from groundExtend
    // before the start to groundExtend past the end, so that props stand on something.
    float groundWidth = 300.0f;
    float groundExtend = 200.0f;
    MaterialAsset groundMaterial;  // none: grass green

    void OnEnable() override;
    void OnDisable() override;
};

// What the last frame cost.
struct RenderStats {
    int drawCalls = 0;  // every draw call of the frame, user interface included
    int meshDrawCalls = 0;  // instanced mesh calls (opaque and translucent)
    std::array<int, kPrimitiveMeshCount> instances{};  // mesh renderers drawn, per mesh kind
    std::array<int, kPrimitiveMeshCount> callsPerMesh{};  // draw calls, per mesh kind
    int particles = 0;
    int labels = 0;  // 3D text labels drawn
    double fillMs = 0.0;  // CPU time filling instance data
    double frameMs = 0.0;  // CPU time of the whole frame, GL calls included (not the GPU's)
};

// A request for a screenshot of the next frame drawn (ignored without graphics: it logs a warning).
void CaptureScreenshot(std::string path);

class Renderer : public EngineSystem {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;
    static Renderer* Of(Engine& engine);

    // Needs a current OpenGL 3.3 core context (platform/render/window.h makes one). False, with `error`
    // saying why, when the driver lacks something the renderer needs.
    bool InitGraphics(std::string& error);
    bool graphicsReady() const;

    // Where frames go: the window's back buffer of that size, or an offscreen picture of that size.
    void SetWindowOutput(int width, int height);
    void SetOffscreenOutput(int width, int height);
    // Whether the engine's frame draws by itself (windowed play) or only DrawFrame does.
    void SetDrawEachFrame(bool on) { drawEachFrame_ = on; }

    // Fills the frame's lists for an output of that size (frame.h), without GL: the world as the
    // active camera sees it, the interface, the overlay. DrawFrame gathers, then submits.
    void GatherFrame(int outWidth, int outHeight);
    const FrameLists& frame() const { return frame_; }
    const InterfaceList& interfaceList() const { return interface_; }
    const InterfaceList& overlayList() const { return overlayList_; }
    // The content pictures the interface named, by index (QuadTexture::picture).
    const std::vector<std::string>& pictures() const { return pictures_; }

    // Draws the scene and the user interface now.
    void DrawFrame();
    // The last frame's pixels, RGBA, top row first. False without graphics.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // Waits until the GPU has finished what it was given (benchmarks time whole frames with it).
    void WaitForGpu();
    // Writes the last frame to a PNG; false with `error` naming the file on failure.
    bool SavePng(const std::string& path, std::string& error);

    const RenderStats& stats() const { return stats_; }
    // Lines drawn in the top-left corner over everything (the development overlay); empty: none.
    void SetOverlayLines(std::vector<std::string> lines) { overlay_ = std::move(lines); }

    // Registration of live components (their OnEnable / OnDisable).
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(DirectionalLight& l);
    void Remove(DirectionalLight& l);
    void Add(PathRenderer& p);
    void Remove(PathRenderer& p);
    void Add(TextLabel3D& l);
    void Remove(TextLabel3D& l);
    void RequestCapture(std::string path) { captureRequests_.push_back(std::move(path)); }

    // The camera that draws now, or nullptr.
    Camera* ActiveCamera() const;
    int meshRendererCount() const { return static_cast<int>(meshes_.count()); }

    void Render() override;
    void Validate() const override { meshes_.Validate("mesh renderers"); }

    class Gl;  // the OpenGL state, private to the renderer's files

private:
    bool EnsureFont();
    void GatherWorld(const Camera& camera);
    void GatherLabels();
    void GatherOverlay();
    // The passes of DrawFrame, in order (render_gl.cpp).
    void BeginScene();
    void DrawSky();
    void DrawRoad();
    void OpenPits();
    void DrawOpaque();
    void DrawParticles();
    void DrawShadows();
    void DrawTranslucent();
    void DrawLabels();
    void ResolveScene();
    void DrawInterfaceList(const InterfaceList& list, bool separateAlpha);
    void FinishFrame();
    void DrawQuads(const QuadVertex* quads, std::size_t count, unsigned texture);

    Engine& engine_;
    std::unique_ptr<Gl> gl_;
    render::Font font_;
    int fontState_ = 0;  // 0 not tried, 1 loaded, -1 could not be loaded (fontError_ says why)
    std::string fontError_;
    std::vector<std::string> pictures_;
    std::unordered_map<std::string, int> pictureIndex_;
    FrameLists frame_;
    InterfaceList interface_{font_, pictures_, pictureIndex_};
    InterfaceList overlayList_{font_, pictures_, pictureIndex_};
    InterfaceSource* interfaceSource_ = nullptr;
    bool interfaceSourceLooked_ = false;
    ServiceList<MeshRenderer, &MeshRenderer::listIndex_> meshes_;
    std::vector<Camera*> cameras_;
    std::vector<DirectionalLight*> lights_;
    std::vector<PathRenderer*> paths_;
    std::vector<TextLabel3D*> labels_;
    std::vector<std::string> overlay_;
    std::vector<std::string> captureRequests_;
    RenderStats stats_;
    bool drawEachFrame_ = false;
};

}  // namespace phx
