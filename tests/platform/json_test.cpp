// Our JSON value tree: field order, compact and indented output, errors that say where.

#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

// Order matters because Dump writes members as they were added, which makes the output predictable
// enough to compare as text. Only the quote is escaped; the slash and the é go out as they are.
TEST(Json, KeysKeepTheirOrderAndOutputIsCompact) {
    JsonValue v = JsonValue::Object();
    v.Set("z", JsonValue::Integer(-3));
    v.Set("a", JsonValue::Bool(false));
    JsonValue list = JsonValue::Array();
    list.Push(JsonValue::String("q\"uote/é"));
    list.Push(JsonValue::Null());
    v.Set("m", std::move(list));
    v.Set("z", JsonValue::Integer(7));  // replaced in place, not moved to the end
    EXPECT_EQ(v.Dump(), R"({"z":7,"a":false,"m":["q\"uote/é",null]})");
    EXPECT_EQ(JsonValue::Parse(v.Dump()), v);
    EXPECT_EQ(JsonValue::Parse(R"({"b":1,"a":2})").members()[0].key, "b");
    // An empty object stays on one line even when indentation is asked for.
    EXPECT_EQ(JsonValue::Object().Dump(2), "{}");
    EXPECT_EQ(JsonValue::Parse(R"({"a":[1]})").Dump(2), "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(Json, ParseErrorsGiveTheByte) {
    // Covers empty text, input that breaks off, a missing value, a trailing comma, text after the
    // end of the value, and a string that is not valid UTF-8.
    const char* bad[] = {"", "{", R"({"a":})", "[1,]", "{} x", "{\"a\":\"\xff\"}"};
    for (const char* text : bad) {
        try {
            JsonValue::Parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const JsonError& e) {
            const std::string what = e.what();
            // rfind with position 0 can only match at the start, so this checks the message's
            // prefix.
            EXPECT_EQ(what.rfind("not JSON: ", 0), 0u) << what;
            EXPECT_NE(what.find("byte"), std::string::npos) << what;
        }
    }
}

TEST(Json, DeepNestingIsRefused) {
    const std::string deep(100000, '[');
    // The brackets are balanced, so the depth alone is the reason for refusal.
    EXPECT_THROW(JsonValue::Parse(deep + std::string(100000, ']')), JsonError);
    // kMaxDepth itself is still accepted: the limit is inclusive.
    const std::string ok = std::string(JsonValue::kMaxDepth, '[') + std::string(JsonValue::kMaxDepth, ']');
    EXPECT_NO_THROW(JsonValue::Parse(ok));
}

TEST(Json, FieldsReadPresentKeysAndNameTheWrongOnes) {
    // The value of "i" is the smallest 32-bit integer, which must still fit; a case below uses
    // 2147483648, one above the largest, which must not.
    const JsonValue v = JsonValue::Parse(R"({"b":true,"i":-2147483648,"f":1.5,"s":"x","l":["p","q"],"w/e":{"k":"1"}})");
    const JsonFields f(v, "");
    bool b = false;
    std::int32_t i = 0;
    float fl = 0;
    std::string s;
    std::vector<std::string> l;
    EXPECT_TRUE(f.Read("b", b));
    EXPECT_TRUE(f.Read("i", i));
    EXPECT_TRUE(f.Read("f", fl));
    EXPECT_TRUE(f.Read("s", s));
    EXPECT_TRUE(f.Read("l", l));
    EXPECT_EQ(b, true);
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(l, (std::vector<std::string>{"p", "q"}));
    // An absent key is no error: Read returns false and leaves the target alone, so a default set
    // beforehand survives.
    std::int32_t untouched = 9;
    EXPECT_FALSE(f.Read("missing", untouched));
    EXPECT_EQ(untouched, 9);

    // The path is a JSON Pointer, where a slash inside a key is written ~1; that is why errors
    // below this object start with /w~1e.
    const JsonFields nested(*f.Find("w/e"), f.PointerTo("w/e"));
    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // A number of the right type but with a wrong value is quoted itself (1.5, 2147483648), while
    // a wrong type is named. List positions count from 0, so /l/1 is the second element.
    const Case cases[] = {
        {[&] { f.Read("s", i); }, "at /s: expected a 32-bit integer, found a string"},
        {[&] { f.Read("f", i); }, "at /f: expected a 32-bit integer, found 1.5"},
        {[&] { JsonFields(JsonValue::Parse(R"({"n":2147483648})"), "").Read("n", i); },
         "at /n: expected a 32-bit integer, found 2147483648"},
        {[&] { f.Read("i", b); }, "at /i: expected a boolean, found an integer"},
        {[&] { nested.Read("k", i); }, "at /w~1e/k: expected a 32-bit integer, found a string"},
        {[&] { JsonFields(JsonValue::Parse(R"({"l":["p",3]})"), "").Read("l", l); },
         "at /l/1: expected a string, found an integer"},
        {[&] { JsonFields(JsonValue::Parse("[]"), ""); }, "at the top level: expected an object, found an array"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const JsonError& e) {
            // The whole message is compared, so any change of wording has to be made here too.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
