#pragma once
// A frame as plain lists: what Renderer::GatherFrame finds in the scene (headless, no GL), and what
// the renderer's passes then submit to OpenGL (render_gl.cpp). Nothing here touches GL, so a test
// can gather a frame without a display and look at what would be drawn.
//
// Guarantees:
// - Opaque mesh instances are listed by mesh kind in the order of the renderer's mesh list; the
//   translucent ones far to near from the camera; blob shadows and particles in their own lists
//   (particles within the configuration's budget); 3D labels as quads in world space (the font's
//   atlas); the interface and the development overlay as screen-pixel quads in batches that change
//   texture only where the next quad's texture differs.
// - With no camera the world lists stay empty; the interface is gathered all the same.
// - The lists are reused: a frame allocates nothing once they have grown to the scene's size.
//
// The interface reaches the renderer through InterfaceSource: the widgets' own room (platform/ui)
// implements it and fills an InterfaceList, so the renderer knows no widget.

#include "platform/core/types.h"
#include "platform/render/render_font.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace phx {

inline constexpr int kFrameMeshKinds = 11;  // kPrimitiveMeshCount (render.h)

// One mesh instance as the GPU reads it: 3 rows of the affine world matrix, colour, emission, pose.
struct MeshInstance {
    Vec4 row0, row1, row2;
    Vec4 color;
    Vec4 emission;
    Vec4 pose;
};
static_assert(sizeof(MeshInstance) == 24 * sizeof(float));

// One corner of a textured quad: position, texture coordinates, colour and a mode (0: colour times
// texture, 1: text from the font atlas's one channel, 2: a disc).
struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float mode;
};

// A texture a quad names: the white pixel, the font's atlas, or a content picture (an index into the
// renderer's picture table; a picture that cannot be read draws as white).
struct QuadTexture {
    enum class Kind : std::uint8_t { White, Atlas, Picture } kind = Kind::White;
    int picture = -1;
    bool operator==(const QuadTexture&) const = default;
    static QuadTexture White() { return {}; }
    static QuadTexture Atlas() { return {Kind::Atlas, -1}; }
};

// Screen-pixel quads (y down) in batches by texture, filled by the interface.
class InterfaceList {
public:
    struct Batch {
        QuadTexture texture;
        std::uint32_t first = 0, count = 0;  // vertices
    };

    InterfaceList(const render::Font& font, std::vector<std::string>& pictures,
                  std::unordered_map<std::string, int>& pictureIndex)
        : font_(font), pictures_(pictures), pictureIndex_(pictureIndex) {}

    const render::Font& font() const { return font_; }
    // The texture of a content picture by its path (kept once for the renderer's life).
    QuadTexture Picture(const std::string& path);
    // The texture of the quads that follow; a batch starts at the first quad on a new texture.
    void Use(QuadTexture texture);
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Vec4 color, float mode);

    void Clear();
    const std::vector<QuadVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    // Scratch for text layout, reused.
    std::vector<render::GlyphQuad> glyphs;
    std::vector<std::string_view> lines;

private:
    const render::Font& font_;
    std::vector<std::string>& pictures_;
    std::unordered_map<std::string, int>& pictureIndex_;
    std::vector<QuadVertex> vertices_;
    std::vector<Batch> batches_;
    QuadTexture current_;
};

// What draws the interface: platform/ui's widgets. An engine service implementing it is found by the
// renderer; `screen` is the output's size in pixels.
class InterfaceSource {
public:
    virtual ~InterfaceSource() = default;
    virtual void GatherInterface(InterfaceList& out, Vec2 screen) = 0;
};

class PathRenderer;

struct FrameLists {
    // The output and the scene target (the output scaled by the configuration's render scale).
    int outWidth = 1, outHeight = 1;
    int sceneWidth = 1, sceneHeight = 1;
    int msaaSamples = 4;  // asked for; the driver may allow fewer

    // The view. Without a camera only `background` counts.
    bool hasCamera = false;
    Mat4 viewProjection{1.0f};
    Vec3 eye{0.0f};
    Color background{0.1f, 0.11f, 0.14f, 1.0f};
    float fogStart = 0.0f, fogEnd = 0.0f;
    Vec3 lightDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    Vec3 lightColor{1.0f};  // times its intensity
    float ambient = 0.45f;

    // The road: the first enabled PathRenderer with a path, and a key that changes with its shape.
    const PathRenderer* road = nullptr;
    std::uint64_t roadKey = 0;
    Vec4 roadColor{0.0f}, kerbColor{0.0f}, groundColor{0.0f};
    // The sky: a quad in clip space from the horizon up, the horizon's colour fading to the sky's.
    std::vector<QuadVertex> skyQuads;

    std::array<std::vector<MeshInstance>, kFrameMeshKinds> opaque;
    struct Translucent {
        float distance;
        int mesh;
        MeshInstance instance;
    };
    std::vector<Translucent> translucent;  // far to near
    std::vector<MeshInstance> shadows;
    std::vector<MeshInstance> particles;
    std::vector<QuadVertex> labelQuads;  // world space, the font's atlas
    int labels = 0;
    double fillMs = 0.0;  // CPU time filling the mesh instances
};

}  // namespace phx
