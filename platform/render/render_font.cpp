// The font atlas: stb_truetype packs two code-point ranges into one 8-bit bitmap with 2 x 1
// oversampling (sharper when the text is scaled down), and keeps each glyph's packed rectangle and
// metrics. Layout walks UTF-8, looking glyphs up by range; kerning is left out (labels are short).

#include "platform/render/render_font.h"

#include "platform/content/content.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace phx::render {

namespace {

// Decodes the character at i and moves i past it; i must be below s.size(). At least one byte is
// consumed per call, so the callers' loops end even on broken text, which comes back as '?'. For
// "×" (bytes C3 97): extra is 1, C3 & 1F gives 3, and 3 << 6 | 17 gives D7, code point 215.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t cp = c & (0x3F >> extra);
    // A continuation byte with no lead byte before it is used up alone.
    if (extra == 0) return '?';
    for (; extra > 0 && i < s.size(); --extra) {
        const auto d = static_cast<unsigned char>(s[i]);
        // The offending byte is left unread, so the next call starts a fresh character from it.
        if ((d & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (d & 0x3F);
        ++i;
    }
    // A count still above 0 means the text ended in the middle of a character.
    return extra == 0 ? cp : '?';
}

}  // namespace

std::string Font::DefaultPath() {
    // The display face first (League Spartan Black, Debian package fonts-league-spartan: heavy letters
    // that read over any picture, and every character the game writes, "×" and "÷" among them), then
    // DejaVu Sans Bold (fonts-dejavu-core). An installed game carries its copies in the content folder;
    // a build of the source tree reads the system's.
    const std::string candidates[] = {
        Content::PathOf("fonts/LeagueSpartan-Black.otf"),
        "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf",
        Content::PathOf("fonts/DejaVuSans-Bold.ttf"),
    };
    // With an error code, exists answers false instead of throwing, and the search moves on to the
    // next candidate.
    std::error_code ec;
    for (const std::string& path : candidates)
        if (std::filesystem::exists(path, ec)) return path;
    // Returned without a check; if it is missing too, Load fails to open it and names this path.
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

// The glyph lists and metrics are set only once packing has succeeded, so a failed first load
// leaves Find with nothing to return.
bool Font::Load(std::string& error) {
    const std::string path = DefaultPath();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the font " + path + " (Debian packages fonts-league-spartan, fonts-dejavu-core)";
        return false;
    }
    // stb keeps pointers into these bytes instead of copying them, so ttf must outlive the last
    // use of info, the metrics below.
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "the font " + path + " is not a TrueType font";
        return false;
    }
    atlas_.assign(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight, 0);
    stbtt_pack_context pc;
    // Stride 0 means rows without gaps. The 2 pixels of padding keep linear filtering from picking
    // up a neighbouring glyph.
    if (!stbtt_PackBegin(&pc, atlas_.data(), kAtlasWidth, kAtlasHeight, 0, 2, nullptr)) {
        error = "cannot pack the font atlas";
        return false;
    }
    // Has to precede the packing, which reads it. Rectangles become about twice as wide in the
    // atlas, while offsets and advances stay in normal pixels.
    stbtt_PackSetOversampling(&pc, 2, 1);
    // The sizes match the bounds in Find: 32 + 95 = 127 and 160 + 96 = 256.
    std::vector<stbtt_packedchar> a(95), l(96);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = kPixelHeight;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = a.data();
    ranges[1].font_size = kPixelHeight;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = l.data();
    const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2);
    stbtt_PackEnd(&pc);
    if (!ok) {
        error = "the font atlas is too small for " + path;
        return false;
    }
    auto copy = [](const std::vector<stbtt_packedchar>& from, std::vector<Glyph>& to) {
        to.clear();
        for (const auto& p : from) to.push_back({p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2});
    };
    copy(a, ascii_);
    copy(l, latin_);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // Maps ascent minus descent to kPixelHeight. With asc 800 and desc -200 the scale is 0.064,
    // giving 51.2 above and 12.8 below the baseline.
    const float scale = stbtt_ScaleForPixelHeight(&info, kPixelHeight);
    ascent_ = static_cast<float>(asc) * scale;
    descent_ = static_cast<float>(-desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;
    return true;
}

// Subtracting the range's start gives the index: "×", 215, is latin_[55]. Codes 127 to 159 have no
// glyph.
const Font::Glyph* Font::Find(std::uint32_t cp) const {
    if (cp >= 32 && cp < 127 && !ascii_.empty()) return &ascii_[cp - 32];
    if (cp >= 160 && cp < 256 && !latin_.empty()) return &latin_[cp - 160];
    return nullptr;
}

// Appends to out without clearing it, so a caller that reuses the vector empties it first.
float Font::Layout(std::string_view utf8, std::vector<GlyphQuad>& out) const {
    float pen = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        const Glyph* g = Find(NextCodepoint(utf8, i));
        if (!g) g = Find('?');
        // Reached only when no glyphs are loaded; the index has already moved on, so the loop
        // still ends.
        if (!g) continue;
        // An empty rectangle adds no quad but still advances the pen.
        if (g->x1 > g->x0) {
            GlyphQuad q;
            q.x0 = pen + g->xoff;
            q.y0 = g->yoff;
            q.x1 = pen + g->xoff2;
            q.y1 = g->yoff2;
            q.u0 = static_cast<float>(g->x0) / kAtlasWidth;
            q.v0 = static_cast<float>(g->y0) / kAtlasHeight;
            q.u1 = static_cast<float>(g->x1) / kAtlasWidth;
            q.v1 = static_cast<float>(g->y1) / kAtlasHeight;
            out.push_back(q);
        }
        pen += g->xadvance;
    }
    return pen;
}

// Must walk and fall back exactly as Layout does, or boxes sized with it would not fit the text.
float Font::Measure(std::string_view utf8) const {
    float pen = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        const Glyph* g = Find(NextCodepoint(utf8, i));
        if (!g) g = Find('?');
        if (g) pen += g->xadvance;
    }
    return pen;
}

// Gives one line more than there are newlines: empty text yields one empty line, and "a\n" yields
// "a" and "". The views last only as long as the text behind them.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

}  // namespace phx::render
