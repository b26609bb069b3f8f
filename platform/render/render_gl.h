/*
 * Wraps raw OpenGL object names in small structs that create, refill and delete them, and gathers
 * these in one state object for the renderer. A GpuMesh takes its geometry in Create, can swap it
 * in Update, and in Draw uploads the instances and issues the call. A Target builds its
 * framebuffer on demand in Ensure. Neither struct has a destructor, so copies share the same GL
 * names, and the destructor of Gl calls Destroy on the ones it holds. In both, a zero vao or fbo
 * means nothing has been created yet.
 */
#pragma once
// The renderer's OpenGL state (private to platform/render/render_gl.cpp): the programs, the
// primitives' buffers with their instance buffers, the targets a frame is drawn into and the
// textures. Everything here needs the current context that Renderer::InitGraphics was called with.

#include "platform/core/log.h"
#include "platform/render/frame.h"
#include "platform/render/render.h"
#include "platform/render/render_meshes.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace phx {
namespace render_gl {

using Instance = MeshInstance;
using QuadVertex = phx::QuadVertex;

inline Vec4 ToVec4(Color c) { return Vec4(c.r, c.g, c.b, c.a); }

// Geometry with its own instance buffer.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    std::size_t capacity = 0;  // instances the buffer holds

    // Records the whole vertex layout in the vertex array once, so Draw only has to bind that.
    // Attributes 0 and 1 advance per vertex, 2 to 7 per instance.
    void Create(const render::MeshData& m) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glGenBuffers(1, &instances);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(render::MeshVertex)),
                     m.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(render::MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        // The fourth float of a vertex, 12 bytes in, is the part number that the mesh builders
        // write.
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(render::MeshVertex),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        // The vertex array remembers this binding, so it must be made while vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint16_t)),
                     m.indices.data(), GL_STATIC_DRAW);
        indexCount = static_cast<GLsizei>(m.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        // Feeds the first 96 bytes of an Instance to the shader as six vec4s, 16 bytes apart: i =
        // 2 gives attribute 4 at byte 32. Reordering the fields of MeshInstance changes what the
        // shader reads.
        for (int i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(i * 4 * sizeof(float)));
            // A divisor of 1 steps the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(2 + i, 1);
        }
        glBindVertexArray(0);
    }
    // Needs an earlier Create, since it refills the existing buffers. The new mesh may be larger
    // or smaller because glBufferData reallocates the storage, and the buffer names stay the same,
    // so the recorded layout still holds. An empty mesh sets indexCount to 0, which makes Draw
    // skip it.
    void Update(const render::MeshData& m) {
        // Bound first so that the index buffer binding below lands in this vertex array and not in
        // another one.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(render::MeshVertex)),
                     m.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint16_t)),
                     m.indices.data(), GL_STATIC_DRAW);
        indexCount = static_cast<GLsizei>(m.indices.size());
        glBindVertexArray(0);
    }
    // One instanced call for `count` instances from `data`.
    void Draw(const Instance* data, std::size_t count, int& calls) {
        if (count == 0 || indexCount == 0) return;
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        if (count > capacity) {
            // Growth at least doubles, so a slowly rising count rarely reallocates: 10 instances
            // give a capacity of 10, then 11 give 20, then 50 give 50.
            capacity = std::max<std::size_t>(count, capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Instance)), nullptr,
                         GL_STREAM_DRAW);
        }
        // Overwrites from the start of the buffer on each call. GL keeps command order, so an
        // earlier draw from the same buffer still sees its own instances.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(Instance)), data);
        glBindVertexArray(vao);
        // The index type must match the 16-bit indices uploaded above, which limits a mesh to
        // 65536 vertices.
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
        glBindVertexArray(0);
        ++calls;
    }
    void Destroy() {
        // Together with zeroing vao below, makes a second call, or one without Create, do nothing.
        if (!vao) return;
        glDeleteVertexArrays(1, &vao);
        GLuint b[3] = {vbo, ibo, instances};
        glDeleteBuffers(3, b);
        vao = 0;
    }
};

