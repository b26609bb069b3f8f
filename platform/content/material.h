#pragma once
// Materials: how a surface is coloured. A material is a shared, read-only data asset; surfaces hold
// it by shared pointer and compare it by identity (the same asset), so changing which material a
// surface uses is one pointer write.
//
// Guarantees: Materials::Register keeps one asset per name (registering a name again replaces the
// record that later lookups see; surfaces holding the old asset keep it). Materials::Find gives the
// asset of a name, or nullptr. Content names materials by these names.
// Data: a colour, a blend mode and an emission; the renderer's flat shading needs no more.

#include "platform/core/types.h"

#include <memory>
#include <string>
#include <string_view>

namespace phx {

struct Material {
    std::string name;
    Color color;
    bool transparent = false;  // blended with what lies behind, by color.a
    // Light of its own, added after lighting and fog: rgb times a (0: none). Flashes and fire glow.
    Color emission{0.0f, 0.0f, 0.0f, 0.0f};
};

using MaterialAsset = std::shared_ptr<const Material>;

namespace Materials {
MaterialAsset Register(Material material);
MaterialAsset Find(std::string_view name);
// A plain opaque material of a colour, registered under `name` when that name is new.
MaterialAsset Solid(std::string_view name, Color color);
}  // namespace Materials

}  // namespace phx
