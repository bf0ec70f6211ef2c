#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/decode.hpp"

namespace corvane::json {
namespace {

// A record of the shape the capture settings take: three required members, two optional ones
// that an array must still hold, and defaulted ones after them.
struct Settings {
    std::string url;
    std::string token;
    std::string id;
    std::optional<std::string> device;
    std::optional<std::string> path;
    std::optional<std::uint32_t> count;
    bool flag = true;
    std::vector<std::string> terms;
};

Decoded<Settings> read(std::string_view text) {
    static const auto reader = StructReader<Settings>("Settings", 5)
                                   .required("url", &Settings::url)
                                   .required("token", &Settings::token)
                                   .required("id", &Settings::id)
                                   .required("device", &Settings::device)
                                   .required("path", &Settings::path)
                                   .optional("count", &Settings::count)
                                   .optional("flag", &Settings::flag)
                                   .optional("terms", &Settings::terms);
    auto parsed = parse_json(text);
    EXPECT_TRUE(parsed) << text;
    return reader.read(*parsed);
}

TEST(StructReader, ErrorTextsAndTheirPrecedence) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({})", "missing field `url`"},
        {R"({"token":"t"})", "missing field `url`"},
        {R"({"url":"u","id":"i"})", "missing field `token`"},
        {R"({"url":"u","url":"v","token":"t","id":"i"})", "duplicate field `url`"},
        // Members are read in document order: the first bad one decides.
        {R"({"url":5,"url":"v"})", "invalid type: integer `5`, expected a string"},
        {R"({"url":"u","url":5})", "duplicate field `url`"},
        {R"({"url":"u","token":"t","id":"i","flag":null})", "invalid type: null, expected a boolean"},
        {R"({"url":"u","token":"t","id":"i","terms":null})", "invalid type: null, expected a sequence"},
        {R"({"url":"u","token":"t","id":"i","terms":["a",1]})", "invalid type: integer `1`, expected a string"},
        {R"({"url":"u","token":"t","id":"i","count":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"url":"u","token":"t","id":"i","count":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"url":"u","token":"t","id":"i","count":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"("text")", "invalid type: string \"text\", expected struct Settings"},
        {R"(true)", "invalid type: boolean `true`, expected struct Settings"},
        {R"(["u","t","i","d"])", "invalid length 4, expected struct Settings with 8 elements"},
        {R"(["u","t","i",null,null,1,true,[],"extra"])", "invalid length 9, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
}

TEST(StructReader, DefaultsAndIgnoredKeys) {
    auto r = read(R"({"id":"i","token":"t","url":"u","unknown":{"x":[1,2]},"device":null})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->url, "u");
    EXPECT_FALSE(r->device);
    EXPECT_FALSE(r->count);
    EXPECT_TRUE(r->flag);  // absent means the record's default
    EXPECT_TRUE(r->terms.empty());

    auto arr = read(R"(["u","t","i","mic",null,3,false])");
    ASSERT_TRUE(arr) << arr.error();
    EXPECT_EQ(arr->device, "mic");
    EXPECT_EQ(arr->count, 3U);
    EXPECT_FALSE(arr->flag);
}

TEST(Decode, IntegersFromParsedAndBuiltValues) {
    // Parsed text gives unsigned numbers, values built in code give signed ones: both decode.
    EXPECT_EQ(decode<std::uint32_t>(Json(21)).value(), 21U);
    EXPECT_EQ(decode<std::uint32_t>(*parse_json("21")).value(), 21U);
    EXPECT_EQ(decode<std::uint32_t>(Json(-1)).error(), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(decode<std::uint8_t>(Json(256)).error(), "invalid value: integer `256`, expected u8");
    EXPECT_EQ(decode<std::int32_t>(Json(-5)).value(), -5);
    EXPECT_EQ(decode<std::int8_t>(*parse_json("200")).error(), "invalid value: integer `200`, expected i8");
    EXPECT_EQ(decode<float>(Json(2)).value(), 2.0F);
    EXPECT_EQ(decode<float>(Json("2")).error(), "invalid type: string \"2\", expected f32");
}

TEST(ParseJson, KeepsRepeatedKeysInDocumentOrder) {
    auto v = parse_json(R"({"a":1,"b":{"c":2,"c":3},"a":4})");
    ASSERT_TRUE(v);
    std::vector<std::string> keys;
    for (const auto& [k, val] : v->items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(v->at("b").size(), 2U);
    EXPECT_FALSE(parse_json("{\"a\":}"));
    EXPECT_FALSE(parse_json("[1,2] trailing"));
}

}  // namespace
}  // namespace corvane::json

namespace corvane {
namespace {

std::string nested(std::size_t depth, char open, char close, std::string_view inner = "") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
        if (open == '{') text += R"("k":)";
    }
    text += inner.empty() ? (open == '{' ? std::string("{}") : std::string("[]")) : std::string(inner);
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(ParseJson, NestingIsBoundedSoThatDeepTextCannotExhaustTheStack) {
    struct Case {
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {nested(kMaxJsonDepth - 1, '[', ']'), true},  // the innermost [] makes it kMaxJsonDepth deep
        {nested(kMaxJsonDepth - 1, '{', '}'), true},
        {nested(kMaxJsonDepth, '[', ']'), false},
        {nested(kMaxJsonDepth, '{', '}'), false},
        {nested(kMaxJsonDepth / 2, '{', '}', nested(kMaxJsonDepth / 2, '[', ']')), false},
        {nested(120'000, '[', ']'), false},
        {std::string(120'000, '['), false},  // unterminated as well
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        EXPECT_EQ(parsed.has_value(), c.readable) << c.text.size();
        if (parsed) {
            // A value that was read can be printed and copied without trouble.
            const Json copy = *parsed;
            EXPECT_EQ(to_compact(copy), c.text);
        } else {
            EXPECT_EQ(parsed.error().message(), "recursion limit exceeded");
        }
    }
}

}  // namespace
}  // namespace corvane
