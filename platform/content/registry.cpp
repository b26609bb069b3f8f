/*
 * Holds the process-wide tables of component types, records and enums, and turns JSON objects into
 * registered records. Static registration objects reach the tables through Registry::Get(), and
 * lookups then go by name or by C++ type. Most lookups hand out pointers into the registry's maps
 * or their vectors, so callers own nothing and get null for an unknown key. ReadRecord drives
 * content reading: it matches each JSON key to a FieldInfo and lets that field's reader write into
 * the target.
 */
#include "platform/content/registry.h"

#include "platform/content/json.h"
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

namespace phx {

// The case numbers are positions in the Value variant, so they must follow the order of its
// alternatives. DescribeValue relies on this: after a mismatch its std::get would throw
// std::bad_variant_access. Kinds without an alternative here, such as List or Template, are not
// returned.
ValueType TypeOf(const Value& v) {
    switch (v.index()) {
    case 0:
        return ValueType::None;
    case 1:
        return ValueType::Bool;
    case 2:
        return ValueType::Int;
    case 3:
        return ValueType::Float;
    case 4:
        return ValueType::String;
    case 5:
        return ValueType::Vec2;
    case 6:
        return ValueType::Vec3;
    case 7:
        return ValueType::Color;
    case 8:
        return ValueType::Object;
    case 9:
        return ValueType::Component;
    }
    return ValueType::None;
}

// The switch has no default, so compilers that warn about unhandled enumerators can point here
// when ValueType grows. The "?" is left for a value outside the cases.
const char* ValueTypeName(ValueType t) {
    switch (t) {
    case ValueType::None:
        return "nothing";
    case ValueType::Bool:
        return "bool";
    case ValueType::Int:
        return "int";
    case ValueType::Float:
        return "float";
    case ValueType::String:
        return "string";
    case ValueType::Vec2:
        return "vec2";
    case ValueType::Vec3:
        return "vec3";
    case ValueType::Color:
        return "color";
    case ValueType::Object:
        return "object";
    case ValueType::Component:
        return "component";
    case ValueType::List:
        return "list";
    case ValueType::Template:
        return "template";
    case ValueType::Asset:
        return "asset";
    case ValueType::LayerMask:
        return "layer mask";
    case ValueType::Wired:
        return "wired event";
    case ValueType::Rotation:
        return "rotation";
    case ValueType::Record:
        return "record";
    case ValueType::Enum:
        return "enum";
    }
    return "?";
}

// Text for messages, not for reading back: strings are quoted but not escaped. The buffer has
// ample room, since %g prints at most 13 characters for a finite double and a colour has four of
// them.
std::string DescribeValue(const Value& v) {
    char buf[128];
    switch (TypeOf(v)) {
    case ValueType::None:
        return "none";
    case ValueType::Bool:
        return std::get<bool>(v) ? "true" : "false";
    case ValueType::Int:
        return std::to_string(std::get<int>(v));
    case ValueType::Float:
        return log::FormatFloat(std::get<float>(v));
    case ValueType::String:
        return "\"" + std::get<std::string>(v) + "\"";
    case ValueType::Vec2: {
        auto p = std::get<Vec2>(v);
        std::snprintf(buf, sizeof buf, "(%g, %g)", p.x, p.y);
        return buf;
    }
    case ValueType::Vec3: {
        auto p = std::get<Vec3>(v);
        std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
        return buf;
    }
    case ValueType::Color: {
        auto c = std::get<Color>(v);
        std::snprintf(buf, sizeof buf, "rgba(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
        return buf;
    }
    case ValueType::Object: {
        // A handle can outlive what it refers to, so the pointer is tested before the name is
        // read.
        GameObject* o = std::get<ObjectRef>(v).get();
        return o ? "object '" + o->name() + "'" : "a destroyed object";
    }
    case ValueType::Component: {
        Component* c = std::get<ComponentHandle>(v).get();
        // TypeName() looks the component up in the registry. It returns a string_view, which has
        // to become a std::string before text can be appended.
        return c ? std::string(c->TypeName()) + " on '" + c->gameObject().name() + "'" : "a destroyed component";
    }
    default:
        break;
    }
    return "?";
}

// Scans in registration order, so the first of two equal names wins. The pointer leads into the
// `fields` vector and goes stale if another field is added.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

Registry& Registry::Get() {
    // Built on the first call. Registrations are static objects in several source files whose
    // order of construction is not fixed, and a local static is ready for whichever comes first.
    static Registry r;
    return r;
}

// Stores the type before its fields exist: Registration passes the returned reference to a
// TypeBuilder, which adds fields and operations in place. Map nodes do not move, so the reference
// survives later registrations under other names.
TypeInfo& Registry::Add(TypeInfo info) {
    auto existing = byName_.find(info.name);
    if (existing != byName_.end()) {
        log::Error("Component type '" + info.name + "' is registered twice; the later registration wins");
        // The old C++ type has to go as well. Left in byType_, it would still lead to this name
        // and so to the new type's entry. It is read from the entry before that is erased.
        byType_.erase(existing->second.type);
        byName_.erase(existing);
    }
    byType_[info.type] = info.name;
    // Copied first, so the key does not depend on `info` while it is being moved from.
    std::string name = info.name;
    auto [it, ok] = byName_.emplace(name, std::move(info));
    return it->second;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    // The map's std::less<> compares a string_view directly, without building a std::string.
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    // Two steps: C++ type to name, then name to entry. Only byName_ holds the TypeInfo itself.
    return it == byType_.end() ? nullptr : Find(it->second);
}

std::vector<const TypeInfo*> Registry::All() const {
    std::vector<const TypeInfo*> out;
    // The map is sorted by name, so the result is alphabetical, whatever order the types were
    // registered in.
    for (const auto& [n, t] : byName_) out.push_back(&t);
    return out;
}

std::unique_ptr<Component> Registry::Create(std::string_view name) const {
    const TypeInfo* t = Find(name);
    return t ? t->create() : nullptr;
}

// Records are keyed by C++ type, not by name, so a duplicate here means the same type registered
// again.
RecordInfo& Registry::AddRecord(RecordInfo info) {
    auto existing = records_.find(info.type);
    if (existing != records_.end()) {
        log::Error("Record type '" + info.name + "' is registered twice; the later registration wins");
        records_.erase(existing);
    }
    return records_.emplace(info.type, std::move(info)).first->second;
}

const RecordInfo* Registry::FindRecord(std::type_index type) const {
    auto it = records_.find(type);
    return it == records_.end() ? nullptr : &it->second;
}

const RecordInfo* Registry::FindAsset(std::string_view name) const {
    // The map has no name key, hence the scan. The isAsset test keeps a nested record of the same
    // name from being taken for an asset.
    for (const auto& [t, r] : records_)
        if (r.isAsset && r.name == name) return &r;
    return nullptr;
}

std::vector<const RecordInfo*> Registry::Records() const {
    std::vector<const RecordInfo*> out;
    // Ordered by type_index, which is up to the implementation; callers should not expect names in
    // order.
    for (const auto& [t, r] : records_) out.push_back(&r);
    return out;
}

// Assignment replaces an earlier entry for the type without logging, unlike Add and AddRecord.
void Registry::AddEnum(std::type_index type, EnumInfo info) { enums_[type] = std::move(info); }

const EnumInfo* Registry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

const EnumInfo* FindEnum(std::type_index type) { return Registry::Get().FindEnum(type); }

const std::pair<std::string, int>* EnumInfo::FindName(std::string_view n) const {
    for (const auto& v : values)
        if (v.first == n) return &v;
    return nullptr;
}

// Where two names share a number, the one listed first is returned.
const std::pair<std::string, int>* EnumInfo::FindValue(int value) const {
    for (const auto& v : values)
        if (v.second == value) return &v;
    return nullptr;
}

std::string EnumInfo::Names() const {
    std::string out;
    // The separator depends on whether anything has been written yet: "Dry" and "Wet" give "Dry,
    // Wet".
    for (const auto& v : values) out += (out.empty() ? "" : ", ") + v.first;
    return out;
}

const FieldInfo* RecordInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

std::string_view RegisteredName(const Component& c) {
    // For a polymorphic class typeid looks at the object itself, not at the reference's type, so a
    // Component& leads to its derived type's entry. Both returned views refer to text held
    // elsewhere: the registry entry or the type's static name.
    if (const TypeInfo* t = Registry::Get().Find(std::type_index(typeid(c)))) return t->name;
    return typeid(c).name();
}

// The engine core knows no registry; the name a component answers with lives here.
std::string_view Component::TypeName() const { return RegisteredName(*this); }

// ---------------------------------------------------------------------------------------------
// What the field kinds (field_kind.h) ask of the registry

std::string ContentContext::TypeName(std::type_index type) {
    if (const TypeInfo* t = Registry::Get().Find(type)) return t->name;
    if (const RecordInfo* r = Registry::Get().FindRecord(type)) return r->name;
    if (const EnumInfo* e = Registry::Get().FindEnum(type)) return e->name;
    // An unregistered type falls back to its C++ name. The demangled text is allocated with
    // malloc, so it is copied and then freed; free accepts the null that a failed call leaves.
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    // Drops only a leading namespace: "phx::Door" becomes "Door".
    if (out.rfind("phx::", 0) == 0) out = out.substr(5);
    return out;
}

namespace detail {

// Walks the keys in the JSON, not the registered fields, so a field the content leaves out keeps
// the value the target already had. Reading goes on after a fault so that one pass reports as many
// as possible; on false the target may therefore be partly filled.
bool ReadRecord(const RecordInfo& record, void* target, const JsonValue& v, ContentContext& ctx,
                const std::string& pointer) {
    if (!v.IsObject()) return Mismatch(ctx, v, pointer, "an object of " + record.name + " fields");
    bool ok = true;
    for (const JsonMember& m : v.members()) {
        if (record.isAsset && m.key == "asset") continue;  // an asset file's own type name
        const FieldInfo* f = record.FindField(m.key);
        const std::string p = JsonPointer(pointer, m.key);
        if (!f) {
            std::string names;
            for (const FieldInfo& k : record.fields) names += (names.empty() ? "" : ", ") + k.name;
            // An error is placed by the JsonValue it is given. Wrapping the key with its own line
            // and column points the message at the misspelt key instead of its value.
            JsonValue key = JsonValue::String(m.key);
            key.SetPlace(m.keyLine, m.keyColumn);
            ctx.Error(key, p,
                      record.name + " has no field '" + m.key + "'" +
                          (names.empty() ? " (it has none)" : " (expected one of: " + names + ")"));
            ok = false;
            continue;
        }
        if (!f->read(target, m.value, ctx, p)) ok = false;
    }
    // The cross-field check may rely on the values it compares, so one bad field or unknown key
    // skips it. Its result becomes the result of the whole read.
    if (ok && record.checked) ok = record.checked(target, v, ctx, pointer);
    return ok;
}

bool ReadRegisteredRecord(std::type_index type, void* target, const JsonValue& v, ContentContext& ctx,
                          const std::string& pointer) {
    const RecordInfo* r = Registry::Get().FindRecord(type);
    // An unregistered type yields false with no error reported here; IsRegisteredRecord answers
    // that question beforehand.
    return r && ReadRecord(*r, target, v, ctx, pointer);
}

bool IsRegisteredRecord(std::type_index type) { return Registry::Get().FindRecord(type) != nullptr; }

bool IsAssetType(std::type_index type) {
    const RecordInfo* r = Registry::Get().FindRecord(type);
    return r && r->isAsset;
}

}  // namespace detail

}  // namespace phx
