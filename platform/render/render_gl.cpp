// The OpenGL side of the renderer.
//
// A frame: (1) the world into a scene target of the window's size times the render scale, with the
// configuration's multisampling: the road of every PathRenderer, then every opaque mesh kind in one
// instanced call, the blob shadows in one call, the particles (small faceted balls) in one call, the
// translucent meshes far to near (one call per run of the same kind), the 3D labels in one call;
// (2) the scene target resolved and scaled into the output (the window's back buffer or an
// offscreen picture); (3) the user interface over it (render_ui.cpp), in batches split only where
// the texture changes; (4) the development overlay; (5) captures.
//
// Instance data: 3 rows of the affine world matrix, colour, emission and pose: 24 floats. The lists
// per mesh kind are reused vectors, so a frame allocates nothing once they have grown. Shading is flat
// from screen-space slopes of the world position (no normals), with one directional light, an ambient
// share and linear fog toward the camera's background colour; emission is added after the fog.
// Shaders use only what OpenGL ES 3.0 has; the version line is the one difference.

#include "platform/render/render_gl.h"

#include "platform/render/display.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/animation/particles.h"
#include "platform/render/render_font.h"
#include "platform/render/render_meshes.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/ui.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

namespace phx {

namespace {

using SteadyClock = std::chrono::steady_clock;
double MsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

constexpr const char* kVersion = "#version 330 core\n";

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aPart;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iEmission;
layout(location = 7) in vec4 iPose;
uniform mat4 uViewProj;
uniform vec3 uShoulder;  // y of the shoulders, x of the arms, y of the hips
out vec3 vWorld;
out vec4 vColor;
out vec4 vEmission;
out vec2 vLocal;
vec3 turnX(vec3 p, vec3 pivot, float a) {
    vec3 q = p - pivot;
    return pivot + vec3(q.x, q.y * cos(a) - q.z * sin(a), q.y * sin(a) + q.z * cos(a));
}
void main() {
    vec3 p = aPos;
    if (aPart > 2.5 && aPart < 3.5) p = turnX(p, vec3(0.0, uShoulder.x, 0.0), -iPose.y * 2.0);
    if (aPart > 3.5) p = turnX(p, vec3(0.0, uShoulder.x, 0.0), -iPose.z * 1.5);
    if (aPart > 0.5 && p.y > uShoulder.z) p = turnX(p, vec3(0.0, uShoulder.z, 0.0), iPose.w * 0.5);
    if (aPart > 0.5) p.y += iPose.x;
    vec4 h = vec4(p, 1.0);
    vec3 w = vec3(dot(iRow0, h), dot(iRow1, h), dot(iRow2, h));
    vWorld = w;
    vColor = iColor;
    vEmission = iEmission;
    vLocal = aPos.xz;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec4 vColor;
in vec4 vEmission;
in vec2 vLocal;
uniform vec3 uLightDir;  // the way the light travels
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end
uniform int uBlob;  // 1: a soft shadow disc, alpha from the distance to its centre
out vec4 fragColor;
void main() {
    if (uBlob == 1) {
        float r = length(vLocal) * 2.0;
        fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.45, 1.0, r)));
        return;
    }
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 c = vColor.rgb * uLightColor * (uAmbient + (1.0 - uAmbient) * diffuse);
    if (uFog.y > uFog.x) {
        float f = clamp((length(uEye - vWorld) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    c += vEmission.rgb * vEmission.a;
    fragColor = vec4(c, vColor.a);
}
)";

// World labels and the user interface share one layout: position, texture coordinates, colour and a
// mode (0: colour times texture, 1: text from the atlas's one channel, 2: a disc).
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = uTransform * vec4(aPos, 1.0);
}
)";

constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (vMode > 1.5) {
        float r = length(vUv - vec2(0.5)) * 2.0;
        float edge = fwidth(r);
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(1.0 - edge, 1.0, r)));
    } else if (vMode > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
    } else {
        fragColor = vColor * texture(uTexture, vUv);
    }
}
)";

GLuint Compile(GLenum kind, const char* body, std::string& error) {
    const GLuint s = glCreateShader(kind);
    const char* parts[2] = {kVersion, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        error = std::string("a shader did not compile: ") + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        error = std::string("a shader program did not link: ") + buf;
        return 0;
    }
    return p;
}

struct Rect {
    float x, y, w, h;  // screen pixels, top-left origin
};

}  // namespace

using namespace render_gl;

