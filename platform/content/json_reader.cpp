// Reading JSON text into our value tree, by hand rather than through the library, so that every value
// knows the line and column where it starts and every fault names its place.
//
// Algorithm: recursive descent over the bytes (RFC 8259 grammar, nothing more: no comments, no
// trailing commas, no NaN or Infinity), depth limited to JsonValue::kMaxDepth. The reader keeps the
// line, the column (counted in characters: UTF-8 continuation bytes do not count) and the path of
// keys and indices down to the value being read, which becomes the JSON pointer of an error.
// Strings are checked to be valid UTF-8; \u escapes (with surrogate pairs) are written as UTF-8.
// Integers that fit in 64 bits stay integers; everything else is a double.

#include "platform/content/json.h"

#include "platform/core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace phx {

// Recovers the bare fault by undoing the text that Reader::FailAt builds, so the prefix and the "
// at line " mark here must stay in step with the wording there.
std::string JsonParseError::fault() const {
    // "not JSON: <fault> at line ..."
    std::string w = what();
    const std::string prefix = "not JSON: ";
    if (w.rfind(prefix, 0) == 0) w = w.substr(prefix.size());
    const auto at = w.rfind(" at line ");
    return at == std::string::npos ? w : w.substr(0, at);
}

namespace {

// A one-use cursor over the text. Document starts the descent, Value picks a method by the first
// byte, and Object and Array call Value again for what they hold. Each of these methods expects
// the cursor on its first byte and leaves it just after its last one; white space between tokens
// is skipped by the callers. The first fault throws, so nothing has to recover or unwind the path.
class Reader {
public:
    Reader(std::string_view text, JsonReadOptions options) : text_(text), options_(options) {
        // Only the byte position moves past the mark. The column stays 1, so the first visible
        // character is still column 1, while byte offsets in errors count the three bytes.
        if (text_.size() >= 3 && std::memcmp(text_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    }

    JsonValue Document() {
        SkipSpace();
        // Checked here to give a clearer message than the "expected a value, found the end of the
        // text" that Value would throw.
        if (AtEnd()) Fail("the text is empty");
        JsonValue v = Value(0);
        SkipSpace();
        // This is also what refuses "01" at the top level: Number stops after the 0 and the 1 is
        // left over.
        if (!AtEnd()) Fail("unexpected text after the value");
        return v;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Gives '\0' at the end, which matches no JSON token, so grammar tests need no bounds check of
    // their own. A real zero byte looks the same, so code that must tell them apart asks AtEnd.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    // Moves one byte and keeps line and column in step, so the cursor should move only through
    // here once reading has begun. It does not check for the end: callers must know that a byte is
    // there.
    void Advance() {
        const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {
            // Counts lead and ASCII bytes only. "é" is two bytes, C3 A9, and moves the column by
            // one; a tab or carriage return also counts as one.
            ++column_;
        }
    }

    void SkipSpace() {
        while (!AtEnd()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            Advance();
        }
    }

    // Joined only when an error is raised, so a good text pays just for pushing and popping path
    // segments. JsonPointer does the escaping, so path_ holds raw keys.
    std::string Pointer() const {
        std::string p;
        for (const std::string& segment : path_) p = JsonPointer(p, segment);
        return p;
    }

    [[noreturn]] void Fail(const std::string& what) const { FailAt(what, line_, column_, pos_); }
    // Takes the place explicitly for faults noticed after the cursor has passed their start, such
    // as a repeated key or a number too large. An empty pointer means the outermost value and is
    // spelled out in the text, but stored empty.
    [[noreturn]] void FailAt(const std::string& what, int line, int column, std::size_t byte) const {
        const std::string pointer = Pointer();
        throw JsonParseError("not JSON: " + what + " at line " + std::to_string(line) + ", column " +
                                 std::to_string(column) + " (byte " + std::to_string(byte) + ", " +
                                 (pointer.empty() ? std::string("the top level") : pointer) + ")",
                             line, column, byte, pointer);
    }

    // Describes the byte at the cursor for error texts. Bytes outside printable ASCII are shown in
    // hexadecimal, so half of a UTF-8 character never lands in the message.
    std::string Found() const {
        if (AtEnd()) return "the end of the text";
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c < 0x20 || c >= 0x7F) return "a byte 0x" + Hex(c);
        return std::string("'") + static_cast<char>(c) + "'";
    }
    static std::string Hex(unsigned c) {
        const char* digits = "0123456789abcdef";
        return {digits[(c >> 4) & 15], digits[c & 15]};
    }

    JsonValue Value(int depth) {
        // Saved before reading, because by the time the value is complete the cursor stands behind
        // it.
        const int line = line_, column = column_;
        JsonValue v;
        switch (Peek()) {
        case '{':
            v = Object(depth);
            break;
        case '[':
            v = Array(depth);
            break;
        case '"':
            v = JsonValue::String(String());
            break;
        case 't':
            Word("true");
            v = JsonValue::Bool(true);
            break;
        case 'f':
            Word("false");
            v = JsonValue::Bool(false);
            break;
        case 'n':
            Word("null");
            v = JsonValue::Null();
            break;
        default:
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
                v = Number();
                break;
            }
            Fail("expected a value, found " + Found());
        }
        // Set last, since the assignments above replace the whole of v.
        v.SetPlace(line, column);
        return v;
    }

    void Word(const char* word) {
        const std::size_t n = std::strlen(word);
        // Compared before anything is consumed, so "nul" is reported at its first letter. Near the
        // end substr gives a shorter piece, which simply does not match.
        if (text_.substr(pos_, n) != word) Fail(std::string("expected ") + word + ", found " + Found());
        for (std::size_t i = 0; i < n; ++i) Advance();
    }

    void Enter(int depth) const {
        // The outermost container has depth 0, so 256 nested containers pass and the 257th is
        // refused. Plain values are not checked, as they recurse no further.
        if (depth >= JsonValue::kMaxDepth)
            Fail("nested deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels");
    }

    JsonValue Object(int depth) {
        Enter(depth);
        Advance();  // {
        JsonValue v = JsonValue::Object();
        SkipSpace();
        // An empty object is accepted only here. After a comma the loop insists on a key, which is
        // how {"a":1,} is refused.
        if (Peek() == '}') {
            Advance();
            return v;
        }
        std::vector<JsonMember>& members = Members(v);
        for (;;) {
            SkipSpace();
            if (Peek() != '"') Fail("expected a key in double quotes, found " + Found());
            // Kept for the member itself and for the repeated-key error, which is found only after
            // the value has been read.
            const int keyLine = line_, keyColumn = column_;
            const std::size_t keyByte = pos_;
            std::string key = String();
            SkipSpace();
            if (Peek() != ':') Fail("expected ':' after the key, found " + Found());
            Advance();
            SkipSpace();
            // Pushed before the value is read so that faults inside it carry this key, and popped
            // only after the repeated-key check so that error names the key too. It is a copy,
            // because key is moved into the member later.
            path_.push_back(key);
            JsonValue value = Value(depth + 1);
            JsonMember* same = nullptr;
            // A linear search, so the cost grows with the square of the number of keys. At most
            // one member can match, since a repeated key is never appended.
            for (JsonMember& m : members)
                if (m.key == key) same = &m;
            if (same) {
                if (options_.rejectDuplicateKeys)
                    FailAt("the key \"" + key + "\" appears twice (first at line " + std::to_string(same->keyLine) +
                               ", column " + std::to_string(same->keyColumn) + ")",
                           keyLine, keyColumn, keyByte);
                // Only the value changes: {"a":1,"b":2,"a":3} gives a = 3, then b = 2. The member
                // keeps the place of the first key, while the value carries the place of the later
                // one.
                same->value = std::move(value);
            } else {
                members.push_back(JsonMember{std::move(key), std::move(value), keyLine, keyColumn});
            }
            path_.pop_back();
            SkipSpace();
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == '}') {
                Advance();
                return v;
            }
            Fail("expected ',' or '}', found " + Found());
        }
    }

