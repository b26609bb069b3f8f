#pragma once
// FieldKind<T>: everything the engine knows about one kind of designer-set value, in one place.
//
// Each kind says:
//   valueType       the Value it travels as in code (wired arguments, FieldInfo::get/set), or None
//                   when no Value carries it (lists, templates, assets, wired events, records);
//   contentType     what content files write for it;
//   Expected()      what an error says was expected ("a number", "[x, y, z]");
//   Read(json, out, context, pointer)   from a content file's JSON value;
//   To(v), From(value, out)             to and from a Value (only when valueType is not None).
//
// Guarantees:
// - Read either sets its output and returns true, or reports one error through the context (at the
//   value's line and column and the given JSON pointer, saying what was expected) and returns false,
//   leaving the output as it was. Nothing here throws for bad content.
// - From refuses a Value of the wrong kind and leaves the output as it was. Designer numbers are
//   finite on both paths: NaN or infinity is refused, since no rule of the game can work with one (a
//   spacing of NaN would never fill a ring).
//
// Kinds: booleans; integers (in the C++ type's range); numbers; texts; [x, y] and [x, y, z];
// colours [r, g, b] or [r, g, b, a]; rotations as Euler degrees [x, y, z]; enums by name (or a
// number among the registered values); lists ([...] of any kind); object references and component
// references (a path in the tree, null for none); templates and data assets (a content path, null
// for none); materials; nested records (an object of the record's registered fields). Wired events
// are read in platform/content/wired.h; layer masks through TypeBuilder::LayerMaskField. A type of
// another room adds its own FieldKind beside the type (PrimitiveMesh, Sprite, SoundFile).
//
// The context is the loader's: it knows the file, the tree built so far, the layer names, and where
// templates and assets come from. The registry (platform/content/registry.h) builds on this header;
// this header knows records only through the few functions declared in `detail` below.

#include "platform/content/json.h"
#include "platform/content/material.h"
#include "platform/core/engine.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace phx {

enum class ValueType {
    None,
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Object,
    Component,
    // Kinds of designer-set fields that no Value carries; content files write them.
    List,
    Template,
    Asset,
    LayerMask,
    Wired,
    Rotation,
    Record,
    Enum,
};

struct ComponentHandle {
    SlotId id;
    Component* get() const { return ComponentFromSlot(id); }
    bool operator==(const ComponentHandle&) const = default;
};

using Value =
    std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Color, ObjectRef, ComponentHandle>;

ValueType TypeOf(const Value& v);
const char* ValueTypeName(ValueType t);
std::string DescribeValue(const Value& v);

// The names of an enum's values, registered with PHX_REGISTER_ENUM.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const std::pair<std::string, int>* FindName(std::string_view n) const;
    const std::pair<std::string, int>* FindValue(int v) const;
    std::string Names() const;  // "Blue, Red"
};
const EnumInfo* FindEnum(std::type_index type);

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

template <class T, class Enable = void>
struct FieldKind;

namespace detail {
// "expected <what>, found <the value>"
std::string Found(const JsonValue& v);
inline bool Mismatch(ContentContext& ctx, const JsonValue& v, const std::string& pointer, const std::string& what) {
    ctx.Error(v, pointer, "expected " + what + ", found " + Found(v));
    return false;
}
bool ReadFloats(const JsonValue& v, float* out, std::size_t min, std::size_t max, std::size_t& count,
                ContentContext& ctx, const std::string& pointer, const std::string& what);
std::string LimitText(double min, double max);  // "from 1 to 500"
bool OutsideLimit(const JsonValue& v, ContentContext& ctx, const std::string& pointer, const std::string& what);
std::size_t ListLength(const JsonValue& v);  // 0 unless a list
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
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
concept HasValue = FieldKind<T>::valueType != ValueType::None;

// What the kinds need of the registry's records (registry.cpp): a registered record's fields read
// into `target`, its name, and whether it is a data asset with a file of its own.
bool ReadRegisteredRecord(std::type_index type, void* target, const JsonValue& v, ContentContext& ctx,
                          const std::string& pointer);
bool IsRegisteredRecord(std::type_index type);
bool IsAssetType(std::type_index type);

inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Color c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// A kind that is one alternative of Value, taken as it is (finite, for the number kinds).
template <class T, ValueType V>
struct PlainValue {
    static constexpr ValueType valueType = V;
    static Value To(const T& v) { return v; }
    static bool From(const Value& v, T& out) {
        const T* p = std::get_if<T>(&v);
        if (!p) return false;
        if constexpr (requires { Finite(*p); })
            if (!Finite(*p)) return false;
        out = *p;
        return true;
    }
};

// A value written as a text (a picture's path, a mesh's name): null clears it; a text goes through
// the kind's From.
template <class T>
struct TextValue {
    static constexpr ValueType contentType = ValueType::String;
    static std::string Expected() { return "a text in double quotes"; }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        if (v.IsNull()) {
            out = T{};
            return true;
        }
        if (!v.IsString() || !FieldKind<T>::From(Value(v.AsString()), out)) return Mismatch(ctx, v, p, Expected());
        return true;
    }
};

