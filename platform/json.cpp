/*
 * Holds JSON as a tree of tagged values and converts it to and from text with nlohmann's library.
 * Parse lets the library's SAX parser drive a Builder, which puts each value straight into the
 * tree; Dump copies the tree into an ordered library document and prints that. The kind tag
 * decides which field of a value counts, and access for the wrong kind throws std::logic_error.
 * JsonFields reads the members of an object with checks on kind and range, and reports a mismatch
 * as a JsonError that names the place by JSON pointer.
 */
#include "platform/json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace phx {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

JsonValue JsonValue::Bool(bool b) {
    JsonValue v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}
JsonValue JsonValue::Integer(std::int64_t i) {
    JsonValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = i;
    return v;
}
JsonValue JsonValue::Number(double d) {
    JsonValue v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    return v;
}
JsonValue JsonValue::String(std::string s) {
    JsonValue v;
    v.kind_ = Kind::String;
    v.string_ = std::move(s);
    return v;
}
JsonValue JsonValue::Array() {
    JsonValue v;
    v.kind_ = Kind::Array;
    return v;
}
JsonValue JsonValue::Object() {
    JsonValue v;
    v.kind_ = Kind::Object;
    return v;
}

namespace {
// A std::logic_error marks a caller that did not check the kind first; bad text and bad fields
// raise JsonError instead.
[[noreturn]] void WrongKind(const char* wanted, JsonValue::Kind kind) {
    throw std::logic_error(std::string("JSON value is ") + JsonKindName(kind) + ", not " + wanted);
}
}  // namespace

bool JsonValue::AsBool() const {
    if (kind_ != Kind::Bool) WrongKind("a boolean", kind_);
    return bool_;
}
std::int64_t JsonValue::AsInteger() const {
    if (kind_ != Kind::Integer) WrongKind("an integer", kind_);
    return integer_;
}
double JsonValue::AsNumber() const {
    // Integers are accepted as numbers, but beyond 2^53 in magnitude the double may be a rounded
    // neighbour.
    if (kind_ == Kind::Integer) return static_cast<double>(integer_);
    if (kind_ != Kind::Number) WrongKind("a number", kind_);
    return number_;
}
const std::string& JsonValue::AsString() const {
    if (kind_ != Kind::String) WrongKind("a string", kind_);
    return string_;
}

const std::vector<JsonValue>& JsonValue::items() const {
    if (kind_ != Kind::Array) WrongKind("an array", kind_);
    return items_;
}
// The returned reference points into the vector, so a later Push on the same array may invalidate
// it.
JsonValue& JsonValue::Push(JsonValue v) {
    if (kind_ != Kind::Array) WrongKind("an array", kind_);
    items_.push_back(std::move(v));
    return items_.back();
}

const std::vector<JsonMember>& JsonValue::members() const {
    if (kind_ != Kind::Object) WrongKind("an object", kind_);
    return members_;
}
// Replacing keeps the member's original position. Setting a, b and then a again leaves the order
// a, b with the new value of a, which is also how a repeated key in parsed text ends up. The
// search is linear in the number of members.
JsonValue& JsonValue::Set(std::string key, JsonValue v) {
    if (kind_ != Kind::Object) WrongKind("an object", kind_);
    for (JsonMember& m : members_) {
        if (m.key == key) {
            m.value = std::move(v);
            return m.value;
        }
    }
    members_.push_back(JsonMember{std::move(key), std::move(v)});
    return members_.back().value;
}
// Unlike members(), this treats a value that is not an object as having no such key and does not
// throw. The pointer refers into the member list, so adding members may invalidate it.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const JsonMember& m : members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Kinds must match before contents are looked at, so Integer 1 and Number 1.0 differ. Arrays and
// objects are compared position by position, which makes the order of an object's members count.
bool JsonValue::operator==(const JsonValue& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return bool_ == o.bool_;
    case Kind::Integer:
        return integer_ == o.integer_;
    case Kind::Number:
        return number_ == o.number_;
    case Kind::String:
        return string_ == o.string_;
    case Kind::Array:
        return items_ == o.items_;
    case Kind::Object:
        return members_ == o.members_;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// Recurses once per nesting level. The ordered library type is what keeps members in the order of
// our list; the plain nlohmann::json would sort them by key.
nlohmann::ordered_json ToLibrary(const JsonValue& v) {
    using J = nlohmann::ordered_json;
    switch (v.kind()) {
    case JsonValue::Kind::Null:
        return J(nullptr);
    case JsonValue::Kind::Bool:
        return J(v.AsBool());
    case JsonValue::Kind::Integer:
        return J(v.AsInteger());
    case JsonValue::Kind::Number:
        // JSON has no spelling for NaN or infinity; the library prints such a number as null, so
        // it does not come back as a number.
        return J(v.AsNumber());
    case JsonValue::Kind::String:
        return J(v.AsString());
    case JsonValue::Kind::Array: {
        J out = J::array();
        for (const JsonValue& item : v.items()) out.push_back(ToLibrary(item));
        return out;
    }
    case JsonValue::Kind::Object: {
        J out = J::object();
        for (const JsonMember& m : v.members()) out[m.key] = ToLibrary(m.value);
        return out;
    }
    }
    return J(nullptr);
}

}  // namespace

