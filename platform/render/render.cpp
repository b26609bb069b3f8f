// The render components, the material library and the renderer's lists; the drawing itself is in
// render_gl.cpp.
//
// Lists: each kind of live component sits in a dense vector of the renderer, added on activation and
// removed on deactivation; mesh renderers sit in a ServiceList (O(1) swap removal). The order of a
// list is not the creation order, which the drawing does not need (instances have no order); cameras
// keep the order they were enabled in, which breaks ties of depth.

#include "platform/render/render.h"

#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/render/render_meshes.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace phx {

namespace {

// A function-local static is built at its first use, so a material registered by another file's
// static initialiser still finds a table. The transparent std::less<> lets Find look up a
// string_view without making a string.
std::map<std::string, MaterialAsset, std::less<>>& MaterialTable() {
    static std::map<std::string, MaterialAsset, std::less<>> table;
    return table;
}

// Removes the first match and keeps the order of the rest, which ActiveCamera needs to break ties.
// An item that is not listed changes nothing.
template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

const char* PrimitiveMeshName(PrimitiveMesh mesh) {
    // The names stand in the order of the enumerators, since the enum's value is the index. A new
    // primitive needs its name at the same place here.
    static const char* names[kPrimitiveMeshCount] = {"Box",    "Sphere", "Capsule", "Cylinder", "Plane", "Pole",
                                                     "Figure", "Disc",   "Cone",    "Ring",     "Pit"};
    const int i = static_cast<int>(mesh);
    return i >= 0 && i < kPrimitiveMeshCount ? names[i] : "?";
}

// Compares exactly, case included: "Box" parses, "box" does not. On failure `out` keeps its old
// value.
bool ParsePrimitiveMesh(std::string_view name, PrimitiveMesh& out) {
    for (int i = 0; i < kPrimitiveMeshCount; ++i)
        if (name == PrimitiveMeshName(static_cast<PrimitiveMesh>(i))) {
            out = static_cast<PrimitiveMesh>(i);
            return true;
        }
    return false;
}

void PrimitiveBounds(PrimitiveMesh mesh, Vec3& min, Vec3& max) {
    struct Extent {
        Vec3 min, max;
    };
    // Measured from the real vertices at the first call and kept, so the bounds follow the mesh
    // builder. That first call builds every primitive once; later ones just read the table.
    static const std::array<Extent, kPrimitiveMeshCount> extents = [] {
        std::array<Extent, kPrimitiveMeshCount> e{};
        for (int k = 0; k < kPrimitiveMeshCount; ++k) {
            const render::MeshData m = render::BuildPrimitive(static_cast<PrimitiveMesh>(k));
            // The limits start inside out, so the first vertex sets both of them.
            Vec3 lo(1e9f), hi(-1e9f);
            for (const render::MeshVertex& v : m.vertices) {
                lo = glm::min(lo, Vec3(v.x, v.y, v.z));
                hi = glm::max(hi, Vec3(v.x, v.y, v.z));
            }
            e[k] = {lo, hi};
        }
        return e;
    }();
    const int k = std::clamp(static_cast<int>(mesh), 0, kPrimitiveMeshCount - 1);
    min = extents[k].min;
    max = extents[k].max;
}

// Keeps the part t0..t1 of the segment that lies between the box's faces, narrowing it axis by
// axis. The segment hits when something is left after all three; one that lies wholly inside hits
// too.
bool SegmentHitsBox(const Mat4& boxToWorld, Vec3 a, Vec3 b, float margin) {
    // In the box's own space the test is a slab test against the unit cube, the margin grown per axis
    // by the box's scale along it.
    const Mat4 toBox = glm::inverse(boxToWorld);
    // The mapping is affine, so a share t along the segment means the same point in box space as
    // in the world, and no conversion back is needed.
    const Vec3 p = Vec3(toBox * Vec4(a, 1.0f));
    const Vec3 d = Vec3(toBox * Vec4(b, 1.0f)) - p;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // A column's length is the world length of the box's edge on that axis. With an edge of 4
        // and a margin of 1, half is 0.5 + 0.25 = 0.75, which is 3 world units: half the edge plus
        // the margin.
        const float scale = glm::length(Vec3(boxToWorld[i]));
        const float half = 0.5f + (scale > 1e-6f ? margin / scale : 0.0f);
        // A segment parallel to these faces would divide by nearly zero. It is between them for
        // its whole length or not at all, so its start point decides.
        if (std::fabs(d[i]) < 1e-9f) {
            if (p[i] < -half || p[i] > half) return false;
            continue;
        }
        // For p = -2, d = 4 and half = 0.5 the segment enters at 1.5 / 4 = 0.375 and leaves at 2.5
        // / 4 = 0.625. A negative d gives the two in reverse, hence the swap.
        float near = (-half - p[i]) / d[i], far = (half - p[i]) / d[i];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        // Equal values pass, so touching an edge or a corner counts as a hit.
        if (t0 > t1) return false;
    }
    return true;
}

