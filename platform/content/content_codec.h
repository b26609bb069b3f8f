#pragma once
// How each kind of designer-set field is read from a content file (a JSON value).
//
// A reader either sets its output and returns true, or reports one error through the context (at
// the value's line and column and the given JSON pointer, saying what was expected) and returns
// false, leaving the output as it was. Nothing here throws for bad content.
//
// Kinds: booleans; integers (in the C++ type's range); numbers; texts; [x, y] and [x, y, z];
// colours [r, g, b] or [r, g, b, a]; rotations as Euler degrees [x, y, z]; enums by name (or a
// number among the registered values); lists ([...] of any kind); object references and component
// references (a path in the tree, null for none); templates and data assets (a content path, null
// for none); nested records (an object of the record's registered fields). Wired events read in
// platform/content/wired.h; layer masks through TypeBuilder::LayerMaskField.
//
// The context is the loader's: it knows the file, the tree built so far, the layer names, and where
// templates and assets come from.

#include "platform/content/json.h"
#include "platform/content/material.h"
#include "platform/content/registry.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace phx {

class WiredEventBase;

class ContentContext {
public:
    virtual ~ContentContext() = default;
    // One error at `at`'s place: "expected ..., found ..." or any sentence.
    virtual void Error(const JsonValue& at, const std::string& pointer, const std::string& message) = 0;
    // A path ("/Crowd/Look At", "Shield", ".", "..") from the object whose field is being read.
    virtual GameObject* ResolveObject(const JsonValue& path, const std::string& pointer) = 0;
    virtual const Template* ResolveTemplate(const JsonValue& path, const std::string& pointer) = 0;
    virtual void* ResolveAsset(std::type_index type, const JsonValue& path, const std::string& pointer) = 0;
    // The same asset, shared: it lives as long as the process's content does, or longer with this.
    virtual std::shared_ptr<void> ResolveSharedAsset(std::type_index type, const JsonValue& path,
                                                     const std::string& pointer) = 0;
    virtual int ResolveLayer(const JsonValue& name, const std::string& pointer) = 0;  // -1 after an error
    virtual bool Wire(WiredEventBase& event, const JsonValue& calls, const std::string& pointer) = 0;
    // The registered name of a type, for messages.
    static std::string TypeName(std::type_index type);
};

namespace detail {
// "expected <what>, found <the value>"
std::string Found(const JsonValue& v);
inline bool Mismatch(ContentContext& ctx, const JsonValue& v, const std::string& pointer, const std::string& what) {
    ctx.Error(v, pointer, "expected " + what + ", found " + Found(v));
    return false;
}
bool ReadFloats(const JsonValue& v, float* out, std::size_t min, std::size_t max, std::size_t& count,
                ContentContext& ctx, const std::string& pointer, const std::string& what);
// A reference field: null clears it (true) and anything but a string is a mismatch (false); a string
// is left to the caller to resolve (nullopt).
template <class T>
std::optional<bool> NullOrMismatch(const JsonValue& v, T& out, ContentContext& ctx, const std::string& pointer,
                                   const std::string& what) {
    if (v.IsNull()) {
        out = T{};
        return true;
    }
    if (!v.IsString()) return Mismatch(ctx, v, pointer, what);
    return std::nullopt;
}
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using element = E;
};
}  // namespace detail

template <>
struct ContentCodec<bool> {
    static constexpr ValueType type = ValueType::Bool;
    static std::string Expected() { return "true or false"; }
    static bool Read(const JsonValue& v, bool& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsBool()) return detail::Mismatch(ctx, v, p, Expected());
        out = v.AsBool();
        return true;
    }
};

template <class T>
struct ContentCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr ValueType type = ValueType::Int;
    static std::string Expected() {
        return "a whole number from " + std::to_string(static_cast<long long>(std::numeric_limits<T>::min())) + " to " +
            std::to_string(static_cast<unsigned long long>(std::numeric_limits<T>::max()));
    }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsInteger()) return detail::Mismatch(ctx, v, p, Expected());
        const std::int64_t i = v.AsInteger();
        if constexpr (std::is_signed_v<T>) {
            if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                return detail::Mismatch(ctx, v, p, Expected());
        } else {
            if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return detail::Mismatch(ctx, v, p, Expected());
        }
        out = static_cast<T>(i);
        return true;
    }
};

template <class T>
struct ContentCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr ValueType type = ValueType::Float;
    static std::string Expected() { return "a number"; }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsNumber()) return detail::Mismatch(ctx, v, p, Expected());
        const double d = v.AsNumber();
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return detail::Mismatch(ctx, v, p, "a finite number");
        out = static_cast<T>(d);
        return true;
    }
};

template <>
struct ContentCodec<std::string> {
    static constexpr ValueType type = ValueType::String;
    static std::string Expected() { return "a text in double quotes"; }
    static bool Read(const JsonValue& v, std::string& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsString()) return detail::Mismatch(ctx, v, p, Expected());
        out = v.AsString();
        return true;
    }
};

