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
// Every field's type has one FieldKind<F> (platform/content/field_kind.h): its Value in code and how
// content files write it: beyond the plain values, lists, templates, data-asset references, layer
// masks (LayerMaskField), wired events, rotations (Euler degrees), nested records
// (PHX_REGISTER_RECORD) and enums by name (PHX_REGISTER_ENUM, which also bounds the values code may
// set). Data assets are records that live in a file of their own (PHX_REGISTER_ASSET).

#include "platform/content/field_kind.h"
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

// How an argument of C++ type A crosses as a Value (references to components become pointers).
template <class A>
struct ArgCodec {
    using D = Decay<A>;
    using Stored = std::conditional_t<std::is_base_of_v<Component, D>, D*, D>;
    static constexpr ValueType type = FieldKind<Stored>::valueType;
    static Value To(const D& v) {
        if constexpr (std::is_base_of_v<Component, D>)
            return FieldKind<Stored>::To(const_cast<D*>(&v));
        else
            return FieldKind<Stored>::To(v);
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
// A field as content reads it: `access` turns the reader's target (void*) into the field itself.
template <class F, class Access>
FieldInfo ContentField(std::string name, Access access) {
    FieldInfo f;
    f.name = std::move(name);
    f.contentType = FieldKind<F>::contentType;
    f.expected = FieldKind<F>::Expected();
    f.read = [access](void* target, const JsonValue& v, ContentContext& ctx, const std::string& pointer) {
        return FieldKind<F>::Read(v, access(target), ctx, pointer);
    };
    return f;
}
}  // namespace detail

// A designer limit on a field: the range of a number, or of a list's length. Content outside it is
// a fault at its place; the limits keep the largest legal level playable.
struct FieldLimit {
    double min, max;
};

namespace detail {
// Reads F and then holds it to the limit (a list's length before its elements are read).
template <class F>
bool ReadLimited(const JsonValue& v, F& out, const FieldLimit& limit, ContentContext& ctx, const std::string& p) {
    if constexpr (IsVector<F>::value) {
        const double n = static_cast<double>(ListLength(v));
        if (n < limit.min || n > limit.max)
            return OutsideLimit(v, ctx, p, "a list of " + LimitText(limit.min, limit.max) + " items");
        return FieldKind<F>::Read(v, out, ctx, p);
    } else {
        static_assert(std::is_arithmetic_v<F>, "a limit holds a number or a list");
        F read = out;
        if (!FieldKind<F>::Read(v, read, ctx, p)) return false;
        if (static_cast<double>(read) < limit.min || static_cast<double>(read) > limit.max)
            return OutsideLimit(
                v, ctx, p,
                std::string(std::is_integral_v<F> ? "a whole number " : "a number ") + LimitText(limit.min, limit.max));
        out = read;
        return true;
    }
}
template <class F>
std::string LimitedExpected(const FieldLimit& limit) {
    if constexpr (IsVector<F>::value)
        return FieldKind<F>::Expected() + ", " + LimitText(limit.min, limit.max) + " items";
    else
        return std::string(std::is_integral_v<F> ? "a whole number " : "a number ") + LimitText(limit.min, limit.max);
}
bool ReadLayerMask(const JsonValue& v, std::uint32_t& out, ContentContext& ctx, const std::string& pointer);
// Nested records: an object whose keys are the record's registered fields.
bool ReadRecord(const RecordInfo& record, void* target, const JsonValue& v, ContentContext& ctx,
                const std::string& pointer);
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
        FieldInfo f = detail::ContentField<F>(std::move(name), Access(member));
        if constexpr (detail::HasValue<F>) {
            f.type = FieldKind<F>::valueType;
            {
                T probe;
                f.defaultValue = FieldKind<F>::To(probe.*member);
            }
            f.set = [member](Component& c, const Value& v) {
                return FieldKind<F>::From(v, static_cast<T&>(c).*member);
            };
            f.get = [member](const Component& c) { return FieldKind<F>::To(static_cast<const T&>(c).*member); };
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
        f.read = [access = Access(member), limit](void* target, const JsonValue& v, ContentContext& ctx,
                                                  const std::string& pointer) {
            return detail::ReadLimited(v, access(target), limit, ctx, pointer);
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
            Access(member)(target) = static_cast<M>(mask);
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
            if (!FieldKind<S>::From(args[0], v)) {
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
    // The loader hands a component's field readers the Component* (as void*), not a T*: for a class
    // with several bases the Component part need not sit at the start of T, so the pointer goes back
    // to Component* first and then down to T, a cast that moves it by the offset. A record's readers
    // get the record itself (RecordBuilder).
    template <class F>
    static auto Access(F T::*member) {
        return [member](void* target) -> F& { return static_cast<T*>(static_cast<Component*>(target))->*member; };
    }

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
        info_.fields.push_back(detail::ContentField<F>(std::move(name), Access(member)));
        return *this;
    }
    template <class F>
    RecordBuilder& Field(std::string name, F T::*member, FieldLimit limit) {
        FieldInfo f = detail::ContentField<F>(std::move(name), Access(member));
        f.expected = detail::LimitedExpected<F>(limit);
        f.read = [access = Access(member), limit](void* target, const JsonValue& v, ContentContext& ctx,
                                                  const std::string& pointer) {
            return detail::ReadLimited(v, access(target), limit, ctx, pointer);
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
    // A record's readers get the record itself.
    template <class F>
    static auto Access(F T::*member) {
        return [member](void* target) -> F& { return static_cast<T*>(target)->*member; };
    }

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