namespace Materials {
// Registering a name again replaces the table's entry, while holders of the earlier asset keep
// that one: they share ownership of it and do not see the new material.
MaterialAsset Register(Material material) {
    auto asset = std::make_shared<const Material>(material);
    MaterialTable()[material.name] = asset;
    return asset;
}
MaterialAsset Find(std::string_view name) {
    auto& t = MaterialTable();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}
// The first colour given for a name wins. A later call with another colour returns the existing
// material unchanged.
MaterialAsset Solid(std::string_view name, Color color) {
    if (MaterialAsset found = Find(name)) return found;
    Material m;
    m.name = std::string(name);
    m.color = color;
    return Register(std::move(m));
}
}  // namespace Materials

// ---------------------------------------------------------------------------------------------
// Components

float Camera::VerticalFieldOfView(float aspect) const {
    // A zero or negative aspect counts as a square picture, which keeps the division below
    // defined.
    const float a = aspect > 0.0f ? aspect : 1.0f;
    // Zero across means no rule across. A viewWidth of 20 at distance 10 asks for 2 * atan(1) = 90
    // degrees, and the larger of the two demands is kept.
    float across = std::clamp(horizontalFieldOfView, 0.0f, 179.0f);
    if (viewWidth > 0.0f && viewWidthDistance > 0.0f)
        across = std::max(across, glm::degrees(2.0f * std::atan(viewWidth * 0.5f / viewWidthDistance)));
    // Angles do not scale with the aspect, but the tangents of their halves do. 90 degrees across
    // at aspect 0.5 needs 2 * atan(1 / 0.5), about 127 degrees up and down, which beats a
    // fieldOfView of 60.
    float vertical = fieldOfView;
    if (across > 0.0f)
        vertical = std::max(vertical, glm::degrees(2.0f * std::atan(std::tan(glm::radians(across) * 0.5f) / a)));
    // The cap comes after both rules, so at maxFieldOfView the sides may be cut after all. The
    // outer clamp keeps the angle usable for a perspective matrix whatever the fields hold.
    return std::clamp(std::min(vertical, maxFieldOfView), 1.0f, 179.0f);
}

Mat4 Camera::ViewProjection(float aspect) const {
    const GameObject& o = gameObject();
    const Vec3 eye = o.position();
    const Rotation r = o.rotation();
    const Vec3 right = r * kVec3Right, up = r * kVec3Up, forward = r * kVec3Forward;
    // Rows right, up, -forward: the world's left-handed axes become OpenGL's right-handed view space.
    Mat4 view(1.0f);
    // glm indexes the column first, so view[c][0] for c = 0..2 fills the top row with the right
    // axis.
    for (int c = 0; c < 3; ++c) {
        view[c][0] = right[c];
        view[c][1] = up[c];
        view[c][2] = -forward[c];
    }
    // The translation is the eye's position turned into view space and negated. The third term has
    // a plus because its row already holds -forward.
    view[3][0] = -glm::dot(right, eye);
    view[3][1] = -glm::dot(up, eye);
    view[3][2] = glm::dot(forward, eye);
    // The near plane must be above zero and the far plane beyond it, or the projection's depth
    // terms break down. Near 0 and far 0 become 0.01 and 0.11.
    const float n = std::max(nearClipPlane, 0.01f);
    const float f = std::max(farClipPlane, n + 0.1f);
    Mat4 projection = glm::perspective(glm::radians(VerticalFieldOfView(aspect)), aspect > 0.0f ? aspect : 1.0f, n, f);
    // The lens shift aims the picture off its axis: clip x' = x - 2 s w (w = -z in view space), so a
    // positive shift moves what is seen left (x) or down (y).
    projection[2][0] = 2.0f * lensShift.x;
    // With y = 0.15 the term is 0.3, which lowers the picture by 0.3 of the -1..1 range, that is
    // 15 % of its height.
    projection[2][1] = 2.0f * lensShift.y;
    return projection * view;
}