// A negative indent prints everything on one line, while 0 still breaks lines but does not indent
// them.
std::string JsonValue::Dump(int indent) const {
    // Invalid UTF-8 in a text is replaced rather than thrown: writing must not fail on a bad name.
    return ToLibrary(*this).dump(indent < 0 ? -1 : indent, ' ', false,
                                 nlohmann::ordered_json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------
// Reading: a SAX handler builds our tree directly, with a depth limit.

namespace {

// Receives the parser's callbacks in document order. Returning false from a callback stops the
// parse, with the reason left in error. Scalars go through Put, while containers go through Open,
// which also makes them the target for what follows until Close. The stack holds pointers into
// root, so a Builder must not be copied or moved while containers are open.
class Builder {
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::ordered_json::binary_t;

    JsonValue root;
    std::string error;

    bool null() { return Put(JsonValue::Null()); }
    bool boolean(bool b) { return Put(JsonValue::Bool(b)); }
    bool number_integer(std::int64_t i) { return Put(JsonValue::Integer(i)); }
    // The parser reports integers without a minus sign here, so 5 has to be turned into an
    // Integer. 9223372036854775807 still fits; 9223372036854775808 becomes a Number and may lose
    // low digits in general.
    bool number_unsigned(std::uint64_t u) {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Put(JsonValue::Integer(static_cast<std::int64_t>(u)));
        return Put(JsonValue::Number(static_cast<double>(u)));
    }
    bool number_float(double d, const std::string&) { return Put(JsonValue::Number(d)); }
    bool string(std::string& s) { return Put(JsonValue::String(std::move(s))); }
    bool binary(binary_t&) { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(JsonValue::Object()); }
    // The key waits here until its value arrives. When that value is an object, Open uses the key
    // up before the inner keys overwrite it.
    bool key(std::string& k) {
        pendingKey_ = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(JsonValue::Array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
        std::string what = e.what();
        // Cuts the library's prefix at the first ": ", so the text starts with the actual cause. A
        // message without that separator is kept whole.
        const auto colon = what.find(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        error = what + " (byte " + std::to_string(position) + ")";
        return false;
    }

private:
    bool Fail(std::string what) {
        error = std::move(what);
        return false;
    }
    bool Put(JsonValue v) {
        // With no container open, the value is the whole document, as in the text 42.
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        JsonValue& top = *stack_.back();
        if (top.IsArray())
            top.Push(std::move(v));
        else
            top.Set(std::move(pendingKey_), std::move(v));
        return true;
    }
    bool Open(JsonValue v) {
        // The stack size is the number of containers already open, so exactly kMaxDepth nested
        // containers fit and opening one more fails. Scalars do not count as a level. The limit
        // also bounds the recursion of ToLibrary for parsed trees.
        if (stack_.size() >= static_cast<std::size_t>(JsonValue::kMaxDepth))
            return Fail("nested deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels");
        // The container is placed in its parent while still empty and filled there. The pointer
        // must come from the placed object, since v itself is moved from and gone on return.
        JsonValue* placed = nullptr;
        if (stack_.empty()) {
            root = std::move(v);
            placed = &root;
        } else {
            JsonValue& top = *stack_.back();
            placed = top.IsArray() ? &top.Push(std::move(v)) : &top.Set(std::move(pendingKey_), std::move(v));
        }
        stack_.push_back(placed);
        return true;
    }
    bool Close() {
        // Nothing needs storing here, because Open has already put the container into the tree; an
        // empty one simply stays empty.
        stack_.pop_back();
        return true;
    }

    // Pointers stay valid: only the innermost open container grows, and the outer ones hold it
    // at a position that no longer moves.
    std::vector<JsonValue*> stack_;
    std::string pendingKey_;
};

}  // namespace

JsonValue JsonValue::Parse(std::string_view text) {
    Builder builder;
    bool ok = false;
    // Exceptions thrown during the parse, including failed allocations, are reported as JsonError
    // too, so callers have one type to catch.
    try {
        ok = nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        throw JsonError(std::string("not JSON: ") + e.what());
    }
    // Needed because a refused document is signalled by the return value. A partly built root is
    // dropped with the builder and does not reach the caller.
    if (!ok) throw JsonError("not JSON: " + (builder.error.empty() ? std::string("unreadable") : builder.error));
    return std::move(builder.root);
}

// ---------------------------------------------------------------------------------------------

const char* JsonKindName(JsonValue::Kind kind) {
    // The names carry their article so that they fit directly after "is" or "found" in messages.
    switch (kind) {
    case JsonValue::Kind::Null:
        return "null";
    case JsonValue::Kind::Bool:
        return "a boolean";
    case JsonValue::Kind::Integer:
        return "an integer";
    case JsonValue::Kind::Number:
        return "a number";
    case JsonValue::Kind::String:
        return "a string";
    case JsonValue::Kind::Array:
        return "an array";
    case JsonValue::Kind::Object:
        return "an object";
    }
    return "a value";
}

// Appends one key as a JSON pointer step: "a/b~c" under "/x" gives "/x/a~1b~0c". Working character
// by character keeps the '~' of an inserted escape from being escaped again. The given pointer is
// taken as already escaped.
std::string JsonPointer(std::string_view pointer, std::string_view key) {
    std::string out(pointer);
    out += '/';
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPointer(std::string_view pointer, std::size_t index) {
    return std::string(pointer) + "/" + std::to_string(index);
}

JsonFields::JsonFields(const JsonValue& value, std::string pointer) : object_(value), pointer_(std::move(pointer)) {
    if (!value.IsObject()) Mismatch(pointer_, "an object", value);
}

void JsonFields::Mismatch(std::string_view pointer, std::string_view expected, const JsonValue& found) {
    // An empty pointer means the document's root, which would otherwise leave a gap in the
    // message.
    const std::string where = pointer.empty() ? std::string("at the top level") : "at " + std::string(pointer);
    throw JsonError(where + ": expected " + std::string(expected) + ", found " + JsonKindName(found.kind()));
}

// When the key is not found, the result is false and out keeps its value, so a caller can fill in
// a default beforehand. A found value of the wrong kind throws. The other overloads follow the
// same rule.
bool JsonFields::Read(std::string_view key, bool& out) const {
    const JsonValue* v = Find(key);
    if (!v) return false;
    if (!v->IsBool()) Mismatch(PointerTo(key), "a boolean", *v);
    out = v->AsBool();
    return true;
}

bool JsonFields::Read(std::string_view key, std::int32_t& out) const {
    const JsonValue* v = Find(key);
    if (!v) return false;
    // The range is checked on the 64-bit value, before the cast below could change it.
    if (!v->IsInteger() || v->AsInteger() < std::numeric_limits<std::int32_t>::min() ||
        v->AsInteger() > std::numeric_limits<std::int32_t>::max()) {
        // Shows the number itself, since its kind alone would not explain the refusal: 2.5 reads
        // "expected a 32-bit integer, found 2.5".
        if (v->IsNumber()) throw JsonError("at " + PointerTo(key) + ": expected a 32-bit integer, found " + v->Dump());
        Mismatch(PointerTo(key), "a 32-bit integer", *v);
    }
    out = static_cast<std::int32_t>(v->AsInteger());
    return true;
}

bool JsonFields::Read(std::string_view key, float& out) const {
    const JsonValue* v = Find(key);
    if (!v) return false;
    if (!v->IsNumber()) Mismatch(PointerTo(key), "a number", *v);
    out = static_cast<float>(v->AsNumber());
    return true;
}

bool JsonFields::Read(std::string_view key, std::string& out) const {
    const JsonValue* v = Find(key);
    if (!v) return false;
    if (!v->IsString()) Mismatch(PointerTo(key), "a string", *v);
    out = v->AsString();
    return true;
}

bool JsonFields::Read(std::string_view key, std::vector<std::string>& out) const {
    const JsonValue* v = Find(key);
    if (!v) return false;
    if (!v->IsArray()) Mismatch(PointerTo(key), "an array of strings", *v);
    // Collected aside so that a bad element throws with out unchanged. On success the old contents
    // are replaced, not extended; an empty array empties out.
    std::vector<std::string> result;
    for (std::size_t i = 0; i < v->items().size(); ++i) {
        const JsonValue& item = v->items()[i];
        // The element's index is added to the pointer, so an error in the third string ends in
        // "/2".
        if (!item.IsString()) Mismatch(JsonPointer(PointerTo(key), i), "a string", item);
        result.push_back(item.AsString());
    }
    out = std::move(result);
    return true;
}

bool JsonFields::Read(std::string_view key, std::vector<float>& out) const {
    const JsonValue* v = Find(key);
    if (!v) return false;
    if (!v->IsArray()) Mismatch(PointerTo(key), "an array of numbers", *v);
    // As with strings, out is replaced once the last element has passed.
    std::vector<float> result;
    for (std::size_t i = 0; i < v->items().size(); ++i) {
        const JsonValue& item = v->items()[i];
        if (!item.IsNumber()) Mismatch(JsonPointer(PointerTo(key), i), "a number", item);
        result.push_back(static_cast<float>(item.AsNumber()));
    }
    out = std::move(result);
    return true;
}

}  // namespace phx
