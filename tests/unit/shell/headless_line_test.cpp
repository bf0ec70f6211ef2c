#include <gtest/gtest.h>

#include "shell/headless_line.hpp"

namespace corvane::shell {
namespace {

using namespace std::string_literals;

TEST(HeadlessLine, LinesThatCannotBeReadAreRefusedWithTheirReason) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":1,"cmd":"a","cmd":"b"})", "duplicate field `cmd`"},
        {R"({"id":1,"id":2,"cmd":"a"})", "duplicate field `id`"},
        {R"({"event":"a","payload":1,"payload":2})", "duplicate field `payload`"},
        {"{\"id\":1,\"cmd\":\"read_ipc_token\"}\0{\"x\":1}"s, "NUL byte in the line"},
        {"{\"id\":1,\"cmd\":\"a\0b\"}"s, "NUL byte in the line"},
        {R"({"id":1,"cmd":5})", "`cmd` must be a string"},
        {R"({"id":)" + std::string(600, '[') + std::string(600, ']') + R"(,"cmd":"a"})", "recursion limit exceeded"},
        {R"({"id":1,"cmd":"a","args":)" + std::string(600, '[') + std::string(600, ']') + "}",
         "recursion limit exceeded"},
        {R"([1])", "expected a JSON object"},
        {R"({"id":1})", "expected `cmd` or `event`"},
        {R"({"cmd":"a","args":")" + std::string(kMaxHeadlessLine, 'x') + R"("})",
         "longer than " + std::to_string(kMaxHeadlessLine) + " bytes"},
    };
    for (const auto& [line, why] : cases) {
        auto parsed = parse_headless_line(line);
        ASSERT_FALSE(parsed) << line.substr(0, 80);
        EXPECT_EQ(parsed.error(), why) << line.substr(0, 80);
    }
}

TEST(HeadlessLine, TheIdComesBackAsItWasWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":9007199254740993,"cmd":"a"})", "9007199254740993"},
        {R"({"id":18446744073709551615,"cmd":"a"})", "18446744073709551615"},
        {R"({"id":123456789012345678901234567890,"cmd":"a"})", "123456789012345678901234567890"},
        {R"({"id":-9223372036854775809,"cmd":"a"})", "-9223372036854775809"},
        {R"({"id":1.50,"cmd":"a"})", "1.50"},
        {R"({"id":1E2,"cmd":"a"})", "1E2"},
        {R"({"args":{"id":2.50},"id":3.250,"cmd":"a"})", "3.250"},
        {R"({"id":"seven","cmd":"a"})", R"("seven")"},
        {R"({"id":[1,{"k":null}],"cmd":"a"})", R"([1,{"k":null}])"},
        {R"({"cmd":"a"})", "null"},
    };
    for (const auto& [line, id] : cases) {
        auto parsed = parse_headless_line(line);
        ASSERT_TRUE(parsed) << line << ": " << parsed.error();
        auto* call = std::get_if<HeadlessCall>(&*parsed);
        ASSERT_NE(call, nullptr) << line;
        EXPECT_EQ(call->id_text, id) << line;
    }
}

TEST(HeadlessLine, CallsEventsAndBlankLines) {
    auto call = parse_headless_line(R"({"id":1,"cmd":"x","args":{"a":[1]},"window":"hud"} )"
                                    "\r");
    ASSERT_TRUE(call);
    const auto& c = std::get<HeadlessCall>(*call);
    EXPECT_EQ(c.cmd, "x");
    EXPECT_EQ(c.window, "hud");
    EXPECT_EQ(to_compact(c.args), R"({"a":[1]})");

    auto event = parse_headless_line(R"({"event":"hud:log","target":"main","payload":{"n":1.0}})");
    ASSERT_TRUE(event);
    const auto& e = std::get<HeadlessEvent>(*event);
    EXPECT_EQ(e.event, "hud:log");
    EXPECT_EQ(e.target, "main");
    EXPECT_EQ(e.payload_json, R"({"n":1.0})");

    for (const char* blank : {"", "  \t", "\r"}) {
        auto b = parse_headless_line(blank);
        ASSERT_TRUE(b);
        EXPECT_TRUE(std::holds_alternative<BlankLine>(*b));
    }
}

}  // namespace
}  // namespace corvane::shell