// [x, y], [x, y, z], colours, rotations: a fixed count of finite numbers.
template <std::size_t Min, std::size_t Max>
bool ReadNumbers(const JsonValue& v, float (&out)[Max], std::size_t& count, ContentContext& ctx, const std::string& p,
                 const std::string& expected) {
    return ReadFloats(v, out, Min, Max, count, ctx, p, expected);
}

// Enums: in code an Int among the registered values (or a registered name as a text); in content a
// name, or a number among the registered values.
template <class T>
struct EnumKind {
    static constexpr ValueType valueType = ValueType::Int;
    static constexpr ValueType contentType = ValueType::Enum;
    static Value To(T v) { return static_cast<int>(v); }
    static bool From(const Value& v, T& out) {
        if (auto* i = std::get_if<int>(&v)) {
            // An enum with registered names takes only those values.
            if (const EnumInfo* e = FindEnum(typeid(T)); e && !e->FindValue(*i)) return false;
            out = static_cast<T>(*i);
            return true;
        }
        if (auto* s = std::get_if<std::string>(&v)) {
            const EnumInfo* e = FindEnum(typeid(T));
            const auto* entry = e ? e->FindName(*s) : nullptr;
            if (!entry) return false;
            out = static_cast<T>(entry->second);
            return true;
        }
        return false;
    }
    static std::string Expected() {
        const EnumInfo* e = FindEnum(typeid(T));
        return e ? "one of " + e->Names() + " (" + e->name + ")" : "a value of an enum without registered names";
    }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        const EnumInfo* e = FindEnum(typeid(T));
        if (!e) return Mismatch(ctx, v, p, Expected());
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
        return Mismatch(ctx, v, p, Expected());
    }
};
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Plain values

template <>
struct FieldKind<bool> : detail::PlainValue<bool, ValueType::Bool> {
    static constexpr ValueType contentType = ValueType::Bool;
    static std::string Expected() { return "true or false"; }
    static bool Read(const JsonValue& v, bool& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsBool()) return detail::Mismatch(ctx, v, p, Expected());
        out = v.AsBool();
        return true;
    }
};

// Integers of any width in content, in the C++ type's range; in code only `int` travels as a Value.
template <class T>
struct FieldKind<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr ValueType valueType = std::is_same_v<T, int> ? ValueType::Int : ValueType::None;
    static constexpr ValueType contentType = ValueType::Int;
    static Value To(int v) { return v; }
    static bool From(const Value& v, int& out) {
        if (auto* i = std::get_if<int>(&v)) {
            out = *i;
            return true;
        }
        return false;
    }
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

// Numbers: a whole number is a number too.
template <class T>
struct FieldKind<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr ValueType valueType = std::is_same_v<T, float> ? ValueType::Float : ValueType::None;
    static constexpr ValueType contentType = ValueType::Float;
    static Value To(float v) { return v; }
    static bool From(const Value& v, float& out) {
        if (auto* f = std::get_if<float>(&v)) {
            if (!detail::Finite(*f)) return false;
            out = *f;
            return true;
        }
        if (auto* i = std::get_if<int>(&v)) {
            out = static_cast<float>(*i);
            return true;
        }
        return false;
    }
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
struct FieldKind<std::string> : detail::PlainValue<std::string, ValueType::String> {
    static constexpr ValueType contentType = ValueType::String;
    static std::string Expected() { return "a text in double quotes"; }
    static bool Read(const JsonValue& v, std::string& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsString()) return detail::Mismatch(ctx, v, p, Expected());
        out = v.AsString();
        return true;
    }
};

template <>
struct FieldKind<Vec2> : detail::PlainValue<Vec2, ValueType::Vec2> {
    static constexpr ValueType contentType = ValueType::Vec2;
    static std::string Expected() { return "[x, y]"; }
    static bool Read(const JsonValue& v, Vec2& out, ContentContext& ctx, const std::string& p) {
        float f[2];
        std::size_t n = 0;
        if (!detail::ReadNumbers<2>(v, f, n, ctx, p, Expected())) return false;
        out = Vec2(f[0], f[1]);
        return true;
    }
};