bool Renderer::Gl::Init(std::string& error) {
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
        error = "OpenGL 3.3 (or OpenGL ES 3.0) is needed";
        return false;
    }
    meshProgram = Link(kMeshVertex, kMeshFragment, error);
    if (!meshProgram) return false;
    quadProgram = Link(kQuadVertex, kQuadFragment, error);
    if (!quadProgram) return false;
    uViewProj = glGetUniformLocation(meshProgram, "uViewProj");
    uShoulder = glGetUniformLocation(meshProgram, "uShoulder");
    uLightDir = glGetUniformLocation(meshProgram, "uLightDir");
    uLightColor = glGetUniformLocation(meshProgram, "uLightColor");
    uAmbient = glGetUniformLocation(meshProgram, "uAmbient");
    uEye = glGetUniformLocation(meshProgram, "uEye");
    uFogColor = glGetUniformLocation(meshProgram, "uFogColor");
    uFog = glGetUniformLocation(meshProgram, "uFog");
    uBlob = glGetUniformLocation(meshProgram, "uBlob");
    uTransform = glGetUniformLocation(quadProgram, "uTransform");
    uTexture = glGetUniformLocation(quadProgram, "uTexture");
    for (int i = 0; i < kPrimitiveMeshCount; ++i)
        meshes[i].Create(render::BuildPrimitive(static_cast<PrimitiveMesh>(i)));
    blobs.Create(render::BuildPrimitive(PrimitiveMesh::Disc));
    particles.Create(render::BuildParticle());
    road.Create({});
    kerbs.Create({});

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(9 * sizeof(float)));
    glBindVertexArray(0);

    const std::uint8_t px[4] = {255, 255, 255, 255};
    white = MakeTexture(1, 1, GL_RGBA, px);
    if (!font.Load(error)) return false;
    atlas = MakeTexture(render::Font::kAtlasWidth, render::Font::kAtlasHeight, GL_RED, font.atlas().data());
    return glGetError() == GL_NO_ERROR || (error = "OpenGL reported an error while starting", false);
}

GLuint Renderer::Gl::MakeTexture(int w, int h, GLenum format, const void* data) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, w, h, 0, format, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GLuint Renderer::Gl::Sprite(const std::string& path) {
    auto it = sprites.find(path);
    if (it != sprites.end()) return it->second;
    std::string file;
    try {
        file = Content::PathOf(path);
    } catch (const ContentError& e) {
        log::Warning(std::string(e.what()) + "; drawing its colour");
        sprites.emplace(path, 0);
        return 0;
    }
    int w = 0, h = 0, n = 0;
    GLuint tex = 0;
    if (unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4)) {
        tex = MakeTexture(w, h, GL_RGBA, px);
        stbi_image_free(px);
    } else {
        log::Warning("The picture " + file + " could not be read; drawing its colour");
    }
    sprites.emplace(path, tex);
    return tex;
}

Renderer::Renderer(Engine& engine) : engine_(engine) {}
Renderer::~Renderer() = default;

bool Renderer::graphicsReady() const { return gl_ != nullptr; }

bool Renderer::InitGraphics(std::string& error) {
    if (gl_) return true;
    auto gl = std::make_unique<Gl>();
    if (!gl->Init(error)) return false;
    gl_ = std::move(gl);
    return true;
}

void Renderer::SetWindowOutput(int width, int height) {
    if (!gl_) return;
    gl_->offscreenOutput = false;
    gl_->outWidth = std::max(1, width);
    gl_->outHeight = std::max(1, height);
    Screen::SetSize(gl_->outWidth, gl_->outHeight);
}

void Renderer::SetOffscreenOutput(int width, int height) {
    if (!gl_) return;
    gl_->offscreenOutput = true;
    gl_->outWidth = std::max(1, width);
    gl_->outHeight = std::max(1, height);
    gl_->offscreen.Ensure(gl_->outWidth, gl_->outHeight, 1, false);
    Screen::SetSize(gl_->outWidth, gl_->outHeight);
}

