// Low-poly primitives: each built from a few parametric pieces (a box, a ring-and-cap solid of
// revolution) appended into one index list, so a figure is one mesh of several parts.
// Segment counts stay small on purpose: the look is faceted and a crowd of thousands stays cheap.

#include "platform/render/render_meshes.h"

#include <cmath>
#include <numbers>

namespace phx::render {
namespace {

void AddBox(MeshData& m, Vec3 c, Vec3 half, float part) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    for (int i = 0; i < 8; ++i) {
        const float x = c.x + ((i & 1) ? half.x : -half.x);
        const float y = c.y + ((i & 2) ? half.y : -half.y);
        const float z = c.z + ((i & 4) ? half.z : -half.z);
        m.vertices.push_back({x, y, z, part});
    }
    static const std::uint16_t faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                            2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    for (std::uint16_t f : faces) m.indices.push_back(static_cast<std::uint16_t>(base + f));
}

// A solid of revolution about the y axis through `c`: `profile` gives (radius, y) pairs from bottom
// to top; a radius of 0 closes that end in a point.
void AddLathe(MeshData& m, Vec3 c, const std::vector<Vec2>& profile, int segments, float part, bool caps = true) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    for (const Vec2& p : profile)
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
            m.vertices.push_back({c.x + p.x * std::cos(a), c.y + p.y, c.z + p.x * std::sin(a), part});
        }
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int s1 = (s + 1) % segments;
            const auto a = static_cast<std::uint16_t>(base + r * segments + s);
            const auto b = static_cast<std::uint16_t>(base + r * segments + s1);
            const auto d = static_cast<std::uint16_t>(base + (r + 1) * segments + s);
            const auto e = static_cast<std::uint16_t>(base + (r + 1) * segments + s1);
            m.indices.insert(m.indices.end(), {a, b, e, a, e, d});
        }
    // Flat caps where the profile ends with a radius.
    auto cap = [&](int ring, float y) {
        if (profile[ring].x <= 0.0f) return;
        const auto centre = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.push_back({c.x, c.y + y, c.z, part});
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint16_t>(base + ring * segments + s);
            const auto b = static_cast<std::uint16_t>(base + ring * segments + (s + 1) % segments);
            m.indices.insert(m.indices.end(), {centre, a, b});
        }
    };
    if (!caps) return;
    cap(0, profile.front().y);
    cap(rings - 1, profile.back().y);
}

std::vector<Vec2> SphereProfile(float radius, int rings) {
    std::vector<Vec2> p;
    for (int i = 0; i <= rings; ++i) {
        const float t = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(rings);
        p.push_back({radius * std::sin(t), -radius * std::cos(t)});
    }
    return p;
}

// A capsule of `radius` from y = y0 to y = y1 (overall), as rings of two half spheres.
std::vector<Vec2> CapsuleProfile(float radius, float y0, float y1, int halfRings) {
    std::vector<Vec2> p;
    for (int i = 0; i <= halfRings; ++i) {
        const float t = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(halfRings);
        p.push_back({radius * std::sin(t), y0 + radius - radius * std::cos(t)});
    }
    for (int i = 0; i <= halfRings; ++i) {
        const float t = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(halfRings);
        p.push_back({radius * std::cos(t), y1 - radius + radius * std::sin(t)});
    }
    return p;
}

MeshData Figure() {
    MeshData m;
    // Legs and body in one capsule, a round head, two arms hanging from the shoulders.
    AddLathe(m, Vec3(0.0f), CapsuleProfile(0.3f, 0.0f, 1.45f, 3), 7, 1.0f);
    AddLathe(m, Vec3(0.0f, 1.62f, 0.0f), SphereProfile(0.2f, 4), 7, 2.0f);
    const float armTop = kFigureShoulderY, armLength = 0.62f;
    AddBox(m, Vec3(kFigureShoulderX, armTop - armLength * 0.5f, 0.0f), Vec3(0.07f, armLength * 0.5f, 0.07f), 3.0f);
    AddBox(m, Vec3(-kFigureShoulderX, armTop - armLength * 0.5f, 0.0f), Vec3(0.07f, armLength * 0.5f, 0.07f), 4.0f);
    // A nose, so the facing shows from above.
    AddBox(m, Vec3(0.0f, 1.6f, 0.2f), Vec3(0.05f, 0.04f, 0.05f), 2.0f);
    return m;
}

}  // namespace

