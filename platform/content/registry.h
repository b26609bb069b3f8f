#pragma once
// The component registry: one list of every component type by its own name, with its designer-set
// fields (names, types, defaults) and the operations that wired events may call. Scene files and
// their validator both read this list, so a name that works in one works in the other.
//
// Registration happens once per type, in the type's source file:
//
//   PHX_REGISTER_COMPONENT(Door, [](auto& t) {
//       t.Field("width", &Door::width);
//       t.Operation("Open", &Door::Open);
//   });
//
// Values crossing this boundary are `Value`s: plain data, object and component handles.
//
// Content files read fields through ContentCodec<F> (platform/content/content_codec.h): beyond the plain
// values, lists, templates, data-asset references, layer masks (LayerMaskField), wired events,
// rotations (Euler degrees), nested records (PHX_REGISTER_RECORD) and enums by name
// (PHX_REGISTER_ENUM, which also bounds the values code may set). Data assets are records that live
// in a file of their own (PHX_REGISTER_ASSET).

#include "platform/core/engine.h"

#include <cmath>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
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

class JsonValue;
class ContentContext;
template <class T, class Enable = void>
struct ContentCodec;

// The names of an enum's values, registered with PHX_REGISTER_ENUM.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const std::pair<std::string, int>* FindName(std::string_view n) const;
    const std::pair<std::string, int>* FindValue(int v) const;
    std::string Names() const;  // "Blue, Red"
};
const EnumInfo* FindEnum(std::type_index type);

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

// Conversions between C++ types and Values. Enums travel as Int; components as ComponentHandle.
template <class T>
struct ValueCodec;

template <>
struct ValueCodec<bool> {
    static constexpr ValueType type = ValueType::Bool;
    static Value To(bool v) { return v; }
    static bool From(const Value& v, bool& out) {
        if (auto* b = std::get_if<bool>(&v)) {
            out = *b;
            return true;
        }
        return false;
    }
};
template <>
struct ValueCodec<int> {
    static constexpr ValueType type = ValueType::Int;
    static Value To(int v) { return v; }
    static bool From(const Value& v, int& out) {
        if (auto* i = std::get_if<int>(&v)) {
            out = *i;
            return true;
        }
        return false;
    }
};
// Designer numbers are finite: NaN or infinity is refused as a value of the wrong kind, since no
// rule of the game can work with one (a spacing of NaN would never fill a ring).
template <>
struct ValueCodec<float> {
    static constexpr ValueType type = ValueType::Float;
    static Value To(float v) { return v; }
    static bool From(const Value& v, float& out) {
        if (auto* f = std::get_if<float>(&v)) {
            if (!std::isfinite(*f)) return false;
            out = *f;
            return true;
        }
        if (auto* i = std::get_if<int>(&v)) {
            out = static_cast<float>(*i);
            return true;
        }
        return false;
    }
};
template <>
struct ValueCodec<std::string> {
    static constexpr ValueType type = ValueType::String;
    static Value To(const std::string& v) { return v; }
    static bool From(const Value& v, std::string& out) {
        if (auto* s = std::get_if<std::string>(&v)) {
            out = *s;
            return true;
        }
        return false;
    }
};
template <>
struct ValueCodec<Vec2> {
    static constexpr ValueType type = ValueType::Vec2;
    static Value To(Vec2 v) { return v; }
    static bool From(const Value& v, Vec2& out) {
        if (auto* p = std::get_if<Vec2>(&v)) {
            if (!(std::isfinite(p->x) && std::isfinite(p->y))) return false;
            out = *p;
            return true;
        }
        return false;
    }
};
template <>
struct ValueCodec<Vec3> {
    static constexpr ValueType type = ValueType::Vec3;
    static Value To(Vec3 v) { return v; }
    static bool From(const Value& v, Vec3& out) {
        if (auto* p = std::get_if<Vec3>(&v)) {
            if (!(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z))) return false;
            out = *p;
            return true;
        }
        return false;
    }
};
template <>
struct ValueCodec<Color> {
    static constexpr ValueType type = ValueType::Color;
    static Value To(Color v) { return v; }
    static bool From(const Value& v, Color& out) {
        if (auto* p = std::get_if<Color>(&v)) {
            if (!(std::isfinite(p->r) && std::isfinite(p->g) && std::isfinite(p->b) && std::isfinite(p->a)))
                return false;
            out = *p;
            return true;
        }
        return false;
    }
};
template <>
struct ValueCodec<ObjectRef> {
    static constexpr ValueType type = ValueType::Object;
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
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};
}  // namespace detail

