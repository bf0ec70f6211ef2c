#include <gtest/gtest.h>

#include "common/text.hpp"

namespace corvane::text {
namespace {

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"  token\n", "token"},
        {"\t\r\n\v\f", ""},
        {"", ""},
        {"\xC2\xA0no-break\xC2\xA0", "no-break"},                  // U+00A0
        {"\xE3\x80\x80ideographic\xE2\x80\xA8", "ideographic"},    // U+3000, U+2028
        {"\xE2\x80\x8Bzero-width", "\xE2\x80\x8Bzero-width"},      // U+200B is not White_Space
        {"in ner", "in ner"},
        {"\xC2\x85next-line", "next-line"},                        // U+0085
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

TEST(Utf8, RejectsMalformedSequences) {
    EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo \xF0\x9F\x8E\xA4"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));              // truncated
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(is_valid_utf8("\xFF"));
}

}  // namespace
}  // namespace corvane::text