    JsonValue Array(int depth) {
        Enter(depth);
        Advance();  // [
        JsonValue v = JsonValue::Array();
        SkipSpace();
        // Tested before the loop, not in it, so that [1,] fails: after the comma Value meets ']'
        // and reports it at /1.
        if (Peek() == ']') {
            Advance();
            return v;
        }
        for (std::size_t i = 0;; ++i) {
            SkipSpace();
            // The index serves as the path segment, so a fault in the third item of a top-level
            // array is reported under /2.
            path_.push_back(std::to_string(i));
            v.Push(Value(depth + 1));
            path_.pop_back();
            SkipSpace();
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == ']') {
                Advance();
                return v;
            }
            Fail("expected ',' or ']', found " + Found());
        }
    }

    // Members are appended in place: a value's own vector, reached through the public interface.
    static std::vector<JsonMember>& Members(JsonValue& v) { return const_cast<std::vector<JsonMember>&>(v.members()); }

    // Reads exactly four digits and leaves the cursor behind them. For 00e9 the value grows 0, 0,
    // 14, then 14 * 16 + 9 = 233.
    unsigned Hex4() {
        unsigned u = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            unsigned d;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("expected four hexadecimal digits after \\u, found " + Found());
            u = u * 16 + d;
            Advance();
        }
        return u;
    }

    // Splits a code point into six-bit groups behind a lead byte that tells the length: U+00E9
    // becomes C3 A9, U+20AC becomes E2 82 AC. Surrogates must be ruled out or paired by the
    // caller.
    static void PutUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // One UTF-8 character of a string, checked (no overlong forms, no surrogates, at most U+10FFFF).
    void Utf8(std::string& out) {
        const unsigned char c = static_cast<unsigned char>(Peek());
        int more = 0;
        unsigned cp = 0, min = 0;
        // The lead byte fixes the number of continuation bytes and the smallest code point allowed
        // for that length. C0 and C1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07, min = 0x10000;
        } else {
            Fail("invalid UTF-8 in a string: " + Found());
        }
        const std::size_t start = pos_;
        Advance();
        for (int i = 0; i < more; ++i) {
            const unsigned char k = static_cast<unsigned char>(Peek());
            if (AtEnd() || (k & 0xC0) != 0x80) Fail("invalid UTF-8 in a string: " + Found());
            cp = (cp << 6) | (k & 0x3F);
            Advance();
        }
        // Catches what the lead byte cannot show: E0 80 80 decodes to 0, below the minimum of
        // 0x800. The cursor is already past the character, but only its lead byte moved the
        // column, so column_ - 1 is where it starts.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            FailAt("invalid UTF-8 in a string", line_, column_ - 1, start);
        out.append(text_.substr(start, pos_ - start));
    }

    // Reads keys and string values alike, from the opening quote through the closing one, and
    // returns the text with its escapes resolved.
    std::string String() {
        Advance();  // "
        std::string out;
        for (;;) {
            if (AtEnd()) Fail("the text ends inside a string");
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                Advance();
                return out;
            }
            if (c < 0x20) Fail("a control character inside a string (write it as an escape)");
            if (c >= 0x80) {
                Utf8(out);
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                Advance();
                continue;
            }
            Advance();
            const char e = Peek();
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                Advance();
                unsigned cp = Hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF) Fail("a lone low surrogate in a \\u escape");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (Peek() != '\\' || text_.substr(pos_, 2) != "\\u")
                        Fail("a high surrogate without its low half in a \\u escape");
                    Advance();
                    Advance();
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low half in a \\u escape");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                PutUtf8(out, cp);
                // Hex4 has already passed the last digit, so this must skip the Advance below that
                // the one-letter escapes need.
                continue;
            }
            default:
                Fail("an unknown escape in a string: " + Found());
            }
            Advance();
        }
    }

    // The scan first settles by the JSON grammar where the number ends, and conversion then works
    // on just that span. A fraction or exponent makes it a double even when it is whole, so 1.0
    // and 1e3 are not integers.
    JsonValue Number() {
        const std::size_t start = pos_;
        const int line = line_, column = column_;
        bool integral = true;
        if (Peek() == '-') Advance();
        // A leading zero stands alone. In [01] the number is 0, and Array then fails on the 1.
        if (Peek() == '0') {
            Advance();
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') Advance();
        } else {
            Fail("expected a digit, found " + Found());
        }
        if (Peek() == '.') {
            integral = false;
            Advance();
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("expected a digit after '.', found " + Found());
            while (Peek() >= '0' && Peek() <= '9') Advance();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            integral = false;
            Advance();
            if (Peek() == '+' || Peek() == '-') Advance();
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("expected a digit in the exponent, found " + Found());
            while (Peek() >= '0' && Peek() <= '9') Advance();
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (integral) {
            std::int64_t i = 0;
            const auto [end, ec] = std::from_chars(first, last, i);
            // An integer beyond 64 bits falls through to the double below: 9223372036854775807
            // stays an integer, while 9223372036854775808 becomes a Number.
            if (ec == std::errc() && end == last) return JsonValue::Integer(i);
        }
        double d = 0.0;
        const numbers::Parsed parsed = numbers::ParseDouble(first, last, d);
        if (parsed.ok && parsed.outOfRange) {
            // Too small rounds toward zero; too large is infinite, which a content file cannot mean.
            if (std::isinf(d) && options_.rejectNonFinite)
                FailAt("the number " + std::string(first, last) + " is too large (not finite)", line, column, start);
        } else if (!parsed.ok || parsed.end != last) {
            FailAt("unreadable number " + std::string(first, last), line, column, start);
        }
        return JsonValue::Number(d);
    }

    // A view, not a copy: the caller's text must outlive the reader. The finished tree owns its
    // strings and does not refer back to it.
    std::string_view text_;
    JsonReadOptions options_;
    // Counts bytes from the start of the text, unlike column_, which counts characters from the
    // start of the line.
    std::size_t pos_ = 0;
    int line_ = 1, column_ = 1;
    std::vector<std::string> path_;
};

}  // namespace

// A fresh Reader for each call, so no position or path carries over from one text to the next.
JsonValue JsonValue::Parse(std::string_view text, JsonReadOptions options) { return Reader(text, options).Document(); }

}  // namespace phx
