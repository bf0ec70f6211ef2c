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

namespace corvane::text {
namespace {

TEST(UrlForLog, CredentialsQueriesAndFragmentsNeverReachTheLog) {
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"wss://stt.example/v1/listen?token=abc&model=x", "wss://stt.example/v1/listen?***"},
        {"wss://user:secret@stt.example/v1", "wss://***@stt.example/v1"},
        {"corvane://auth/callback?code=123456", "corvane://auth/callback?***"},
        {"https://app.example/#access_token=abc", "https://app.example/#***"},
        {"https://app.example/p?q=1#f", "https://app.example/p?***#***"},
        {"https://app.example/a@b", "https://app.example/a@b"},  // an "@" in the path is no credential
        {"corvane-app://localhost/index.html", "corvane-app://localhost/index.html"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(url_for_log(c.url), c.logged) << c.url;
}

TEST(RedactUrls, EveryUrlInARunningTextLosesItsQueryAndCredentials) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"no link here", "no link here"},
        {"cannot open https://h.example/p?t=1: refused", "cannot open https://h.example/p?***: refused"},
        {"in (https://h/?a=b,c), then", "in (https://h/?***), then"},
        {"a wss://u:p@h/x b", "a wss://***@h/x b"},
        {"two: http://a/?x=1 and https://b/c#frag.", "two: http://a/?*** and https://b/c#***."},
        {"quoted 'corvane://oauth?code=9' and <https://x/?k=v>", "quoted 'corvane://oauth?***' and <https://x/?***>"},
        {"path (https://h/a/b) stays", "path (https://h/a/b) stays"},
        {"://no scheme?x=1", "://no scheme?x=1"},
        {"1://digit first?x", "1://digit first?x"},
        {"end https://h/p?token=abc", "end https://h/p?***"},
    };
    for (const auto& c : cases) EXPECT_EQ(redact_urls(c.text), c.logged) << c.text;
}

}  // namespace
}  // namespace corvane::text