namespace {

void Rows(const Mat4& m, Instance& out) {
    out.row0 = Vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    out.row1 = Vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    out.row2 = Vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
}

// The road and its kerbs as two strips sampled along the path every 1.5 units.
void BuildRoad(const SmoothPath& path, const PathRenderer& p, render::MeshData& road, render::MeshData& kerbs) {
    const float len = path.length();
    const float step = 1.5f;
    auto pointAt = [&](float s, Vec3& point, Vec3& dir) {
        if (s < 0.0f) {
            dir = path.DirectionAtDistance(0.0f);
            point = path.PointAtDistance(0.0f) + dir * s;
        } else if (s > len) {
            dir = path.DirectionAtDistance(len);
            point = path.PointAtDistance(len) + dir * (s - len);
        } else {
            point = path.PointAtDistance(s);
            dir = path.DirectionAtDistance(s);
        }
    };
    auto strip = [&](render::MeshData& m, float inner, float outer, float lift) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        int rows = 0;
        for (float s = -p.extend; s <= len + p.extend + 1e-3f && m.vertices.size() + 4 < 65000; s += step, ++rows) {
            Vec3 point, dir;
            pointAt(s, point, dir);
            Vec3 side = glm::cross(kVec3Up, dir);
            if (glm::length(side) < 1e-5f) side = kVec3Right;
            side = glm::normalize(side);
            m.vertices.push_back({point.x + side.x * inner, point.y + lift, point.z + side.z * inner, 0.0f});
            m.vertices.push_back({point.x + side.x * outer, point.y + lift, point.z + side.z * outer, 0.0f});
        }
        for (int r = 0; r + 1 < rows; ++r) {
            const auto a = static_cast<std::uint16_t>(base + r * 2);
            m.indices.insert(m.indices.end(),
                             {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 3), a,
                              static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 2)});
        }
    };
    const float half = p.width * 0.5f;
    strip(road, -half, half, 0.0f);
    strip(kerbs, -half - p.kerbWidth, -half, 0.02f);
    strip(kerbs, half, half + p.kerbWidth, 0.02f);
}

}  // namespace

