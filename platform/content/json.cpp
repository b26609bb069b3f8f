/*
 * Holds one JSON value as a kind tag plus a single payload slot: booleans and numbers sit in the
 * slot itself, while texts, arrays and objects live on the heap and belong to the value. Copies
 * are deep; moves hand the payload over and leave a Null behind. The typed accessors throw
 * std::logic_error on the wrong kind, so callers test the kind first. Dump rebuilds the tree as
 * the nlohmann library's type and lets that write the text. JsonFields reads named fields out of
 * an object and reports content of the wrong shape by throwing JsonError with a JSON pointer to
 * the place.
 */
#include "platform/content/json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace phx {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue& o) { CopyFrom(o); }
JsonValue::JsonValue(JsonValue&& o) noexcept : line_(o.line_), column_(o.column_), kind_(o.kind_) {
    integer_ = o.integer_;  // the whole payload, whichever member it is
    // The source must stop naming a heap kind, or both destructors would delete the same payload.
    o.kind_ = Kind::Null;
    o.integer_ = 0;
}
JsonValue& JsonValue::operator=(const JsonValue& o) {
    if (this != &o) {
        // Copying before anything is released keeps the old contents if an allocation throws, and
        // lets a value be assigned from one of its own items.
        JsonValue copy(o);
        *this = std::move(copy);
    }
    return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& o) noexcept {
    if (this != &o) {
        Release();
        line_ = o.line_;
        column_ = o.column_;
        kind_ = o.kind_;
        integer_ = o.integer_;
        o.kind_ = Kind::Null;
        o.integer_ = 0;
    }
    return *this;
}
JsonValue::~JsonValue() { Release(); }

// Moves carry the payload through integer_, so that member must be at least as wide as a pointer
// or a double.
static_assert(sizeof(std::int64_t) >= sizeof(void*) && sizeof(std::int64_t) >= sizeof(double));
static_assert(sizeof(JsonValue) <= 24, "a value of a long list stays small");

// Deleting an array or object runs the destructor of each value inside it, so a whole tree goes at
// once. Ending as Null makes a second call harmless.
void JsonValue::Release() {
    switch (kind_) {
    case Kind::String:
        delete string_;
        break;
    case Kind::Array:
        delete items_;
        break;
    case Kind::Object:
        delete members_;
        break;
    default:
        break;
    }
    kind_ = Kind::Null;
    integer_ = 0;
}

// Overwrites the payload without releasing it, so the target must own nothing yet, as in the copy
// constructor. Copying a vector copies its values through here again, level by level.
void JsonValue::CopyFrom(const JsonValue& o) {
    line_ = o.line_;
    column_ = o.column_;
    switch (o.kind_) {
    case Kind::String:
        string_ = new std::string(*o.string_);
        break;
    case Kind::Array:
        items_ = new std::vector<JsonValue>(*o.items_);
        break;
    case Kind::Object:
        members_ = new std::vector<JsonMember>(*o.members_);
        break;
    default:
        integer_ = o.integer_;
        break;
    }
    // Set last, so the tag never names a heap payload whose allocation threw.
    kind_ = o.kind_;
}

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
    // Allocated before the kind is set: if new throws, v is destroyed while still Null and deletes
    // nothing. Array and Object keep the same order.
    v.string_ = new std::string(std::move(s));
    v.kind_ = Kind::String;
    return v;
}
JsonValue JsonValue::Array() {
    JsonValue v;
    v.items_ = new std::vector<JsonValue>();
    v.kind_ = Kind::Array;
    return v;
}
JsonValue JsonValue::Object() {
    JsonValue v;
    v.members_ = new std::vector<JsonMember>();
    v.kind_ = Kind::Object;
    return v;
}

namespace {
[[noreturn]] void WrongKind(const char* wanted, JsonValue::Kind kind) {
    throw std::logic_error(std::string("JSON value is ") + JsonKindName(kind) + ", not " + wanted);
}
}  // namespace

bool JsonValue::AsBool() const {
    if (kind_ != Kind::Bool) WrongKind("a boolean", kind_);
    return bool_;
}
// Strict about kind: a Number holding 3.0 throws here, while AsNumber takes an Integer too,
// rounding beyond 2^53 where a double no longer holds every whole number.
std::int64_t JsonValue::AsInteger() const {
    if (kind_ != Kind::Integer) WrongKind("an integer", kind_);
    return integer_;
}
double JsonValue::AsNumber() const {
    if (kind_ == Kind::Integer) return static_cast<double>(integer_);
    if (kind_ != Kind::Number) WrongKind("a number", kind_);
    return number_;
}
const std::string& JsonValue::AsString() const {
    if (kind_ != Kind::String) WrongKind("a string", kind_);
    return *string_;
}

