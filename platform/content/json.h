#pragma once
// JSON for plain records: a small value tree of our own, read from and written to text.
//
// Guarantees:
// - Objects keep their keys in the order they were set (or read), and Dump writes them in that
//   order; Dump() without an indent is compact: no white space between tokens. Integers are written
//   in decimal, texts as UTF-8 (only the characters JSON requires are escaped).
// - Parse reads one JSON value covering the whole text (a UTF-8 byte-order mark is skipped) and throws
//   JsonParseError "not JSON: ..." naming the line, the column (1-based, in characters), the byte
//   offset and the JSON pointer of the first fault. Every value read keeps the line and column where
//   it starts. By default a repeated key keeps its first position and its last value (files written
//   elsewhere may repeat one); JsonReadOptions can make a repeated key, or a number too large for a
//   double, an error instead. Nesting deeper than kMaxDepth is refused rather than risking the stack.
// - JsonFields reads a record's fields from an object: a missing key leaves the field as it is; a
//   value of the wrong kind throws JsonError naming the place as a JSON pointer ("/upgradable/upgradables/0/level").
// Assumes: records are small (a save file, a data asset); values are copied freely.
// Built on nlohmann_json (ordered_json); game code sees only these types.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace phx {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not (acceptable) JSON: where the fault is.
class JsonParseError : public JsonError {
public:
    JsonParseError(const std::string& what, int line, int column, std::size_t byte, std::string pointer)
        : JsonError(what), line_(line), column_(column), byte_(byte), pointer_(std::move(pointer)) {}
    int line() const { return line_; }
    int column() const { return column_; }
    std::size_t byte() const { return byte_; }
    const std::string& pointer() const { return pointer_; }
    // The fault alone, without the place ("expected ',' or '}'").
    std::string fault() const;

private:
    int line_, column_;
    std::size_t byte_;
    std::string pointer_;
};

struct JsonReadOptions {
    bool rejectDuplicateKeys = false;
    bool rejectNonFinite = false;  // numbers that overflow a double (1e999)
};

struct JsonMember;

class JsonValue {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Number, String, Array, Object };
    static constexpr int kMaxDepth = 256;

    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    static JsonValue Null() { return {}; }
    static JsonValue Bool(bool b);
    static JsonValue Integer(std::int64_t i);
    static JsonValue Number(double d);
    static JsonValue String(std::string s);
    static JsonValue Array();
    static JsonValue Object();

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsInteger() const { return kind_ == Kind::Integer; }
    bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Number; }  // either kind
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    // Readers of a value of the matching kind (others: std::logic_error).
    bool AsBool() const;
    std::int64_t AsInteger() const;
    double AsNumber() const;  // integers too
    const std::string& AsString() const;

    // Arrays.
    const std::vector<JsonValue>& items() const;
    JsonValue& Push(JsonValue v);

    // Objects: members in order. Set replaces the value of a present key in place, else appends.
    const std::vector<JsonMember>& members() const;
    JsonValue& Set(std::string key, JsonValue v);
    const JsonValue* Find(std::string_view key) const;

    // Compact text when indent < 0; otherwise one member or item a line, indented by `indent` spaces.
    std::string Dump(int indent = -1) const;
    static JsonValue Parse(std::string_view text, JsonReadOptions options = {});

    // Where a parsed value starts (1-based); 0 for values made in code.
    int line() const { return static_cast<int>(line_); }
    int column() const { return static_cast<int>(column_); }
    void SetPlace(int line, int column) {
        line_ = static_cast<std::uint32_t>(line);
        column_ = static_cast<std::uint32_t>(column);
    }

    // Positions are not part of a value: equal texts in other places compare equal.
    bool operator==(const JsonValue& o) const;

private:
    void Release();
    void CopyFrom(const JsonValue& o);

    // 24 bytes a value: a long list of numbers costs little more than its numbers. Texts, lists
    // and objects live behind the one pointer of their kind.
    std::uint32_t line_ = 0, column_ = 0;
    Kind kind_ = Kind::Null;
    union {
        bool bool_;
        std::int64_t integer_ = 0;
        double number_;
        std::string* string_;
        std::vector<JsonValue>* items_;
        std::vector<JsonMember>* members_;
    };
};

struct JsonMember {
    std::string key;
    JsonValue value;
    int keyLine = 0, keyColumn = 0;  // where a parsed key starts
    bool operator==(const JsonMember& o) const { return key == o.key && value == o.value; }
};

// "an integer", "a string", ...: for error texts.
const char* JsonKindName(JsonValue::Kind kind);
// A member's key as a string value placed where the key stands, so that an error about the key points at it.
JsonValue KeyValue(const JsonMember& m);
// "a, b, c": names listed in an error text.
std::string NameList(const std::vector<std::string>& names);

// A JSON pointer one step below `pointer` (escaping "~" and "/" in the key).
std::string JsonPointer(std::string_view pointer, std::string_view key);
std::string JsonPointer(std::string_view pointer, std::size_t index);

// Reads the fields of one record from a JSON object found at `pointer`.
class JsonFields {
public:
    // Throws JsonError when `value` is not an object.
    JsonFields(const JsonValue& value, std::string pointer);

    // Each returns whether the key was present; a present value of the wrong kind throws.
    bool Read(std::string_view key, bool& out) const;
    bool Read(std::string_view key, std::int32_t& out) const;  // a whole number in 32-bit range
    bool Read(std::string_view key, float& out) const;
    bool Read(std::string_view key, std::string& out) const;
    bool Read(std::string_view key, std::vector<std::string>& out) const;
    bool Read(std::string_view key, std::vector<float>& out) const;

    const JsonValue* Find(std::string_view key) const { return object_.Find(key); }
    std::string PointerTo(std::string_view key) const { return JsonPointer(pointer_, key); }
    const std::string& pointer() const { return pointer_; }

    // "at /Coins: expected a 32-bit integer, found a string"
    [[noreturn]] static void Mismatch(std::string_view pointer, std::string_view expected, const JsonValue& found);

private:
    const JsonValue& object_;
    std::string pointer_;
};

}  // namespace phx