// True means in front of the camera, not on the picture: `out` may lie outside `size`. When false,
// `out` is not written.
bool Camera::WorldToScreen(Vec3 world, Vec2 size, Vec2& out) const {
    const Vec4 clip = ViewProjection(size.y > 0.0f ? size.x / size.y : 1.0f) * Vec4(world, 1.0f);
    // Here w is the distance along the camera's forward axis. Testing it first avoids dividing by
    // zero and keeps points behind the camera from landing mirrored on the picture.
    if (clip.w <= 1e-5f) return false;
    const Vec3 ndc = Vec3(clip) / clip.w;
    // Clip space has y up and pixels have y down, hence the minus. On 1080 x 1920 the point (0.5,
    // 0.5) lands at (810, 480).
    out = Vec2((ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y);
    return true;
}

// An engine may run without a renderer; then nothing is registered. The other components below
// enter and leave the renderer's lists in the same way.
void Camera::OnEnable() {
    if (auto* r = Renderer::Of(engine())) r->Add(*this);
}
void Camera::OnDisable() {
    if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}
void DirectionalLight::OnEnable() {
    if (auto* r = Renderer::Of(engine())) r->Add(*this);
}
void DirectionalLight::OnDisable() {
    if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}
void MeshRenderer::OnEnable() {
    if (auto* r = Renderer::Of(engine())) r->Add(*this);
}
void MeshRenderer::OnDisable() {
    if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}
Mat4 MeshRenderer::BoundsToWorld() const {
    Vec3 lo, hi;
    PrimitiveBounds(mesh, lo, hi);
    // A negative size mirrors the mesh, but the box needs positive lengths. The lower limit gives
    // flat primitives such as Plane a little thickness, so SegmentHitsBox can invert the matrix.
    const Vec3 extent = glm::max(glm::abs((hi - lo) * size), Vec3(1e-3f));
    // Primitives that stand on y = 0 are not centred on their origin: a Cylinder with size.y = 3
    // and no offset has its middle at 1.5.
    const Vec3 middle = center + (lo + hi) * 0.5f * size;
    const Mat4& l = gameObject().localToWorld();
    Mat4 m;
    // Scaling the columns applies the extent in the object's space, before its rotation and scale.
    m[0] = l[0] * extent.x;
    m[1] = l[1] * extent.y;
    m[2] = l[2] * extent.z;
    m[3] = l * Vec4(middle, 1.0f);
    return m;
}

MeshRenderer::~MeshRenderer() {
    // An engine torn down without deactivations still must not keep a dangling entry.
    // Its object outlives it (an engine frees components first), so its engine is at hand.
    if (listIndex_ >= 0)
        if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}
void TextLabel3D::OnEnable() {
    if (auto* r = Renderer::Of(engine())) r->Add(*this);
}
void TextLabel3D::OnDisable() {
    if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}

void PathRenderer::OnEnable() {
    if (auto* r = Renderer::Of(engine())) r->Add(*this);
}
void PathRenderer::OnDisable() {
    if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}

void CaptureScreenshot(std::string path) {
    // No current engine, no renderer and no graphics all end in the same warning. The request is
    // then dropped, not kept for later.
    Engine* e = Engine::Current();
    Renderer* r = e ? Renderer::Of(*e) : nullptr;
    if (!r || !r->graphicsReady()) {
        log::Warning("No screen to capture into " + path);
        return;
    }
    r->RequestCapture(std::move(path));
}

// ---------------------------------------------------------------------------------------------
// The renderer's lists

Renderer* Renderer::Of(Engine& engine) {
    // The lookup walks the engine's few services; components cache nothing across engines.
    return engine.system<Renderer>();
}

void Renderer::Add(MeshRenderer& r) { meshes_.Add(r); }
void Renderer::Remove(MeshRenderer& r) { meshes_.Remove(r); }
// The vectors take duplicates, and EraseOne removes one entry per call, so each Add must be paired
// with one Remove. An unpaired one would leave a pointer to a component that may be gone.
void Renderer::Add(Camera& c) { cameras_.push_back(&c); }
void Renderer::Remove(Camera& c) { EraseOne(cameras_, &c); }
void Renderer::Add(DirectionalLight& l) { lights_.push_back(&l); }
void Renderer::Remove(DirectionalLight& l) { EraseOne(lights_, &l); }
void Renderer::Add(PathRenderer& p) { paths_.push_back(&p); }
void Renderer::Remove(PathRenderer& p) { EraseOne(paths_, &p); }
void Renderer::Add(TextLabel3D& l) { labels_.push_back(&l); }
void Renderer::Remove(TextLabel3D& l) { EraseOne(labels_, &l); }

// Searches anew on each call, so changes to depth or to the enabled state count at once. The
// strict > keeps the earlier camera on ties: depths 0, 1, 1 give the second.
Camera* Renderer::ActiveCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

// Without the switch or the graphics the engine's frame passes without drawing. The switch does
// not affect direct calls of DrawFrame.
void Renderer::Render() {
    if (drawEachFrame_ && graphicsReady()) DrawFrame();
}

// ---------------------------------------------------------------------------------------------
// Registration

PHX_REGISTER_COMPONENT(Camera, [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("horizontalFieldOfView", &Camera::horizontalFieldOfView);
    t.Field("viewWidth", &Camera::viewWidth);
    t.Field("viewWidthDistance", &Camera::viewWidthDistance);
    t.Field("maxFieldOfView", &Camera::maxFieldOfView);
    t.Field("lensShift", &Camera::lensShift);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("depth", &Camera::depth);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("skyColor", &Camera::skyColor);
    t.Field("fogStart", &Camera::fogStart);
    t.Field("fogEnd", &Camera::fogEnd);
});
PHX_REGISTER_COMPONENT(DirectionalLight, [](auto& t) {
    t.Field("color", &DirectionalLight::color);
    t.Field("intensity", &DirectionalLight::intensity);
    t.Field("ambient", &DirectionalLight::ambient);
    t.Field("shadowStrength", &DirectionalLight::shadowStrength);
});
// These names must agree with PrimitiveMeshName, through which FieldKind<PrimitiveMesh> reads and
// writes a mesh field.
PHX_REGISTER_ENUM(PrimitiveMesh,
                  {{"Box", PrimitiveMesh::Box},
                   {"Sphere", PrimitiveMesh::Sphere},
                   {"Capsule", PrimitiveMesh::Capsule},
                   {"Cylinder", PrimitiveMesh::Cylinder},
                   {"Plane", PrimitiveMesh::Plane},
                   {"Pole", PrimitiveMesh::Pole},
                   {"Figure", PrimitiveMesh::Figure},
                   {"Disc", PrimitiveMesh::Disc},
                   {"Cone", PrimitiveMesh::Cone},
                   {"Ring", PrimitiveMesh::Ring},
                   {"Pit", PrimitiveMesh::Pit}});

// fade, pose and poseSource are left out because they are set while the game runs.
PHX_REGISTER_COMPONENT(MeshRenderer, [](auto& t) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("sharedMaterial", &MeshRenderer::sharedMaterial);
    t.Field("center", &MeshRenderer::center);
    t.Field("size", &MeshRenderer::size);
    t.Field("castShadow", &MeshRenderer::castShadow);
});
PHX_REGISTER_COMPONENT_NAMED(TextLabel3D, "TextLabel3D", [](auto& t) {
    t.Field("text", &TextLabel3D::text);
    t.Field("color", &TextLabel3D::color);
    t.Field("fontSize", &TextLabel3D::fontSize);
});
PHX_REGISTER_COMPONENT(PathRenderer, [](auto& t) {
    t.Field("width", &PathRenderer::width);
    t.Field("extend", &PathRenderer::extend);
    t.Field("kerbWidth", &PathRenderer::kerbWidth);
    t.Field("sharedMaterial", &PathRenderer::sharedMaterial);
    t.Field("kerbMaterial", &PathRenderer::kerbMaterial);
    t.Field("groundWidth", &PathRenderer::groundWidth);
    t.Field("groundExtend", &PathRenderer::groundExtend);
    t.Field("groundMaterial", &PathRenderer::groundMaterial);
});

namespace {
// The constant exists for its initialiser, which runs at program start and registers the factory.
// The factory builds a Renderer bound to the engine it is handed.
const bool kRendererRegistered = [] {
    RegisterEngineSystem("render", 900, [](Engine& e) { return std::make_unique<Renderer>(e); });
    return true;
}();
}  // namespace

}  // namespace phx
