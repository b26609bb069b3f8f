// How the log quotes outside text.

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

TEST(LogQuote, KeepsPrintableUtf8AndEscapesControlsAndBrokenBytes) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "'plain'"},
        {"Jouer \xC3\xA0 nouveau \xE2\x9C\x93", "'Jouer \xC3\xA0 nouveau \xE2\x9C\x93'"},
        {"a\nb\tc\x7f", "'a\\x0Ab\\x09c\\x7F'"},
        {"\x1B[2J", "'\\x1B[2J'"},
        {"\xC2\x9B"
         "0m",
         "'\\xC2\\x9B0m'"},  // U+009B, the one-byte escape of some terminals
        {"\xC0\xAF", "'\\xC0\\xAF'"},  // overlong
        {"\xED\xA0\x80", "'\\xED\\xA0\\x80'"},  // a surrogate
        {"\xE2\x9C", "'\\xE2\\x9C'"},  // cut short
        {std::string("nul\0in", 6), "'nul\\x00in'"},
    };
    for (const auto& c : cases) EXPECT_EQ(log::Quote(c.text), c.quoted) << c.text;
    EXPECT_EQ(log::Quote(std::string(100, 'x'), 5), "'xxxxx...'");
    EXPECT_EQ(log::Quote("\xC3\xA0\xC3\xA0\xC3\xA0", 2), "'\xC3\xA0\xC3\xA0...'");  // characters, not bytes
    EXPECT_EQ(log::Quote(std::string(80, 'x')), "'" + std::string(80, 'x') + "'");
}
