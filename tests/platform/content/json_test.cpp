// Our JSON value tree: field order, compact and indented output, errors that say where.

#include "platform/content/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace phx;

TEST(Json, KeysKeepTheirOrderAndOutputIsCompact) {
    JsonValue v = JsonValue::Object();
    v.Set("z", JsonValue::Integer(-3));
    v.Set("a", JsonValue::Bool(false));
    JsonValue list = JsonValue::Array();
    // Only the quote needs an escape in the output below; the slash and the two-byte "é" are
    // written as they are.
    list.Push(JsonValue::String("q\"uote/é"));
    list.Push(JsonValue::Null());
    v.Set("m", std::move(list));
    v.Set("z", JsonValue::Integer(7));  // replaced in place, not moved to the end
    EXPECT_EQ(v.Dump(), R"({"z":7,"a":false,"m":["q\"uote/é",null]})");
    EXPECT_EQ(JsonValue::Parse(v.Dump()), v);
    EXPECT_EQ(JsonValue::Parse(R"({"b":1,"a":2})").members()[0].key, "b");
    // Indentation adds line breaks only around contents, so an empty object stays "{}" at an
    // indent of 2.
    EXPECT_EQ(JsonValue::Object().Dump(2), "{}");
    EXPECT_EQ(JsonValue::Parse(R"({"a":[1]})").Dump(2), "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(Json, ParseErrorsGiveTheByte) {
    // The last text holds a lone 0xFF byte, which is not valid UTF-8, inside an otherwise
    // well-formed object.
    const char* bad[] = {"", "{", R"({"a":})", "[1,]", "{} x", "{\"a\":\"\xff\"}"};
    for (const char* text : bad) {
        try {
            JsonValue::Parse(text);
            // This records a failure without throwing or returning, so the remaining texts are
            // still tried.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const JsonError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test for the prefix.
            EXPECT_EQ(what.rfind("not JSON: ", 0), 0u) << what;
            EXPECT_NE(what.find("byte"), std::string::npos) << what;
        }
    }
}

TEST(Json, DeepNestingIsRefused) {
    // The brackets balance, so depth is the only reason to refuse this text.
    const std::string deep(100000, '[');
    EXPECT_THROW(JsonValue::Parse(deep + std::string(100000, ']')), JsonError);
    // The limit is inclusive: exactly kMaxDepth nested arrays still parse.
    const std::string ok = std::string(JsonValue::kMaxDepth, '[') + std::string(JsonValue::kMaxDepth, ']');
    EXPECT_NO_THROW(JsonValue::Parse(ok));
}

TEST(Json, FieldsReadPresentKeysAndNameTheWrongOnes) {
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
    // The smallest 32-bit value is in range; the cases below show that 2147483648, one above the
    // largest, is not.
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(l, (std::vector<std::string>{"p", "q"}));
    std::int32_t untouched = 9;
    // A missing key is not an error: Read returns false and leaves the caller's default as it was.
    EXPECT_FALSE(f.Read("missing", untouched));
    EXPECT_EQ(untouched, 9);

    // The nested reader is given its own place in the document, so its errors show the full path.
    // In a JSON pointer the slash inside the key "w/e" is written "~1", which gives "/w~1e/k".
    const JsonFields nested(*f.Find("w/e"), f.PointerTo("w/e"));
    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // Each read runs later, inside the try below. Where a case parses its own text, JsonFields and
    // Read stay in one expression, because the parsed value is a temporary that dies at its end.
    // The number 1.5 is refused and not cut to 1, and a list names the element at fault, here
    // index 1.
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
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Json, ValuesKnowTheirLineAndColumn) {
    const JsonValue v = JsonValue::Parse("{\n  \"a\": [1,\n    \"é\", {\"b\": true}],\n\t\"c\": null\n}");
    EXPECT_EQ(v.line(), 1);
    EXPECT_EQ(v.column(), 1);
    const JsonValue& a = *v.Find("a");
    EXPECT_EQ(std::make_pair(a.line(), a.column()), std::make_pair(2, 8));
    EXPECT_EQ(std::make_pair(a.items()[1].line(), a.items()[1].column()), std::make_pair(3, 5));
    // Columns count characters: the two bytes of "é" are one.
    EXPECT_EQ(std::make_pair(a.items()[2].line(), a.items()[2].column()), std::make_pair(3, 10));
    // A tab counts as one column, which puts the key after it at column 2.
    EXPECT_EQ(std::make_pair(v.members()[1].keyLine, v.members()[1].keyColumn), std::make_pair(4, 2));
    EXPECT_EQ(JsonValue::Parse("[1, 2]"), JsonValue::Parse("[1,\n\n 2]"));  // places are not compared
}