MeshData BuildParticle() {
    MeshData m;
    AddLathe(m, Vec3(0.0f), SphereProfile(0.5f, 3), 6, 0.0f);
    return m;
}

MeshData BuildPrimitive(PrimitiveMesh mesh) {
    MeshData m;
    switch (mesh) {
    case PrimitiveMesh::Box:
        AddBox(m, Vec3(0.0f), Vec3(0.5f), 0.0f);
        break;
    case PrimitiveMesh::Sphere:
        AddLathe(m, Vec3(0.0f), SphereProfile(0.5f, 6), 10, 0.0f);
        break;
    case PrimitiveMesh::Capsule:
        AddLathe(m, Vec3(0.0f, -1.0f, 0.0f), CapsuleProfile(0.5f, 0.0f, 2.0f, 3), 10, 0.0f);
        break;
    case PrimitiveMesh::Cylinder:
        AddLathe(m, Vec3(0.0f), {{0.5f, 0.0f}, {0.5f, 1.0f}}, 12, 0.0f);
        break;
    case PrimitiveMesh::Plane: {
        m.vertices = {
            {-0.5f, 0.0f, -0.5f, 0.0f}, {0.5f, 0.0f, -0.5f, 0.0f}, {0.5f, 0.0f, 0.5f, 0.0f}, {-0.5f, 0.0f, 0.5f, 0.0f}};
        m.indices = {0, 1, 2, 0, 2, 3};
        break;
    }
    case PrimitiveMesh::Pole:
        AddLathe(m, Vec3(0.0f), {{0.1f, 0.0f}, {0.1f, 0.94f}}, 8, 0.0f);
        AddLathe(m, Vec3(0.0f, 1.0f, 0.0f), SphereProfile(0.14f, 4), 8, 0.0f);
        break;
    case PrimitiveMesh::Figure:
        m = Figure();
        break;
    case PrimitiveMesh::Cone:
        AddLathe(m, Vec3(0.0f), {{0.5f, 0.0f}, {0.0f, 1.0f}}, 12, 0.0f);
        break;
    case PrimitiveMesh::Ring:
        // Outside up, over the top, inside down: open below, so what it rings shows through.
        AddLathe(m, Vec3(0.0f), {{0.5f, 0.0f}, {0.5f, 1.0f}, {0.4f, 1.0f}, {0.4f, 0.0f}}, 16, 0.0f, false);
        break;
    case PrimitiveMesh::Pit: {
        // Four walls and a floor; faces are unlit-sided (flat shading picks the side it sees).
        const float h = 0.5f;
        m.vertices = {{-h, 0, -h, 0},  {h, 0, -h, 0},  {h, 0, h, 0},  {-h, 0, h, 0},
                      {-h, -1, -h, 0}, {h, -1, -h, 0}, {h, -1, h, 0}, {-h, -1, h, 0}};
        m.indices = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7, 4, 5, 6, 4, 6, 7};
        break;
    }
    case PrimitiveMesh::Disc: {
        const int n = 20;
        m.vertices.push_back({0.0f, 0.0f, 0.0f, 0.0f});
        for (int s = 0; s < n; ++s) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(n);
            m.vertices.push_back({0.5f * std::cos(a), 0.0f, 0.5f * std::sin(a), 0.0f});
        }
        for (int s = 0; s < n; ++s)
            m.indices.insert(m.indices.end(),
                             {0, static_cast<std::uint16_t>(1 + s), static_cast<std::uint16_t>(1 + (s + 1) % n)});
        break;
    }
    }
    return m;
}

}  // namespace phx::render