// Enums.
template <class T>
requires std::is_enum_v<T>
struct ValueCodec<T> {
    static constexpr ValueType type = ValueType::Int;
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
};

// Component handles (fields).
template <class T>
requires detail::IsRef<T>::value struct ValueCodec<T> {
    using C = typename detail::IsRef<T>::type;
    static constexpr ValueType type = ValueType::Component;
    static Value To(const T& v) { return v ? Value(ComponentHandle{v.id()}) : Value(std::monostate{}); }
    static bool From(const Value& v, T& out) {
        if (std::holds_alternative<std::monostate>(v)) {
            out = {};
            return true;
        }
        if (auto* h = std::get_if<ComponentHandle>(&v)) {
            Component* c = h->get();
            C* t = c ? dynamic_cast<C*>(c) : nullptr;
            if (c && !t) return false;
            out = T(t);
            return true;
        }
        return false;
    }
};

// Components passed by reference or pointer (event arguments such as `Door&`).
template <class T>
requires std::is_base_of_v<Component, T>
struct ValueCodec<T*> {
    static constexpr ValueType type = ValueType::Component;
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

template <class T>
using Decay = std::remove_cvref_t<T>;

// How an argument of C++ type A crosses as a Value (references to components become pointers).
template <class A>
struct ArgCodec {
    using D = Decay<A>;
    using Stored = std::conditional_t<std::is_base_of_v<Component, D>, D*, D>;
    static constexpr ValueType type = ValueCodec<Stored>::type;
    static Value To(const D& v) {
        if constexpr (std::is_base_of_v<Component, D>)
            return ValueCodec<Stored>::To(const_cast<D*>(&v));
        else
            return ValueCodec<Stored>::To(v);
    }
};

// Reads one field of a record or component from content; false when it reported an error.
using ContentReader =
    std::function<bool(void* target, const JsonValue& value, ContentContext& context, const std::string& pointer)>;

struct FieldInfo {
    std::string name;
    ValueType type = ValueType::None;
    Value defaultValue;
    // Values in code: absent for kinds no Value carries (lists, templates, assets, wired events).
    std::function<bool(Component&, const Value&)> set;
    std::function<Value(const Component&)> get;
    // Content files: every registered field has one.
    ValueType contentType = ValueType::None;
    std::string expected;  // "a number", "a list of [x, y, z] points": what an error says was expected
    ContentReader read;  // target is the Component
};

// A plain record read from content: a nested record of a field, or a data asset with its own file.
struct RecordInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;  // `read` targets the record; `set`/`get` unused
    // Data assets only: makes one, and runs once it is read (an asset's "loaded" moment).
    std::function<std::shared_ptr<void>()> create;
    std::function<void(void*)> loaded;
    // Runs once every field read without fault: checks what spans fields (names one field gives and
    // another refers to), reporting through the context; false when it reported a fault.
    ContentReader checked;
    bool isAsset = false;
    const FieldInfo* FindField(std::string_view n) const;
};

struct OperationInfo {
    std::string name;
    std::vector<ValueType> parameters;  // at most one for wired calls with a constant
    std::function<void(Component&, std::span<const Value>)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;
};

class Registry {
public:
    static Registry& Get();

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;
    std::unique_ptr<Component> Create(std::string_view name) const;

    TypeInfo& Add(TypeInfo info);

    // Records, data assets and enums.
    RecordInfo& AddRecord(RecordInfo info);
    const RecordInfo* FindRecord(std::type_index type) const;
    const RecordInfo* FindAsset(std::string_view name) const;
    std::vector<const RecordInfo*> Records() const;
    void AddEnum(std::type_index type, EnumInfo info);
    const EnumInfo* FindEnum(std::type_index type) const;

private:
    std::map<std::string, TypeInfo, std::less<>> byName_;
    std::map<std::type_index, std::string> byType_;
    std::map<std::type_index, RecordInfo> records_;
    std::map<std::type_index, EnumInfo> enums_;
};

namespace detail {
template <class Owner, class F>
FieldInfo ContentField(std::string name, F Owner::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.contentType = ContentCodec<F>::type;
    f.expected = ContentCodec<F>::Expected();
    f.read = [member](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
        return ContentCodec<F>::Read(v, static_cast<Owner*>(target)->*member, ctx, pointer);
    };
    return f;
}
template <class T>
concept HasValueCodec = requires {
    ValueCodec<T>::type;
};
}  // namespace detail

// A designer limit on a field: the range of a number, or of a list's length. Content outside it is
// a fault at its place; the limits keep the largest legal level playable.
struct FieldLimit {
    double min, max;
};