TEST(Json, FaultsNameTheirPlace) {
    struct Case {
        const char* text;
        // The cases show the order of the two flags: the first refuses a repeated key, the second
        // a number that is not finite.
        JsonReadOptions options;
        int line, column;
        const char* pointer;
        const char* fault;
    };
    // The place is where the faulty token begins: "tru" is reported at column 7, its 't', and not
    // where the word breaks off. The pointer names the value being read, so a bracket after "1,
    // 2," is at "/a/2", the third item. With the colon missing no value has begun, so the pointer
    // is that of the object itself, the empty string.
    const Case cases[] = {
        {"{\"a\": [1, 2,\n  ]}", {}, 2, 3, "/a/2", "expected a value, found ']'"},
        {"{\"a\": 1,\n \"a\": 2}",
         {true, false},
         2,
         2,
         "/a",
         "the key \"a\" appears twice (first at line 1, column 2)"},
        {"{\"x\": {\"n\": 1e999}}", {false, true}, 1, 13, "/x/n", "the number 1e999 is too large (not finite)"},
        {"{\"a\": tru}", {}, 1, 7, "/a", "expected true, found 't'"},
        {"[\"abc", {}, 1, 6, "/0", "the text ends inside a string"},
        {"{\"k\" 1}", {}, 1, 6, "", "expected ':' after the key, found '1'"},
        {"  ", {}, 1, 3, "", "the text is empty"},
    };
    for (const Case& c : cases) {
        try {
            JsonValue::Parse(c.text, c.options);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JsonParseError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.column(), c.column) << c.text;
            EXPECT_EQ(e.pointer(), c.pointer) << c.text;
            EXPECT_EQ(e.fault(), c.fault) << c.text;
        }
    }
    // By default a repeated key keeps its first place and its last value, and 1e999 is infinite.
    const JsonValue lenient = JsonValue::Parse("{\"a\": 1, \"b\": 2, \"a\": 3, \"n\": 1e999}");
    // The key stays first although its value 3 came after "b".
    EXPECT_EQ(lenient.members()[0].key, "a");
    EXPECT_EQ(lenient.Find("a")->AsInteger(), 3);
    EXPECT_TRUE(std::isinf(lenient.Find("n")->AsNumber()));
}

TEST(Json, StringsAndNumbersFollowTheGrammar) {
    // The raw literal hands the escapes to the parser unchanged. The surrogate pair d83d, de00
    // must be joined into one character, which takes four bytes in UTF-8.
    EXPECT_EQ(JsonValue::Parse(R"("\u00e9\ud83d\ude00\n\/")").AsString(), "é\xF0\x9F\x98\x80\n/");
    EXPECT_EQ(JsonValue::Parse("-0").kind(), JsonValue::Kind::Integer);
    EXPECT_EQ(JsonValue::Parse("9223372036854775807").AsInteger(), INT64_MAX);
    // One above the largest 64-bit integer does not wrap or fail; it becomes a floating-point
    // Number.
    EXPECT_EQ(JsonValue::Parse("9223372036854775808").kind(), JsonValue::Kind::Number);
    EXPECT_DOUBLE_EQ(JsonValue::Parse("-1.5e-3").AsNumber(), -0.0015);
    EXPECT_EQ(JsonValue::Parse("\xEF\xBB\xBF[]").items().size(), 0u);  // a byte-order mark is skipped
    // Among the strings refused are an unpaired surrogate, a raw tab, an overlong encoding of '/'
    // (C0 AF) and a surrogate encoded directly as bytes (ED A0 80).
    for (const char* bad : {"01", "1.", ".5", "+1", "1e", "NaN", "Infinity", "\"\\x\"", "\"\\ud800\"", "\"a\tb\"",
                            "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "[1] [2]", "{\"a\":1,}", "/* no */ 1"})
        EXPECT_THROW(JsonValue::Parse(bad), JsonParseError) << bad;
}
