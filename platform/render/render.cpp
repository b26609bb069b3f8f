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

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <mutex>

namespace phx {

namespace {

std::map<std::string, MaterialAsset, std::less<>>& MaterialTable() {
    static std::map<std::string, MaterialAsset, std::less<>> table;
    return table;
}

int g_screenWidth = 1080;
int g_screenHeight = 1920;

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

const char* PrimitiveMeshName(PrimitiveMesh mesh) {
    static const char* names[kPrimitiveMeshCount] = {"Box",   "Sphere", "Capsule", "Cylinder",
                                                     "Plane", "Pole",   "Figure",  "Disc"};
    const int i = static_cast<int>(mesh);
    return i >= 0 && i < kPrimitiveMeshCount ? names[i] : "?";
}

bool ParsePrimitiveMesh(std::string_view name, PrimitiveMesh& out) {
    for (int i = 0; i < kPrimitiveMeshCount; ++i)
        if (name == PrimitiveMeshName(static_cast<PrimitiveMesh>(i))) {
            out = static_cast<PrimitiveMesh>(i);
            return true;
        }
    return false;
}

namespace Materials {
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
MaterialAsset Solid(std::string_view name, Color color) {
    if (MaterialAsset found = Find(name)) return found;
    Material m;
    m.name = std::string(name);
    m.color = color;
    return Register(std::move(m));
}
}  // namespace Materials

namespace Screen {
int width() { return g_screenWidth; }
int height() { return g_screenHeight; }
void SetSize(int width, int height) {
    if (width > 0 && height > 0) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
}
}  // namespace Screen

// ---------------------------------------------------------------------------------------------
// Components

Mat4 Camera::ViewProjection(float aspect) const {
    const GameObject& o = gameObject();
    const Vec3 eye = o.position();
    const Rotation r = o.rotation();
    const Vec3 right = r * kVec3Right, up = r * kVec3Up, forward = r * kVec3Forward;
    // Rows right, up, -forward: the world's left-handed axes become OpenGL's right-handed view space.
    Mat4 view(1.0f);
    for (int c = 0; c < 3; ++c) {
        view[c][0] = right[c];
        view[c][1] = up[c];
        view[c][2] = -forward[c];
    }
    view[3][0] = -glm::dot(right, eye);
    view[3][1] = -glm::dot(up, eye);
    view[3][2] = glm::dot(forward, eye);
    const float n = std::max(nearClipPlane, 0.01f);
    const float f = std::max(farClipPlane, n + 0.1f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect > 0.0f ? aspect : 1.0f, n, f) *
        view;
}

bool Camera::WorldToScreen(Vec3 world, Vec2 size, Vec2& out) const {
    const Vec4 clip = ViewProjection(size.y > 0.0f ? size.x / size.y : 1.0f) * Vec4(world, 1.0f);
    if (clip.w <= 1e-5f) return false;
    const Vec3 ndc = Vec3(clip) / clip.w;
    out = Vec2((ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y);
    return true;
}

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
MeshRenderer::~MeshRenderer() {
    // An engine torn down without deactivations still must not keep a dangling entry.
    if (listIndex_ >= 0)
        if (Engine* e = Engine::Current())
            if (auto* r = Renderer::Of(*e)) r->Remove(*this);
}
void PathRenderer::OnEnable() {
    if (auto* r = Renderer::Of(engine())) r->Add(*this);
}
void PathRenderer::OnDisable() {
    if (auto* r = Renderer::Of(engine())) r->Remove(*this);
}

void CaptureScreenshot(std::string path) {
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
void Renderer::Add(Camera& c) { cameras_.push_back(&c); }
void Renderer::Remove(Camera& c) { EraseOne(cameras_, &c); }
void Renderer::Add(DirectionalLight& l) { lights_.push_back(&l); }
void Renderer::Remove(DirectionalLight& l) { EraseOne(lights_, &l); }
void Renderer::Add(PathRenderer& p) { paths_.push_back(&p); }
void Renderer::Remove(PathRenderer& p) { EraseOne(paths_, &p); }
void Renderer::Add(TextLabel3D& l) { labels_.push_back(&l); }
void Renderer::Remove(TextLabel3D& l) { EraseOne(labels_, &l); }

Camera* Renderer::ActiveCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void Renderer::Render() {
    if (drawEachFrame_ && graphicsReady()) DrawFrame();
}

// ---------------------------------------------------------------------------------------------
// Registration

PHX_REGISTER_COMPONENT(Camera, [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("depth", &Camera::depth);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("fogStart", &Camera::fogStart);
    t.Field("fogEnd", &Camera::fogEnd);
});
PHX_REGISTER_COMPONENT(DirectionalLight, [](auto& t) {
    t.Field("color", &DirectionalLight::color);
    t.Field("intensity", &DirectionalLight::intensity);
    t.Field("ambient", &DirectionalLight::ambient);
    t.Field("shadowStrength", &DirectionalLight::shadowStrength);
});
PHX_REGISTER_ENUM(PrimitiveMesh, {{"Box", PrimitiveMesh::Box},
                                  {"Sphere", PrimitiveMesh::Sphere},
                                  {"Capsule", PrimitiveMesh::Capsule},
                                  {"Cylinder", PrimitiveMesh::Cylinder},
                                  {"Plane", PrimitiveMesh::Plane},
                                  {"Pole", PrimitiveMesh::Pole},
                                  {"Figure", PrimitiveMesh::Figure},
                                  {"Disc", PrimitiveMesh::Disc}});

PHX_REGISTER_COMPONENT(MeshRenderer, [](auto& t) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("sharedMaterial", &MeshRenderer::sharedMaterial);
    t.Field("center", &MeshRenderer::center);
    t.Field("size", &MeshRenderer::size);
    t.Field("castShadow", &MeshRenderer::castShadow);
});
PHX_REGISTER_COMPONENT(PathRenderer, [](auto& t) {
    t.Field("width", &PathRenderer::width);
    t.Field("extend", &PathRenderer::extend);
    t.Field("kerbWidth", &PathRenderer::kerbWidth);
    t.Field("sharedMaterial", &PathRenderer::sharedMaterial);
    t.Field("kerbMaterial", &PathRenderer::kerbMaterial);
});

namespace {
const bool kRendererRegistered = [] {
    RegisterEngineSystem("render", 900, [](Engine& e) { return std::make_unique<Renderer>(e); });
    return true;
}();
}  // namespace

}  // namespace phx