const std::vector<JsonValue>& JsonValue::items() const {
    if (kind_ != Kind::Array) WrongKind("an array", kind_);
    return *items_;
}
// The returned reference points into the vector, so a later Push that reallocates leaves it
// dangling.
JsonValue& JsonValue::Push(JsonValue v) {
    if (kind_ != Kind::Array) WrongKind("an array", kind_);
    items_->push_back(std::move(v));
    return items_->back();
}

const std::vector<JsonMember>& JsonValue::members() const {
    if (kind_ != Kind::Object) WrongKind("an object", kind_);
    return *members_;
}
// An existing key has its value replaced where it stands, keeping the member's position and key
// place; a new key goes at the end. Adding members may move the others, so don't hold the returned
// reference across another Set.
JsonValue& JsonValue::Set(std::string key, JsonValue v) {
    if (kind_ != Kind::Object) WrongKind("an object", kind_);
    for (JsonMember& m : *members_) {
        if (m.key == key) {
            m.value = std::move(v);
            return m.value;
        }
    }
    members_->push_back(JsonMember{std::move(key), std::move(v)});
    return members_->back().value;
}
// Unlike members(), this doesn't throw on a value that isn't an object: it answers null, just as
// for an absent key.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const JsonMember& m : *members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Kinds must match first, so Integer 1 and Number 1.0 differ. Lines and columns are not compared
// here, and arrays and members are compared position by position. A NaN is unequal even to itself.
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
        return *string_ == *o.string_;
    case Kind::Array:
        return *items_ == *o.items_;
    case Kind::Object:
        return *members_ == *o.members_;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// The ordered library type keeps members in insertion order; the plain nlohmann::json would sort
// them by key.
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

// A negative indent gives one compact line, and 0 gives line breaks without indentation. Non-ASCII
// text is written as it is, and the library writes NaN or infinity as null.
std::string JsonValue::Dump(int indent) const {
    // Invalid UTF-8 in a text is replaced rather than thrown: writing must not fail on a bad name.
    return ToLibrary(*this).dump(indent < 0 ? -1 : indent, ' ', false,
                                 nlohmann::ordered_json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------

JsonValue KeyValue(const JsonMember& m) {
    // Carries the key's own line and column, so an error reported on this value points at the key
    // rather than at what it holds.
    JsonValue key = JsonValue::String(m.key);
    key.SetPlace(m.keyLine, m.keyColumn);
    return key;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The article is part of the name, because messages place it directly after "found" or "is".
const char* JsonKindName(JsonValue::Kind kind) {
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

// Escapes the key as JSON pointers require, one character at a time so that no escape is escaped
// again: "/x" with key "a/b~c" gives "/x/a~1b~0c".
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

// Always throws, so the Read methods need no return after calling it. An empty pointer means the
// root; otherwise a message runs like "at /size: expected a number, found a string".
void JsonFields::Mismatch(std::string_view pointer, std::string_view expected, const JsonValue& found) {
    const std::string where = pointer.empty() ? std::string("at the top level") : "at " + std::string(pointer);
    throw JsonError(where + ": expected " + std::string(expected) + ", found " + JsonKindName(found.kind()));
}

// The Read overloads share one contract: an absent key returns false and leaves out alone, so a
// default set beforehand survives. A present key of the wrong kind throws, and null counts as
// wrong, not as absent.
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
    // The kind test must come first, since AsInteger throws std::logic_error on other kinds.
    if (!v->IsInteger() || v->AsInteger() < std::numeric_limits<std::int32_t>::min() ||
        v->AsInteger() > std::numeric_limits<std::int32_t>::max()) {
        // A number that doesn't fit is shown by value, as in "found 3000000000" or "found 1.5";
        // its kind alone wouldn't explain the refusal.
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
    // Whole numbers are accepted too, and the double is rounded to float precision: 16777217
    // becomes 16777216.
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
    // Filled aside and moved out at the end, so a bad item throws with out still unchanged. The
    // error names the item, as in "/tags/2", and an empty array empties out and returns true.
    std::vector<std::string> result;
    for (std::size_t i = 0; i < v->items().size(); ++i) {
        const JsonValue& item = v->items()[i];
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
    // Kept apart from out until every item has passed, as in the list of strings.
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