void Renderer::DrawFrame() {
    if (!gl_) return;
    Gl& g = *gl_;
    const auto frameStart = SteadyClock::now();
    RenderStats st;

    const RenderPipelineAsset& settings = RenderPipeline::Active();
    const float scale = settings ? std::clamp(settings->renderScale, 0.25f, 2.0f) : 1.0f;
    int samples = settings ? std::clamp(settings->msaaSamples, 1, 8) : 4;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    const int particleBudget = settings ? std::max(0, settings->particleBudget) : 2000;
    const bool shadows = settings ? settings->shadows : true;

    const int sw = std::max(1, static_cast<int>(std::lround(g.outWidth * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(g.outHeight * scale)));
    g.scene.Ensure(sw, sh, samples, true);
    glBindFramebuffer(GL_FRAMEBUFFER, g.scene.fbo);
    glViewport(0, 0, sw, sh);
    Camera* camera = ActiveCamera();
    const Color bg = camera ? camera->backgroundColor : Color{0.1f, 0.11f, 0.14f, 1.0f};
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        const Mat4 vp = camera->ViewProjection(static_cast<float>(sw) / static_cast<float>(sh));
        const Vec3 eye = camera->gameObject().position();
        DirectionalLight* light = nullptr;
        for (DirectionalLight* l : lights_)
            if (l->isActiveAndEnabled()) {
                light = l;
                break;
            }
        const Vec3 lightDir = light ? light->gameObject().forward() : glm::normalize(Vec3(-0.35f, -1.0f, 0.45f));
        const Color lc = light ? light->color : Color{1.0f, 0.97f, 0.9f, 1.0f};
        const float li = light ? light->intensity : 1.0f;
        const float ambient = light ? std::clamp(light->ambient, 0.0f, 1.0f) : 0.45f;
        const float shadowStrength = light ? light->shadowStrength : 0.35f;

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(g.meshProgram);
        glUniformMatrix4fv(g.uViewProj, 1, GL_FALSE, &vp[0][0]);
        glUniform3f(g.uShoulder, render::kFigureShoulderY, render::kFigureShoulderX, render::kFigureHipY);
        glUniform3f(g.uLightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(g.uLightColor, lc.r * li, lc.g * li, lc.b * li);
        glUniform1f(g.uAmbient, ambient);
        glUniform3f(g.uEye, eye.x, eye.y, eye.z);
        glUniform3f(g.uFogColor, bg.r, bg.g, bg.b);
        glUniform2f(g.uFog, camera->fogStart, camera->fogEnd);
        glUniform1i(g.uBlob, 0);

        // The road: rebuilt when the path or its look changes.
        for (PathRenderer* p : paths_) {
            if (!p->isActiveAndEnabled()) continue;
            const LevelPath* lp = p->GetComponent<LevelPath>();
            if (!lp || lp->path().length() <= 0.0f) continue;
            std::uint64_t key = static_cast<std::uint64_t>(lp->path().length() * 1000.0f) ^
                (static_cast<std::uint64_t>(lp->points.size()) << 40) ^
                (static_cast<std::uint64_t>(p->width * 100) << 48) ^ reinterpret_cast<std::uintptr_t>(p);
            if (key != g.roadKey) {
                render::MeshData road, kerbs;
                BuildRoad(lp->path(), *p, road, kerbs);
                g.road.Update(road);
                g.kerbs.Update(kerbs);
                g.roadKey = key;
            }
            Instance in{};
            Rows(Mat4(1.0f), in);
            in.color = p->sharedMaterial ? ToVec4(p->sharedMaterial->color) : Vec4(0.62f, 0.6f, 0.57f, 1.0f);
            g.road.Draw(&in, 1, st.drawCalls);
            in.color = p->kerbMaterial ? ToVec4(p->kerbMaterial->color) : Vec4(0.95f, 0.95f, 0.95f, 1.0f);
            g.kerbs.Draw(&in, 1, st.drawCalls);
            break;  // one track
        }

        // Instances, per mesh kind.
        const auto fillStart = SteadyClock::now();
        for (auto& list : g.opaque) list.clear();
        g.translucent.clear();
        g.shadowList.clear();
        for (std::size_t i = 0; i < meshes_.size(); ++i) {
            detail::PrefetchAhead(meshes_.items(), i);
            const MeshRenderer& r = *meshes_[i];
            const GameObject& o = r.gameObject();
            const Mat4& l = o.localToWorld();
            Mat4 m;
            m[0] = l[0] * r.size.x;
            m[1] = l[1] * r.size.y;
            m[2] = l[2] * r.size.z;
            m[3] = l * Vec4(r.center, 1.0f);
            Instance in;
            Rows(m, in);
            const Material* mat = r.sharedMaterial.get();
            in.color = mat ? ToVec4(mat->color) : Vec4(0.7f, 0.7f, 0.7f, 1.0f);
            in.emission = mat ? ToVec4(mat->emission) : Vec4(0.0f);
            in.pose = r.pose;
            const int kind = static_cast<int>(r.mesh);
            if (r.fade < 1.0f) in.color.a *= std::max(r.fade, 0.0f);
            if ((mat && mat->transparent) || r.fade < 1.0f) {
                const Vec3 at(m[3]);
                g.translucent.push_back({glm::length(at - eye), kind, in});
            } else {
                g.opaque[kind].push_back(in);
            }
            if (r.castShadow && shadows) {
                const Vec3 at(m[3]);
                const float radius = std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[2])));
                Instance s{};
                const float d = (r.mesh == PrimitiveMesh::Figure ? 0.9f : 1.15f) * radius;
                s.row0 = Vec4(d, 0.0f, 0.0f, at.x);
                s.row1 = Vec4(0.0f, 1.0f, 0.0f, l[3].y + 0.04f);
                s.row2 = Vec4(0.0f, 0.0f, d, at.z);
                s.color = Vec4(0.0f, 0.0f, 0.0f, shadowStrength);
                g.shadowList.push_back(s);
            }
        }
        st.fillMs = MsSince(fillStart);

        for (int k = 0; k < kPrimitiveMeshCount; ++k) {
            st.instances[k] += static_cast<int>(g.opaque[k].size());
            const int before = st.drawCalls;
            g.meshes[k].Draw(g.opaque[k].data(), g.opaque[k].size(), st.drawCalls);
            st.callsPerMesh[k] += st.drawCalls - before;
            st.meshDrawCalls += st.drawCalls - before;
        }

        // Particles: small spheres that shrink as they age, within the configuration's budget.
        g.particleList.clear();
        if (ParticleSystem* ps = ParticleSystem::Of(engine_)) {
            for (ParticleEffect* e : ps->effects()) {
                for (const Particle& p : e->particles()) {
                    if (static_cast<int>(g.particleList.size()) >= particleBudget) break;
                    const float life = p.lifetime > 0.0f ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
                    const float d = e->startSize * (0.3f + 0.7f * life);
                    Instance in{};
                    in.row0 = Vec4(d, 0.0f, 0.0f, p.position.x);
                    in.row1 = Vec4(0.0f, d, 0.0f, p.position.y);
                    in.row2 = Vec4(0.0f, 0.0f, d, p.position.z);
                    in.color = ToVec4(e->startColor);
                    in.color.a = 1.0f;
                    in.emission = Vec4(e->startColor.r, e->startColor.g, e->startColor.b, 0.5f * life);
                    g.particleList.push_back(in);
                }
            }
        }
        st.particles = static_cast<int>(g.particleList.size());
        g.particles.Draw(g.particleList.data(), g.particleList.size(), st.drawCalls);

        // Blob shadows and translucent meshes blend over what is drawn, without writing depth.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUniform1i(g.uBlob, 1);
        g.blobs.Draw(g.shadowList.data(), g.shadowList.size(), st.drawCalls);
        glUniform1i(g.uBlob, 0);

        std::sort(g.translucent.begin(), g.translucent.end(),
                  [](const Gl::Translucent& a, const Gl::Translucent& b) { return a.distance > b.distance; });
        for (std::size_t i = 0; i < g.translucent.size();) {
            const int kind = g.translucent[i].mesh;
            g.runs.clear();
            for (; i < g.translucent.size() && g.translucent[i].mesh == kind; ++i)
                g.runs.push_back(g.translucent[i].instance);
            st.instances[kind] += static_cast<int>(g.runs.size());
            const int before = st.drawCalls;
            g.meshes[kind].Draw(g.runs.data(), g.runs.size(), st.drawCalls);
            st.callsPerMesh[kind] += st.drawCalls - before;
            st.meshDrawCalls += st.drawCalls - before;
        }

        // 3D labels: readable by a viewer looking along the label's forward axis.
        g.quads.clear();
        for (TextLabel3D* label : labels_) {
            if (!label->isActiveAndEnabled() || label->text.empty()) continue;
            const Mat4& l = label->gameObject().localToWorld();
            const float px = label->fontSize / g.font.lineHeight();
            render::SplitLines(label->text, g.lines);
            const auto& lines = g.lines;
            const float total = g.font.lineHeight() * static_cast<float>(lines.size());
            float baseline = -total * 0.5f + g.font.ascent();
            for (std::string_view line : lines) {
                g.glyphs.clear();
                const float width = g.font.Layout(line, g.glyphs);
                for (const render::GlyphQuad& q : g.glyphs) {
                    const float x0 = (q.x0 - width * 0.5f) * px, x1 = (q.x1 - width * 0.5f) * px;
                    const float y0 = -(q.y0 + baseline) * px, y1 = -(q.y1 + baseline) * px;
                    const Vec3 c[4] = {Vec3(l * Vec4(x0, y0, 0, 1)), Vec3(l * Vec4(x1, y0, 0, 1)),
                                       Vec3(l * Vec4(x1, y1, 0, 1)), Vec3(l * Vec4(x0, y1, 0, 1))};
                    const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
                    const int order[6] = {0, 1, 2, 0, 2, 3};
                    for (int k : order)
                        g.quads.push_back({c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], label->color.r, label->color.g,
                                           label->color.b, label->color.a, 1.0f});
                }
                baseline += g.font.lineHeight();
            }
            ++st.labels;
        }
        if (!g.quads.empty()) {
            glUseProgram(g.quadProgram);
            glUniformMatrix4fv(g.uTransform, 1, GL_FALSE, &vp[0][0]);
            DrawQuads(g.atlas, st.drawCalls);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Resolve and scale into the output.
    GLuint from = g.scene.fbo;
    if (g.scene.samples > 1 && (sw != g.outWidth || sh != g.outHeight)) {
        g.resolve.Ensure(sw, sh, 1, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolve.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = g.resolve.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.outputFbo());
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, g.outWidth, g.outHeight, GL_COLOR_BUFFER_BIT,
                      sw == g.outWidth && sh == g.outHeight ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, g.outputFbo());
    glViewport(0, 0, g.outWidth, g.outHeight);

    DrawInterface(st.drawCalls);
    DrawOverlay(st.drawCalls);

    st.meshDrawCalls = std::max(st.meshDrawCalls, 0);
    st.frameMs = MsSince(frameStart);
    stats_ = st;

    for (const std::string& path : captureRequests_) {
        std::string error;
        if (!SavePng(path, error)) log::Error(error);
    }
    captureRequests_.clear();
}

void Renderer::DrawQuads(unsigned texture, int& calls) {
    Gl& g = *gl_;
    if (g.quads.empty()) return;
    glBindVertexArray(g.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
    if (g.quads.size() > g.quadCapacity) {
        g.quadCapacity = std::max(g.quads.size(), g.quadCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.quadCapacity * sizeof(QuadVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(g.quads.size() * sizeof(QuadVertex)), g.quads.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(g.uTexture, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.quads.size()));
    glBindVertexArray(0);
    g.quads.clear();
    ++calls;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!gl_) return false;
    Gl& g = *gl_;
    width = g.outWidth;
    height = g.outHeight;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.outputFbo());
    if (!g.offscreenOutput) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

void Renderer::WaitForGpu() {
    if (gl_) glFinish();
}

bool Renderer::SavePng(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
        error = "No frame to write to " + path + ": the renderer has no graphics";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        error = "Cannot write the picture " + path;
        return false;
    }
    return true;
}

}  // namespace phx