template <>
struct FieldKind<Vec3> : detail::PlainValue<Vec3, ValueType::Vec3> {
    static constexpr ValueType contentType = ValueType::Vec3;
    static std::string Expected() { return "[x, y, z]"; }
    static bool Read(const JsonValue& v, Vec3& out, ContentContext& ctx, const std::string& p) {
        float f[3];
        std::size_t n = 0;
        if (!detail::ReadNumbers<3>(v, f, n, ctx, p, Expected())) return false;
        out = Vec3(f[0], f[1], f[2]);
        return true;
    }
};

template <>
struct FieldKind<Color> : detail::PlainValue<Color, ValueType::Color> {
    static constexpr ValueType contentType = ValueType::Color;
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

// Rotations are written as Euler degrees; no Value carries one.
template <>
struct FieldKind<Rotation> {
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Rotation;
    static std::string Expected() { return "Euler angles in degrees [x, y, z]"; }
    static bool Read(const JsonValue& v, Rotation& out, ContentContext& ctx, const std::string& p) {
        float f[3];
        std::size_t n = 0;
        if (!detail::ReadNumbers<3>(v, f, n, ctx, p, Expected())) return false;
        out = RotationFromEuler(Vec3(f[0], f[1], f[2]));
        return true;
    }
};

// Enums: by name; PHX_REGISTER_ENUM gives the names and bounds the values code may set.
template <class T>
struct FieldKind<T, std::enable_if_t<std::is_enum_v<T>>> : detail::EnumKind<T> {};

// ---------------------------------------------------------------------------------------------
// References

template <>
struct FieldKind<ObjectRef> {
    static constexpr ValueType valueType = ValueType::Object;
    static constexpr ValueType contentType = ValueType::Object;
    static Value To(ObjectRef v) { return v; }
    static bool From(const Value& v, ObjectRef& out) {
        if (auto* p = std::get_if<ObjectRef>(&v)) {
            out = *p;
            return true;
        }
        if (std::holds_alternative<std::monostate>(v)) {
            out = {};
            return true;
        }
        return false;
    }
    static std::string Expected() { return "a path to an object, or null"; }
    static bool Read(const JsonValue& v, ObjectRef& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        GameObject* o = ctx.ResolveObject(v, p);
        if (!o) return false;
        out = *o;
        return true;
    }
};

// Component handles: a Value holds the component's slot; content writes a path to its object.
template <class T>
struct FieldKind<Ref<T>> {
    static constexpr ValueType valueType = ValueType::Component;
    static constexpr ValueType contentType = ValueType::Component;
    static Value To(const Ref<T>& v) { return v ? Value(ComponentHandle{v.id()}) : Value(std::monostate{}); }
    static bool From(const Value& v, Ref<T>& out) {
        if (std::holds_alternative<std::monostate>(v)) {
            out = {};
            return true;
        }
        if (auto* h = std::get_if<ComponentHandle>(&v)) {
            Component* c = h->get();
            T* t = c ? dynamic_cast<T*>(c) : nullptr;
            if (c && !t) return false;
            out = Ref<T>(t);
            return true;
        }
        return false;
    }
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

// Components passed by pointer (the arguments of events such as `Door&`): in code only.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldKind<T*> {
    static constexpr ValueType valueType = ValueType::Component;
    static constexpr ValueType contentType = ValueType::None;
    static Value To(T* v) { return v ? Value(ComponentHandle{Ref<Component>(v).id()}) : Value(std::monostate{}); }
    static bool From(const Value& v, T*& out) {
        if (std::holds_alternative<std::monostate>(v)) {
            out = nullptr;
            return true;
        }
        if (auto* h = std::get_if<ComponentHandle>(&v)) {
            out = dynamic_cast<T*>(h->get());
            return out != nullptr || h->get() == nullptr;
        }
        return false;
    }
};

// Data assets: `T*` or `const T*` fields of a type registered with PHX_REGISTER_ASSET.
template <class P>
requires(std::is_pointer_v<P> &&
         !std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<P>>>) struct FieldKind<P> {
    using T = std::remove_cv_t<std::remove_pointer_t<P>>;
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Asset;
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

template <>
struct FieldKind<Template> {
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Template;
    static std::string Expected() { return "the content path of a template (\"templates/tree\"), or null"; }
    static bool Read(const JsonValue& v, Template& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        const Template* t = ctx.ResolveTemplate(v, p);
        if (!t) return false;
        out = *t;
        return true;
    }
};

// Materials: in code a material's name; in content the name of one already made, or the material
// itself, made once by its name:
// {"name": "Gate Pole", "color": [0.9, 0.9, 0.95], "transparent": false, "emission": [0, 0, 0, 0]}.
template <>
struct FieldKind<MaterialAsset> {
    static constexpr ValueType valueType = ValueType::String;
    static constexpr ValueType contentType = ValueType::String;
    static Value To(const MaterialAsset& v) { return v ? Value(v->name) : Value(); }
    static bool From(const Value& v, MaterialAsset& out) {
        if (std::holds_alternative<std::monostate>(v)) {
            out = nullptr;
            return true;
        }
        const auto* s = std::get_if<std::string>(&v);
        if (!s) return false;
        out = Materials::Find(*s);
        return static_cast<bool>(out);
    }
    static std::string Expected() {
        return "a material: {\"name\": text, \"color\": [r, g, b, a]} (optional \"transparent\", \"emission\"), "
               "the name of one given before, or null";
    }
    static bool Read(const JsonValue& v, MaterialAsset& out, ContentContext& ctx, const std::string& p);
};

// ---------------------------------------------------------------------------------------------
// Lists and records

// Every list a content file sets is at most this long, unless its field has a tighter limit.
inline constexpr std::size_t kMaxListItems = 4096;

template <class L>
struct FieldKind<L, std::enable_if_t<detail::IsVector<L>::value>> {
    using E = typename detail::IsVector<L>::element;
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::List;
    static std::string Expected() { return "a list of " + FieldKind<E>::Expected(); }
    static bool Read(const JsonValue& v, L& out, ContentContext& ctx, const std::string& p) {
        if (!v.IsArray()) return detail::Mismatch(ctx, v, p, "a list [...] of " + FieldKind<E>::Expected());
        if (v.items().size() > kMaxListItems)
            return detail::OutsideLimit(v, ctx, p, "a list of " + detail::LimitText(0, kMaxListItems) + " items");
        L result;
        result.reserve(v.items().size());
        bool ok = true;
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            E e{};
            if (FieldKind<E>::Read(v.items()[i], e, ctx, JsonPointer(p, i)))
                result.push_back(std::move(e));
            else
                ok = false;
        }
        if (ok) out = std::move(result);
        return ok;
    }
};

// Shared records: `std::shared_ptr<const T>` of a data asset type is a content path (the asset,
// shared); of a plain record it is the record itself, written in place.
template <class T>
struct FieldKind<std::shared_ptr<T>> {
    using R = std::remove_cv_t<T>;
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Asset;
    static std::string Expected() {
        if (detail::IsAssetType(typeid(R)))
            return "the content path of a " + ContentContext::TypeName(typeid(R)) + " asset, or null";
        return "an object of " + ContentContext::TypeName(typeid(R)) + " fields, or null";
    }
    static bool Read(const JsonValue& v, std::shared_ptr<T>& out, ContentContext& ctx, const std::string& p) {
        if (v.IsNull()) {
            out = nullptr;
            return true;
        }
        if (detail::IsAssetType(typeid(R))) {
            if (!v.IsString()) return detail::Mismatch(ctx, v, p, Expected());
            std::shared_ptr<void> a = ctx.ResolveSharedAsset(typeid(R), v, p);
            if (!a) return false;
            out = std::shared_ptr<T>(a, static_cast<R*>(a.get()));
            return true;
        }
        auto made = std::make_shared<R>();
        if (!FieldKind<R>::Read(v, *made, ctx, p)) return false;
        out = std::move(made);
        return true;
    }
};

// Any other class: a record registered with PHX_REGISTER_RECORD, an object of its fields.
template <class T, class Enable>
struct FieldKind {
    static_assert(std::is_class_v<T>, "this field's type cannot be read from content");
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Record;
    static std::string Expected() { return "an object of " + ContentContext::TypeName(typeid(T)) + " fields"; }
    static bool Read(const JsonValue& v, T& out, ContentContext& ctx, const std::string& p) {
        if (!detail::IsRegisteredRecord(typeid(T))) {
            ctx.Error(v, p, "the type " + ContentContext::TypeName(typeid(T)) + " is not registered as a record");
            return false;
        }
        T record = out;
        if (!detail::ReadRegisteredRecord(typeid(T), &record, v, ctx, p)) return false;
        out = std::move(record);
        return true;
    }
};

template <class T>
using Decay = std::remove_cvref_t<T>;

}  // namespace phx
