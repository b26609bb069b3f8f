/*
 * Turns JSON values into materials, layer masks and runs of floats. A bad value is reported
 * through the ContentContext with its JSON pointer, and the reader returns false. A material comes
 * from null, from the name of one already registered, or from a whole object that is registered
 * under its name, so the order in which content is read matters. The detail helpers word the
 * messages and read the plainer shapes.
 */
#include "platform/content/field_kind.h"

#include <cstdio>

namespace phx {

bool FieldKind<MaterialAsset>::Read(const JsonValue& v, MaterialAsset& out, ContentContext& ctx, const std::string& p) {
    if (v.IsNull()) {
        // Null is a valid answer meaning no material, so it clears whatever the caller held.
        out = nullptr;
        return true;
    }
    if (v.IsString()) {
        MaterialAsset m = Materials::Find(v.AsString());
        if (!m) {
            ctx.Error(v, p, "no material is named \"" + v.AsString() + "\" yet: give it whole the first time");
            return false;
        }
        out = std::move(m);
        return true;
    }
    if (!v.IsObject()) return detail::Mismatch(ctx, v, p, Expected());
    // Filled locally, so a failed read leaves out untouched and registers nothing.
    Material m;
    bool ok = true;
    // Each Read stands before "&& ok", so one bad key doesn't stop the later ones from being read
    // and reported.
    for (const JsonMember& k : v.members()) {
        const std::string kp = JsonPointer(p, k.key);
        if (k.key == "name")
            ok = FieldKind<std::string>::Read(k.value, m.name, ctx, kp) && ok;
        else if (k.key == "color")
            ok = FieldKind<Color>::Read(k.value, m.color, ctx, kp) && ok;
        else if (k.key == "transparent")
            ok = FieldKind<bool>::Read(k.value, m.transparent, ctx, kp) && ok;
        else if (k.key == "emission")
            ok = FieldKind<Color>::Read(k.value, m.emission, ctx, kp) && ok;
        else {
            // Wrapping the key with its own line and column makes the error point at the key
            // rather than its value.
            JsonValue key = JsonValue::String(k.key);
            key.SetPlace(k.keyLine, k.keyColumn);
            ctx.Error(key, kp,
                      "a material has no key '" + k.key + "' (expected one of: name, color, transparent, emission)");
            ok = false;
        }
    }
    if (!ok) return false;
    if (m.name.empty()) {
        ctx.Error(v, p, "a material needs a \"name\"");
        return false;
    }
    // The first one made under a name stays: every copy of a template shares it.
    MaterialAsset found = Materials::Find(m.name);
    // When the name is taken, the fields just read are dropped without comparison: a second
    // "steel" with another color gets the first one's color.
    out = found ? found : Materials::Register(std::move(m));
    return true;
}

namespace detail {

std::string Found(const JsonValue& v) {
    switch (v.kind()) {
    case JsonValue::Kind::String: {
        std::string s = v.AsString();
        // 37 characters plus the dots make 40, so a shortened string is never longer than one left
        // whole.
        if (s.size() > 40) s = s.substr(0, 37) + "...";
        return "\"" + s + "\"";
    }
    case JsonValue::Kind::Integer:
    case JsonValue::Kind::Number:
    case JsonValue::Kind::Bool:
    case JsonValue::Kind::Null:
        return v.Dump();
    default:
        return JsonKindName(v.kind());
    }
}

std::string LimitText(double min, double max) {
    // %.10g drops trailing zeros: 0.5 gives "0.5" and 100 gives "100".
    const auto number = [](double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", d);
        return std::string(buf);
    };
    return "from " + number(min) + " to " + number(max);
}

// Returns false every time, so a reader can report and fail in one statement. Lists are described
// by length because Found gives only their kind.
bool OutsideLimit(const JsonValue& v, ContentContext& ctx, const std::string& pointer, const std::string& what) {
    const std::string found = v.IsArray() ? "a list of " + std::to_string(v.items().size()) + " items" : Found(v);
    ctx.Error(v, pointer, "expected " + what + " (the limit), found " + found);
    return false;
}

std::size_t ListLength(const JsonValue& v) { return v.IsArray() ? v.items().size() : 0; }

// The caller's out needs room for max floats. Reading stops at the first bad item, leaving earlier
// ones written but count unchanged.
bool ReadFloats(const JsonValue& v, float* out, std::size_t min, std::size_t max, std::size_t& count,
                ContentContext& ctx, const std::string& pointer, const std::string& what) {
    if (!v.IsArray() || v.items().size() < min || v.items().size() > max) return Mismatch(ctx, v, pointer, what);
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        float f = 0.0f;
        if (!FieldKind<float>::Read(v.items()[i], f, ctx, JsonPointer(pointer, i))) return false;
        out[i] = f;
    }
    count = v.items().size();
    return true;
}

bool ReadLayerMask(const JsonValue& v, std::uint32_t& out, ContentContext& ctx, const std::string& pointer) {
    if (v.IsInteger()) {
        // Checked before the cast, which would otherwise wrap -1 into a mask with all 32 bits set.
        if (v.AsInteger() < 0 || v.AsInteger() > 0xFFFFFFFFll)
            return Mismatch(ctx, v, pointer, "a list of layer names, or a 32-bit mask");
        out = static_cast<std::uint32_t>(v.AsInteger());
        return true;
    }
    if (!v.IsArray()) return Mismatch(ctx, v, pointer, "a list of layer names");
    std::uint32_t mask = 0;
    bool ok = true;
    // Goes on past a bad layer so the rest are resolved too. Layers 0 and 3 give 1 | 8 = 9, a
    // repeat changes nothing, and an empty list gives 0.
    for (std::size_t i = 0; i < v.items().size(); ++i) {
        const int layer = ctx.ResolveLayer(v.items()[i], JsonPointer(pointer, i));
        if (layer < 0)
            ok = false;
        else
            mask |= 1u << layer;
    }
    if (ok) out = mask;
    return ok;
}

}  // namespace detail
}  // namespace phx