namespace detail {
template <class T>
struct IsVector;  // content_codec.h
std::string LimitText(double min, double max);  // "from 1 to 500"
bool OutsideLimit(const JsonValue& v, ContentContext& ctx, const std::string& pointer, const std::string& what);
std::size_t ListLength(const JsonValue& v);  // 0 unless a list
// Reads F and then holds it to the limit (a list's length before its elements are read).
template <class F>
bool ReadLimited(const JsonValue& v, F& out, const FieldLimit& limit, ContentContext& ctx, const std::string& p) {
    if constexpr (IsVector<F>::value) {
        const double n = static_cast<double>(ListLength(v));
        if (n < limit.min || n > limit.max)
            return OutsideLimit(v, ctx, p, "a list of " + LimitText(limit.min, limit.max) + " items");
        return ContentCodec<F>::Read(v, out, ctx, p);
    } else {
        static_assert(std::is_arithmetic_v<F>, "a limit holds a number or a list");
        F read = out;
        if (!ContentCodec<F>::Read(v, read, ctx, p)) return false;
        if (static_cast<double>(read) < limit.min || static_cast<double>(read) > limit.max)
            return OutsideLimit(v, ctx, p,
                                std::string(std::is_integral_v<F> ? "a whole number " : "a number ") +
                                    LimitText(limit.min, limit.max));
        out = read;
        return true;
    }
}
template <class F>
std::string LimitedExpected(const FieldLimit& limit) {
    if constexpr (IsVector<F>::value)
        return ContentCodec<F>::Expected() + ", " + LimitText(limit.min, limit.max) + " items";
    else
        return std::string(std::is_integral_v<F> ? "a whole number " : "a number ") + LimitText(limit.min, limit.max);
}
bool ReadLayerMask(const JsonValue& v, std::uint32_t& out, ContentContext& ctx, const std::string& pointer);
}  // namespace detail

