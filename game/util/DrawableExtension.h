#pragma once
// The alpha of a UI graphic (an image or a text: anything with a `phx::Color color`).

#include "game/util/ColorExtension.h"

#include "platform/core/types.h"

#include <concepts>

template <class G>
concept ColouredGraphic = requires(G& g) {
    { g.color } -> std::convertible_to<phx::Color>;
};

class DrawableExtension {
public:
    // Keeps the graphic's red, green and blue; sets its alpha.
    template <ColouredGraphic G>
    static void SetAlpha(G& graphic, float alpha) {
        graphic.color = ColorExtension::GetWithAlpha(graphic.color, alpha);
    }
};
