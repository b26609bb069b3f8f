#pragma once
// Materials: how a surface is coloured. A material is a shared, read-only data asset; surfaces hold
// it by shared pointer and compare it by identity (the same asset), so changing which material a
// surface uses is one pointer write.
// Data: a colour and a blend mode; the renderer's flat shading needs no more.

#include "platform/types.h"

#include <memory>
#include <string>

namespace phx {

struct Material {
    std::string name;
    Color color;
    bool transparent = false;  // blended with what lies behind, by color.a
};

using MaterialAsset = std::shared_ptr<const Material>;

}  // namespace phx