// The name a component type is registered under, or its C++ name.
std::string_view RegisteredName(const Component& c);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        static_assert(!std::is_const_v<F>);
        FieldInfo f = detail::ContentField<T, F>(std::move(name), member);
        f.read = [member](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
            return ContentCodec<F>::Read(v, static_cast<T*>(static_cast<Component*>(target))->*member, ctx, pointer);
        };
        if constexpr (detail::HasValueCodec<F>) {
            f.type = ValueCodec<F>::type;
            {
                T probe;
                f.defaultValue = ValueCodec<F>::To(probe.*member);
            }
            f.set = [member](Component& c, const Value& v) {
                return ValueCodec<F>::From(v, static_cast<T&>(c).*member);
            };
            f.get = [member](const Component& c) { return ValueCodec<F>::To(static_cast<const T&>(c).*member); };
        } else {
            f.type = f.contentType;
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field with a designer limit (see FieldLimit).
    template <class F>
    TypeBuilder& Field(std::string name, F T::*member, FieldLimit limit) {
        Field(std::move(name), member);
        FieldInfo& f = info_.fields.back();
        f.expected = detail::LimitedExpected<F>(limit);
        f.read = [member, limit](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
            return detail::ReadLimited(v, static_cast<T*>(static_cast<Component*>(target))->*member, limit, ctx,
                                       pointer);
        };
        return *this;
    }

    // A 32-bit set of physics layers: content writes layer names (["Ground", "Water"]) or a number.
    template <class M>
    TypeBuilder& LayerMaskField(std::string name, M T::*member) {
        static_assert(std::is_integral_v<M> && sizeof(M) == 4);
        FieldInfo f;
        f.name = std::move(name);
        f.type = ValueType::Int;
        f.contentType = ValueType::LayerMask;
        f.expected = "a list of layer names";
        f.read = [member](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
            std::uint32_t mask = 0;
            if (!detail::ReadLayerMask(v, mask, ctx, pointer)) return false;
            static_cast<T*>(static_cast<Component*>(target))->*member = static_cast<M>(mask);
            return true;
        };
        {
            T probe;
            f.defaultValue = static_cast<int>(probe.*member);
        }
        f.set = [member](Component& c, const Value& v) {
            auto* i = std::get_if<int>(&v);
            if (!i) return false;
            static_cast<T&>(c).*member = static_cast<M>(*i);
            return true;
        };
        f.get = [member](const Component& c) { return Value(static_cast<int>(static_cast<const T&>(c).*member)); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class B>
    TypeBuilder& Operation(std::string name, void (B::*method)()) {
        OperationInfo op;
        op.name = std::move(name);
        op.invoke = [method](Component& c, std::span<const Value>) { (static_cast<T&>(c).*method)(); };
        info_.operations.push_back(std::move(op));
        return *this;
    }

    template <class B, class A>
    TypeBuilder& Operation(std::string name, void (B::*method)(A)) {
        using S = typename ArgCodec<A>::Stored;
        OperationInfo op;
        op.name = std::move(name);
        op.parameters = {ArgCodec<A>::type};
        op.invoke = [method, n = op.name](Component& c, std::span<const Value> args) {
            if (args.empty()) return;
            S v{};
            if (!ValueCodec<S>::From(args[0], v)) {
                throw std::runtime_error("operation '" + n + "' got an argument of the wrong type");
            }
            if constexpr (std::is_base_of_v<Component, Decay<A>>) {
                if (!v) return;
                (static_cast<T&>(c).*method)(*v);
            } else {
                (static_cast<T&>(c).*method)(v);
            }
        };
        info_.operations.push_back(std::move(op));
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
struct Registration {
    template <class F>
    Registration(const char* name, F&& describe) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        info.create = [] { return detail::MakeComponent(std::make_unique<T>()); };
        TypeInfo& stored = Registry::Get().Add(std::move(info));
        TypeBuilder<T> b(stored);
        describe(b);
    }
};

// Fields of a record (a nested record or a data asset).
template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class F>
    RecordBuilder& Field(std::string name, F T::*member) {
        info_.fields.push_back(detail::ContentField<T, F>(std::move(name), member));
        return *this;
    }
    template <class F>
    RecordBuilder& Field(std::string name, F T::*member, FieldLimit limit) {
        FieldInfo f = detail::ContentField<T, F>(std::move(name), member);
        f.expected = detail::LimitedExpected<F>(limit);
        f.read = [member, limit](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
            return detail::ReadLimited(v, static_cast<T*>(target)->*member, limit, ctx, pointer);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // Checks the record once its fields are read: bool(T&, const JsonValue& record, ContentContext&,
    // const std::string& pointer), reporting what it finds through the context.
    template <class F>
    RecordBuilder& Check(F check) {
        info_.checked = [check](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
            return check(*static_cast<T*>(target), v, ctx, pointer);
        };
        return *this;
    }
    // Data assets: runs once the asset has been read.
    RecordBuilder& Loaded(void (T::*method)()) {
        info_.loaded = [method](void* p) { (static_cast<T*>(p)->*method)(); };
        return *this;
    }

private:
    RecordInfo& info_;
};

template <class T>
struct RecordRegistration {
    template <class F>
    RecordRegistration(const char* name, bool asset, F&& describe) {
        RecordInfo info;
        info.name = name;
        info.type = typeid(T);
        info.isAsset = asset;
        if (asset) info.create = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
        RecordInfo& stored = Registry::Get().AddRecord(std::move(info));
        RecordBuilder<T> b(stored);
        describe(b);
    }
};

template <class T>
struct EnumRegistration {
    EnumRegistration(const char* name, std::initializer_list<std::pair<const char*, T>> values) {
        EnumInfo info;
        info.name = name;
        for (const auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
        Registry::Get().AddEnum(typeid(T), std::move(info));
    }
};

#define PHX_CONCAT_INNER(a, b) a##b
#define PHX_CONCAT(a, b) PHX_CONCAT_INNER(a, b)
#define PHX_REGISTER_COMPONENT_NAMED(Type, Name, ...) \
    static const ::phx::Registration<Type> PHX_CONCAT(phx_registration_, __COUNTER__) { Name, __VA_ARGS__ }
#define PHX_REGISTER_COMPONENT(Type, ...) PHX_REGISTER_COMPONENT_NAMED(Type, #Type, __VA_ARGS__)
// PHX_REGISTER_RECORD(Waypoint, [](auto& t) { t.Field("name", &Waypoint::name); });
#define PHX_REGISTER_RECORD(Type, ...) \
    static const ::phx::RecordRegistration<Type> PHX_CONCAT(phx_record_, __COUNTER__) { #Type, false, __VA_ARGS__ }
// A data asset: a record in a file of its own ({"asset": "Palette", ...}), loaded once and shared.
#define PHX_REGISTER_ASSET(Type, ...) \
    static const ::phx::RecordRegistration<Type> PHX_CONCAT(phx_asset_, __COUNTER__) { #Type, true, __VA_ARGS__ }
// PHX_REGISTER_ENUM(Weather, {{"Dry", Weather::Dry}, {"Wet", Weather::Wet}});
#define PHX_REGISTER_ENUM(Type, ...) \
    static const ::phx::EnumRegistration<Type> PHX_CONCAT(phx_enum_, __COUNTER__) { #Type, __VA_ARGS__ }

}  // namespace phx

// The readers of every field kind; after the registry, which they use.
#include "platform/content/content_codec.h"