template <>
struct ContentCodec<Vec2> {
    static constexpr ValueType type = ValueType::Vec2;
    static std::string Expected() { return "[x, y]"; }
    static bool Read(const JsonValue& v, Vec2& out, ContentContext& ctx, const std::string& p) {
        float f[2];
        std::size_t n = 0;
        if (!detail::ReadFloats(v, f, 2, 2, n, ctx, p, Expected())) return false;
        out = Vec2(f[0], f[1]);
        return true;
    }
};

template <>
struct ContentCodec<Vec3> {
    static constexpr ValueType type = ValueType::Vec3;
    static std::string Expected() { return "[x, y, z]"; }
    static bool Read(const JsonValue& v, Vec3& out, ContentContext& ctx, const std::string& p) {
        float f[3];
        std::size_t n = 0;
        if (!detail::ReadFloats(v, f, 3, 3, n, ctx, p, Expected())) return false;
        out = Vec3(f[0], f[1], f[2]);
        return true;
    }
};

template <>
struct ContentCodec<Color> {
    static constexpr ValueType type = ValueType::Color;
    static std::string Expected() { return "[r, g, b] or [r, g, b, a] with each in 0..1"; }
    static bool Read(const JsonValue& v, Color& out, ContentContext& ctx, const std::string& p) {
        float f[4] = {0, 0, 0, 1};
        std::size_t n = 0;
        if (!detail::ReadFloats(v, f, 3, 4, n, ctx, p, Expected())) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (f[i] < 0.0f || f[i] > 1.0f) return detail::Mismatch(ctx, v, p, Expected());
        out = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
};

template <>
struct ContentCodec<Rotation> {
    static constexpr ValueType type = ValueType::Rotation;
    static std::string Expected() { return "Euler angles in degrees [x, y, z]"; }
    static bool Read(const JsonValue& v, Rotation& out, ContentContext& ctx, const std::string& p) {
        float f[3];
        std::size_t n = 0;
        if (!detail::ReadFloats(v, f, 3, 3, n, ctx, p, Expected())) return false;
        out = RotationFromEuler(Vec3(f[0], f[1], f[2]));
        return true;
    }
};

template <>
struct ContentCodec<ObjectRef> {
    static constexpr ValueType type = ValueType::Object;
    static std::string Expected() { return "a path to an object, or null"; }
    static bool Read(const JsonValue& v, ObjectRef& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        GameObject* o = ctx.ResolveObject(v, p);
        if (!o) return false;
        out = *o;
        return true;
    }
};

template <class T>
struct ContentCodec<Ref<T>> {
    static constexpr ValueType type = ValueType::Component;
    static std::string Expected() {
        return "a path to an object with a " + ContentContext::TypeName(typeid(T)) + ", or null";
    }
    static bool Read(const JsonValue& v, Ref<T>& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        GameObject* o = ctx.ResolveObject(v, p);
        if (!o) return false;
        T* c = o->GetComponent<T>();
        if (!c) {
            ctx.Error(v, p,
                      "expected an object with a " + ContentContext::TypeName(typeid(T)) + ", but '" + o->name() +
                          "' has none");
            return false;
        }
        out = Ref<T>(c);
        return true;
    }
};

template <>
struct ContentCodec<Template> {
    static constexpr ValueType type = ValueType::Template;
    static std::string Expected() { return "the content path of a template (\"templates/tree\"), or null"; }
    static bool Read(const JsonValue& v, Template& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        const Template* t = ctx.ResolveTemplate(v, p);
        if (!t) return false;
        out = *t;
        return true;
    }
};

// Enums: by name; a number only when it is one of the registered values.
template <class T>
struct ContentCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr ValueType type = ValueType::Enum;
    static std::string Expected() {
        const EnumInfo* e = FindEnum(typeid(T));
        return e ? "one of " + e->Names() + " (" + e->name + ")" : "a value of an enum without registered names";
    }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        const EnumInfo* e = FindEnum(typeid(T));
        if (!e) return detail::Mismatch(ctx, v, p, Expected());
        if (v.IsString()) {
            if (const auto* entry = e->FindName(v.AsString())) {
                out = static_cast<T>(entry->second);
                return true;
            }
        } else if (v.IsInteger()) {
            if (const auto* entry = e->FindValue(static_cast<int>(v.AsInteger()));
                entry && v.AsInteger() == entry->second) {
                out = static_cast<T>(entry->second);
                return true;
            }
        }
        return detail::Mismatch(ctx, v, p, Expected());
    }
};

// Data assets: `T*` or `const T*` fields of a type registered with PHX_REGISTER_ASSET.
template <class P>
struct ContentCodec<P,
                    std::enable_if_t<std::is_pointer_v<P> &&
                                     !std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<P>>>>> {
    using T = std::remove_cv_t<std::remove_pointer_t<P>>;
    static constexpr ValueType type = ValueType::Asset;
    static std::string Expected() {
        return "the content path of a " + ContentContext::TypeName(typeid(T)) + " asset, or null";
    }
    static bool Read(const JsonValue& v, P& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        void* a = ctx.ResolveAsset(typeid(T), v, p);
        if (!a) return false;
        out = static_cast<T*>(a);
        return true;
    }
};

