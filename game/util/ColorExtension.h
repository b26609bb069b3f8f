/*
 * Returns a colour with its alpha replaced; the alpha is passed on without clamping.
 */
#pragma once

#include "platform/core/types.h"

class ColorExtension {
public:
    static phx::Color GetWithAlpha(phx::Color colour, float alpha) { return {colour.r, colour.g, colour.b, alpha}; }
};
