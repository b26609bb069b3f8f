#pragma once
// The renderer's font (private): League Spartan Black (else DejaVu Sans Bold) packed once into a
// one-channel atlas, for the printable ASCII and Latin-1 characters ("×" and "÷" among them). Lays out
// UTF-8 text as quads in atlas pixels; characters outside the atlas show as "?".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace phx::render {

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels at the atlas size, y down from the baseline
    float u0, v0, u1, v1;
};

class Font {
public:
    static constexpr int kAtlasWidth = 2048;
    static constexpr int kAtlasHeight = 1024;
    static constexpr float kPixelHeight = 64.0f;

    // Finds and packs the font; false with `error` naming what is missing.
    bool Load(std::string& error);
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }

    // Quads of one line of text starting at pen (0, 0) on the baseline; returns the advance width.
    float Layout(std::string_view utf8, std::vector<GlyphQuad>& out) const;
    float Measure(std::string_view utf8) const;
    float ascent() const { return ascent_; }  // above the baseline, positive
    float descent() const { return descent_; }  // below the baseline, positive
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }

    static std::string DefaultPath();

private:
    struct Glyph {
        std::uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance, xoff2, yoff2;
    };
    const Glyph* Find(std::uint32_t codepoint) const;

    std::vector<std::uint8_t> atlas_;
    std::vector<Glyph> ascii_;  // 32..126
    std::vector<Glyph> latin_;  // 160..255
    float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
};

// Splits text at '\n' into lines (views into `text`), replacing what `out` held.
void SplitLines(std::string_view text, std::vector<std::string_view>& out);

}  // namespace phx::render
