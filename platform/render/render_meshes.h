#pragma once
// The primitives' geometry, made in code (private to the renderer). A vertex is a position and a part
// number: 0 for a rigid mesh; for the figure 1 body, 2 head, 3 right arm, 4 left arm, which the vertex
// shader poses. Surfaces are shaded flat from their screen-space slopes, so vertices carry no normals.

#include "platform/render/render.h"

#include <cstdint>
#include <vector>

namespace phx::render {

struct MeshVertex {
    float x, y, z;
    float part;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

MeshData BuildPrimitive(PrimitiveMesh mesh);
// A particle: a ball of diameter 1 cut to a few facets, since thousands may fly at once.
MeshData BuildParticle();

// The figure's joints, shared with the vertex shader's posing.
inline constexpr float kFigureShoulderY = 1.32f;
inline constexpr float kFigureShoulderX = 0.36f;
inline constexpr float kFigureHipY = 0.75f;

}  // namespace phx::render