// A colour target with depth, multisampled or not, optionally readable as a texture.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 1;

    void Ensure(int w, int h, int s, bool withDepth) {
        // Cheap to call repeatedly: the target is rebuilt only when its size or sample count
        // changes.
        if (fbo && w == width && h == height && s == samples) return;
        Destroy();
        width = w;
        height = h;
        samples = s;
        glGenFramebuffers(1, &fbo);
        // A rebuild leaves this framebuffer bound, while the early return above changes no
        // binding, so callers must bind the one they want.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const auto attach = [&](GLuint& buffer, GLenum format, GLenum attachment) {
            glGenRenderbuffers(1, &buffer);
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            // Colour and depth go through the same branch because a framebuffer is complete only
            // if its attachments agree on the sample count.
            if (s > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
        };
        attach(color, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        if (withDepth) attach(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
        // Failure is only logged and the target is kept, so later calls with the same size return
        // early and don't repeat the message.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log::Error("The renderer's " + std::to_string(w) + " x " + std::to_string(h) + " target is incomplete");
    }
    void Destroy() {
        if (!fbo) return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
    }
};

}  // namespace render_gl

// Owns the GL names it holds, so it must not be copied, and its context must still be current when
// it is destroyed.
class Renderer::Gl {
    using GpuMesh = render_gl::GpuMesh;
    using Target = render_gl::Target;
    using Instance = render_gl::Instance;
    using QuadVertex = render_gl::QuadVertex;

public:
    GLuint meshProgram = 0, quadProgram = 0, punchProgram = 0;
    // GL ignores writes to uniform location -1, so a uniform that was not found is harmless to
    // set.
    GLint uPunchViewProj = -1;
    GLint uViewProj = -1, uShoulder = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uEye = -1, uFogColor = -1,
          uFog = -1, uBlob = -1;
    GLint uTransform = -1, uTexture = -1;
    std::array<GpuMesh, kPrimitiveMeshCount> meshes;
    GpuMesh blobs, particles, road, kerbs, ground, pitCaps;
    GLuint quadVao = 0, quadVbo = 0;
    std::size_t quadCapacity = 0;
    GLuint white = 0, atlas = 0;
    Target scene, resolve, offscreen;
    bool offscreenOutput = false;
    int outWidth = 1, outHeight = 1;

    std::vector<Instance> runs;  // a run of translucent instances of one kind
    std::vector<GLuint> pictures;  // by the renderer's picture index (0: could not be read; ~0: not yet loaded)
    std::uint64_t roadKey = 0;

    ~Gl() {
        for (auto& m : meshes) m.Destroy();
        blobs.Destroy();
        particles.Destroy();
        road.Destroy();
        kerbs.Destroy();
        ground.Destroy();
        pitCaps.Destroy();
        scene.Destroy();
        resolve.Destroy();
        offscreen.Destroy();
        if (quadVao) glDeleteVertexArrays(1, &quadVao);
        if (quadVbo) glDeleteBuffers(1, &quadVbo);
        for (GLuint tex : pictures)
            if (tex && tex != ~0u) glDeleteTextures(1, &tex);
        // Zero names are ignored by the delete calls here and below, so this also works after an
        // Init that stopped halfway.
        GLuint t[2] = {white, atlas};
        glDeleteTextures(2, t);
        glDeleteProgram(meshProgram);
        glDeleteProgram(quadProgram);
        glDeleteProgram(punchProgram);
    }

    bool Init(const render::Font& font, std::string& error);

    static GLuint MakeTexture(int w, int h, GLenum format, const void* data);

    // The texture of a quad: a content picture is loaded the first time it is named (0 when it
    // could not be read, which draws as white; a warning says so).
    GLuint Texture(QuadTexture texture, const std::vector<std::string>& paths);

    // Framebuffer 0 is the default one, normally the window.
    GLuint outputFbo() const { return offscreenOutput ? offscreen.fbo : 0; }
};

}  // namespace phx