// Every list a content file sets is at most this long, unless its field has a tighter limit.
inline constexpr std::size_t kMaxListItems = 4096;

template <class L>
struct ContentCodec<L, std::enable_if_t<detail::IsVector<L>::value>> {
    using E = typename detail::IsVector<L>::element;
    static constexpr ValueType type = ValueType::List;
    static std::string Expected() { return "a list of " + ContentCodec<E>::Expected(); }
    static bool Read(const JsonValue& v, L& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsArray()) return detail::Mismatch(ctx, v, p, "a list [...] of " + ContentCodec<E>::Expected());
        if (v.items().size() > kMaxListItems)
            return detail::OutsideLimit(v, ctx, p, "a list of " + detail::LimitText(0, kMaxListItems) + " items");
        L result;
        result.reserve(v.items().size());
        bool ok = true;
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            E e{};
            if (ContentCodec<E>::Read(v.items()[i], e, ctx, JsonPointer(p, i)))
                result.push_back(std::move(e));
            else
                ok = false;
        }
        if (ok) out = std::move(result);
        return ok;
    }
};

// Materials: the name of one already made, or the material itself, made once by its name:
// {"name": "Gate Pole", "color": [0.9, 0.9, 0.95], "transparent": false, "emission": [0, 0, 0, 0]}.
template <>
struct ContentCodec<MaterialAsset> {
    static constexpr ValueType type = ValueType::String;
    static std::string Expected() {
        return "a material: {\"name\": text, \"color\": [r, g, b, a]} (optional \"transparent\", \"emission\"), "
               "the name of one given before, or null";
    }
    static bool Read(const JsonValue& v, MaterialAsset& out, ContentContext& ctx, const std::string& p);
};

namespace detail {
// Nested records: an object whose keys are the record's registered fields.
bool ReadRecord(const RecordInfo& record, void* target, const JsonValue& v, ContentContext& ctx,
                const std::string& pointer);
}  // namespace detail

// Shared records: `std::shared_ptr<const T>` of a data asset type is a content path (the asset, shared);
// of a plain record it is the record itself, written in place.
template <class T>
struct ContentCodec<std::shared_ptr<T>> {
    using R = std::remove_cv_t<T>;
    static constexpr ValueType type = ValueType::Asset;
    static std::string Expected() {
        const RecordInfo* r = Registry::Get().FindRecord(typeid(R));
        if (r && r->isAsset) return "the content path of a " + r->name + " asset, or null";
        return "an object of " + ContentContext::TypeName(typeid(R)) + " fields, or null";
    }
    static bool Read(const JsonValue& v, std::shared_ptr<T>& out, ContentContext& ctx, const std::string& p) {
        if (v.IsNull()) {
            out = nullptr;
            return true;
        }
        const RecordInfo* r = Registry::Get().FindRecord(typeid(R));
        if (r && r->isAsset) {
            if (!v.IsString()) return detail::Mismatch(ctx, v, p, Expected());
            std::shared_ptr<void> a = ctx.ResolveSharedAsset(typeid(R), v, p);
            if (!a) return false;
            out = std::shared_ptr<T>(a, static_cast<R*>(a.get()));
            return true;
        }
        auto made = std::make_shared<R>();
        if (!ContentCodec<R>::Read(v, *made, ctx, p)) return false;
        out = std::move(made);
        return true;
    }
};

// Any other class: a registered record, or (for small value types such as Sprite) a type with a
// ValueCodec over a text.
template <class T, class Enable>
struct ContentCodec {
    static_assert(std::is_class_v<T>, "this field's type cannot be read from content");
    static constexpr ValueType type = detail::HasValueCodec<T> ? ValueType::String : ValueType::Record;
    static std::string Expected() {
        if constexpr (detail::HasValueCodec<T>) {
            return ValueCodec<T>::type == ValueType::String ? "a text in double quotes" : "a value";
        } else {
            return "an object of " + ContentContext::TypeName(typeid(T)) + " fields";
        }
    }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        if constexpr (detail::HasValueCodec<T>) {
            static_assert(ValueCodec<T>::type == ValueType::String, "only text-like value types read from content");
            if (v.IsNull()) {
                out = T{};
                return true;
            }
            if (!v.IsString() || !ValueCodec<T>::From(Value(v.AsString()), out))
                return detail::Mismatch(ctx, v, p, Expected());
            return true;
        } else {
            const RecordInfo* r = Registry::Get().FindRecord(typeid(T));
            if (!r) {
                ctx.Error(v, p, "the type " + ContentContext::TypeName(typeid(T)) + " is not registered as a record");
                return false;
            }
            T record = out;
            if (!detail::ReadRecord(*r, &record, v, ctx, p)) return false;
            out = std::move(record);
            return true;
        }
    }
};

}  // namespace phx
