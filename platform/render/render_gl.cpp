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

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/navigation/level_path.h"
#include "platform/content/storage.h"
#include "platform/render/render_meshes.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cmath>

namespace phx {

namespace {

using SteadyClock = std::chrono::steady_clock;
double MsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

#ifdef __EMSCRIPTEN__
constexpr const char* kVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* kVersion = "#version 330 core\n";
#endif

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
out float vShade;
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
    // A figure is darker toward its feet and each one a shade lighter or darker than the next, so
    // that a packed crowd still reads as soldiers.
    vShade = 1.0;
    if (aPart > 0.5) {
        float grain = fract(sin(dot(vec2(iRow0.w, iRow2.w), vec2(12.9898, 78.233))) * 43758.5453);
        vShade = (0.72 + 0.28 * clamp(aPos.y / 1.45, 0.0, 1.0)) * (0.9 + 0.2 * grain);
        if (aPart > 1.5 && aPart < 2.5) vShade *= 1.12;
    }
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Opens the ground over a pit: its mouth, drawn after the road, sets the depth there to the far
// plane and leaves the colour alone, so the pit's walls below the road show through it.
constexpr const char* kPunchFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
    gl_FragDepth = 1.0;
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec4 vColor;
in vec4 vEmission;
in vec2 vLocal;
in float vShade;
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
    vec3 c = vColor.rgb * vShade * uLightColor * (uAmbient + (1.0 - uAmbient) * diffuse);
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

bool Renderer::Gl::Init(const render::Font& font, std::string& error) {
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
        error = "OpenGL 3.3 (or OpenGL ES 3.0) is needed";
        return false;
    }
    meshProgram = Link(kMeshVertex, kMeshFragment, error);
    if (!meshProgram) return false;
    quadProgram = Link(kQuadVertex, kQuadFragment, error);
    if (!quadProgram) return false;
    punchProgram = Link(kMeshVertex, kPunchFragment, error);
    if (!punchProgram) return false;
    uPunchViewProj = glGetUniformLocation(punchProgram, "uViewProj");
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
    ground.Create({});
    pitCaps.Create(render::BuildPrimitive(PrimitiveMesh::Plane));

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

GLuint Renderer::Gl::Texture(QuadTexture texture, const std::vector<std::string>& paths) {
    if (texture.kind == QuadTexture::Kind::White) return white;
    if (texture.kind == QuadTexture::Kind::Atlas) return atlas;
    const auto index = static_cast<std::size_t>(texture.picture);
    if (index >= paths.size()) return white;
    if (pictures.size() <= index) pictures.resize(paths.size(), ~0u);
    GLuint& tex = pictures[index];
    if (tex == ~0u) {
        tex = 0;
        std::string file;
        try {
            file = Content::PathOf(paths[index]);
        } catch (const ContentError& e) {
            log::Warning(std::string(e.what()) + "; drawing its colour");
            return white;
        }
        int w = 0, h = 0, n = 0;
        if (unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4)) {
            tex = MakeTexture(w, h, GL_RGBA, px);
            stbi_image_free(px);
        } else {
            log::Warning("The picture " + file + " could not be read; drawing its colour");
        }
    }
    return tex ? tex : white;
}

Renderer::Renderer(Engine& engine) : engine_(engine) {}
Renderer::~Renderer() = default;

bool Renderer::graphicsReady() const { return gl_ != nullptr; }

bool Renderer::InitGraphics(std::string& error) {
    if (gl_) return true;
    if (!EnsureFont()) {
        error = fontError_;
        return false;
    }
    auto gl = std::make_unique<Gl>();
    if (!gl->Init(font_, error)) return false;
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

// The road and its kerbs as strips sampled along the path every 1.5 units, on a wider strip of ground
// sampled every 6.
void BuildRoad(const SmoothPath& path, const PathRenderer& p, render::MeshData& road, render::MeshData& kerbs,
               render::MeshData& ground) {
    const float len = path.length();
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
    auto strip = [&](render::MeshData& m, float inner, float outer, float lift, float extend = -1.0f,
                     float every = 1.5f) {
        if (extend < 0.0f) extend = p.extend;
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        int rows = 0;
        for (float s = -extend; s <= len + extend + 1e-3f && m.vertices.size() + 4 < 65000; s += every, ++rows) {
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
    if (p.groundWidth > 0.0f)
        strip(ground, -p.groundWidth * 0.5f, p.groundWidth * 0.5f, -0.06f, std::max(p.groundExtend, p.extend), 6.0f);
}

}  // namespace

void Renderer::DrawFrame() {
    if (!gl_) return;
    const auto frameStart = SteadyClock::now();
    stats_ = {};
    GatherFrame(gl_->outWidth, gl_->outHeight);
    BeginScene();
    if (frame_.hasCamera) {
        DrawRoad();
        OpenPits();
        DrawOpaque();
        DrawSky();
        DrawParticles();
        DrawShadows();
        DrawTranslucent();
        DrawLabels();
    }
    ResolveScene();
    DrawInterfaceList(interface_, true);
    DrawInterfaceList(overlayList_, false);
    stats_.frameMs = MsSince(frameStart);
    FinishFrame();
}

// The scene target at the scene's size, cleared to the background, and the mesh program's
// uniforms for the view and the light.
void Renderer::BeginScene() {
    Gl& g = *gl_;
    const FrameLists& f = frame_;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    g.scene.Ensure(f.sceneWidth, f.sceneHeight, std::min(f.msaaSamples, static_cast<int>(maxSamples)), true);
    glBindFramebuffer(GL_FRAMEBUFFER, g.scene.fbo);
    glViewport(0, 0, f.sceneWidth, f.sceneHeight);
    const Color bg = f.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!f.hasCamera) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(g.meshProgram);
    glUniformMatrix4fv(g.uViewProj, 1, GL_FALSE, &f.viewProjection[0][0]);
    glUniform3f(g.uShoulder, render::kFigureShoulderY, render::kFigureShoulderX, render::kFigureHipY);
    glUniform3f(g.uLightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    glUniform3f(g.uLightColor, f.lightColor.x, f.lightColor.y, f.lightColor.z);
    glUniform1f(g.uAmbient, f.ambient);
    glUniform3f(g.uEye, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(g.uFogColor, bg.r, bg.g, bg.b);
    glUniform2f(g.uFog, f.fogStart, f.fogEnd);
    glUniform1i(g.uBlob, 0);
}

// The sky's gradient on the far plane after the opaque meshes, so it fills only what they left empty.
void Renderer::DrawSky() {
    Gl& g = *gl_;
    if (frame_.skyQuads.empty()) return;
    glDepthMask(GL_FALSE);
    glUseProgram(g.quadProgram);
    const Mat4 identity(1.0f);
    glUniformMatrix4fv(g.uTransform, 1, GL_FALSE, &identity[0][0]);
    DrawQuads(frame_.skyQuads.data(), frame_.skyQuads.size(), g.white);
    glDepthMask(GL_TRUE);
    glUseProgram(g.meshProgram);
}

// The pits' mouths open the road's depth (all of them in one call), before anything else is drawn
// over the road; their walls then draw with the opaque meshes.
void Renderer::OpenPits() {
    Gl& g = *gl_;
    const std::vector<Instance>& pits = frame_.opaque[static_cast<int>(PrimitiveMesh::Pit)];
    if (pits.empty()) return;
    glUseProgram(g.punchProgram);
    glUniformMatrix4fv(g.uPunchViewProj, 1, GL_FALSE, &frame_.viewProjection[0][0]);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    g.pitCaps.Draw(pits.data(), pits.size(), stats_.drawCalls);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(g.meshProgram);
}

// The road: its geometry built again when the track's key changes.
void Renderer::DrawRoad() {
    Gl& g = *gl_;
    const FrameLists& f = frame_;
    if (!f.road) return;
    if (f.roadKey != g.roadKey) {
        render::MeshData road, kerbs, ground;
        BuildRoad(f.road->GetComponent<LevelPath>()->path(), *f.road, road, kerbs, ground);
        g.road.Update(road);
        g.kerbs.Update(kerbs);
        g.ground.Update(ground);
        g.roadKey = f.roadKey;
    }
    Instance in{};
    Rows(Mat4(1.0f), in);
    in.color = f.roadColor;
    g.road.Draw(&in, 1, stats_.drawCalls);
    in.color = f.kerbColor;
    g.kerbs.Draw(&in, 1, stats_.drawCalls);
    // The ground after the road, which hides most of what lies under it.
    in.color = f.groundColor;
    g.ground.Draw(&in, 1, stats_.drawCalls);
}

// Every opaque mesh kind in one instanced call.
void Renderer::DrawOpaque() {
    Gl& g = *gl_;
    RenderStats& st = stats_;
    st.fillMs = frame_.fillMs;
    for (int k = 0; k < kPrimitiveMeshCount; ++k) {
        const std::vector<Instance>& list = frame_.opaque[k];
        st.instances[k] += static_cast<int>(list.size());
        const int before = st.drawCalls;
        g.meshes[k].Draw(list.data(), list.size(), st.drawCalls);
        st.callsPerMesh[k] += st.drawCalls - before;
        st.meshDrawCalls += st.drawCalls - before;
    }
}

void Renderer::DrawParticles() {
    stats_.particles = static_cast<int>(frame_.particles.size());
    gl_->particles.Draw(frame_.particles.data(), frame_.particles.size(), stats_.drawCalls);
}

// Blob shadows and translucent meshes blend over what is drawn, without writing depth.
void Renderer::DrawShadows() {
    Gl& g = *gl_;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUniform1i(g.uBlob, 1);
    g.blobs.Draw(frame_.shadows.data(), frame_.shadows.size(), stats_.drawCalls);
    glUniform1i(g.uBlob, 0);
}

// Far to near, one call per run of the same mesh kind.
void Renderer::DrawTranslucent() {
    Gl& g = *gl_;
    RenderStats& st = stats_;
    const std::vector<FrameLists::Translucent>& list = frame_.translucent;
    for (std::size_t i = 0; i < list.size();) {
        const int kind = list[i].mesh;
        g.runs.clear();
        for (; i < list.size() && list[i].mesh == kind; ++i) g.runs.push_back(list[i].instance);
        st.instances[kind] += static_cast<int>(g.runs.size());
        const int before = st.drawCalls;
        g.meshes[kind].Draw(g.runs.data(), g.runs.size(), st.drawCalls);
        st.callsPerMesh[kind] += st.drawCalls - before;
        st.meshDrawCalls += st.drawCalls - before;
    }
}

void Renderer::DrawLabels() {
    Gl& g = *gl_;
    stats_.labels = frame_.labels;
    if (!frame_.labelQuads.empty()) {
        glUseProgram(g.quadProgram);
        glUniformMatrix4fv(g.uTransform, 1, GL_FALSE, &frame_.viewProjection[0][0]);
        DrawQuads(frame_.labelQuads.data(), frame_.labelQuads.size(), g.atlas);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The scene target resolved and scaled into the output, which the interface is drawn on.
void Renderer::ResolveScene() {
    Gl& g = *gl_;
    const int sw = frame_.sceneWidth, sh = frame_.sceneHeight;
    GLuint from = g.scene.fbo;
#ifdef __EMSCRIPTEN__
    // WebGL blits a multisampled buffer only into one of its own format, which the page's is not.
    constexpr bool kResolveAlways = true;
#else
    constexpr bool kResolveAlways = false;
#endif
    if (g.scene.samples > 1 && (kResolveAlways || sw != g.outWidth || sh != g.outHeight)) {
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
}

// Screen-pixel quads over the output, one call per run of batches on the same texture. The
// interface blends its alpha separately so a translucent panel leaves the picture opaque.
void Renderer::DrawInterfaceList(const InterfaceList& list, bool separateAlpha) {
    Gl& g = *gl_;
    if (list.batches().empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (separateAlpha)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.quadProgram);
    const Mat4 ortho =
        glm::ortho(0.0f, static_cast<float>(g.outWidth), static_cast<float>(g.outHeight), 0.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(g.uTransform, 1, GL_FALSE, &ortho[0][0]);
    const QuadVertex* v = list.vertices().data();
    const auto& batches = list.batches();
    for (std::size_t i = 0; i < batches.size();) {
        const GLuint texture = g.Texture(batches[i].texture, pictures_);
        const std::uint32_t first = batches[i].first;
        std::uint32_t count = 0;
        for (; i < batches.size() && g.Texture(batches[i].texture, pictures_) == texture; ++i)
            count += batches[i].count;
        if (count > 0) DrawQuads(v + first, count, texture);
    }
    glDisable(GL_BLEND);
}

// Captures asked for, from the frame just drawn.
void Renderer::FinishFrame() {
    stats_.meshDrawCalls = std::max(stats_.meshDrawCalls, 0);
    for (const std::string& path : captureRequests_) {
        std::string error;
        if (!SavePng(path, error)) log::Error(error);
    }
    captureRequests_.clear();
}

void Renderer::DrawQuads(const QuadVertex* quads, std::size_t count, unsigned texture) {
    Gl& g = *gl_;
    if (count == 0) return;
    glBindVertexArray(g.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
    if (count > g.quadCapacity) {
        g.quadCapacity = std::max(count, g.quadCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.quadCapacity * sizeof(QuadVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(QuadVertex)), quads);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(g.uTexture, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    glBindVertexArray(0);
    ++stats_.drawCalls;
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

namespace {
void WriteWhole(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw StorageError(path + ": cannot be opened for writing");
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    if (std::fclose(f) != 0 || !ok) throw StorageError(path + ": the write failed (is the disk full?)");
}
}  // namespace

bool Renderer::SavePng(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
        error = "No frame to write to " + path + ": the renderer has no graphics";
        return false;
    }
    std::string png;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, px.data(), w * 4)) {
        error = "Cannot encode the picture " + path;
        return false;
    }
    // Whole or not at all: a full disk leaves the picture that was there. A device or a pipe
    // (/dev/stdout) cannot be replaced; it is written to, and a short write is a failure too.
    try {
        // A picture goes into a folder that is there; it makes none.
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
            throw StorageError(path + ": there is no folder " + parent.string());
        if (Storage::Exists(path) && !Storage::FileExists(path) && !std::filesystem::is_directory(path, ec))
            WriteWhole(path, png);
        else
            Storage::WriteFileAtomic(path, png);
    } catch (const StorageError& e) {
        error = std::string("Cannot write the picture: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace phx
