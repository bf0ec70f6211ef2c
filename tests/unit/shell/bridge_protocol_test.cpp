#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/bridge_protocol.hpp"

namespace corvane::shell {
namespace {

using ::testing::HasSubstr;

TEST(BridgeProtocol, OnlyTheApplicationsOwnOriginIsAPage) {
    const std::pair<const char*, bool> cases[] = {
        {"corvane-app://localhost/index.html", true},
        {"corvane-app://localhost/?window=hud", true},
        {"corvane-app://localhost", true},
        {"corvane-app://localhost#x", true},
        {"corvane-app://localhost.evil.com/index.html", false},
        {"corvane-app://localhost:8080/", false},
        {"corvane-app://other/", false},
        {"http://localhost/index.html", false},
        {"https://example.com/corvane-app://localhost/", false},
        {"about:blank", false},
        {"data:text/html,hi", false},
        {"", false},
    };
    for (const auto& [uri, page] : cases) EXPECT_EQ(is_app_page(uri), page) << uri;
    EXPECT_EQ(page_url("index.html"), "corvane-app://localhost/index.html");
    EXPECT_EQ(page_url("/?window=pill"), "corvane-app://localhost/?window=pill");
}

TEST(BridgeProtocol, NavigationStaysOnTheSchemeAndLinksGoToTheOpener) {
    using D = NavigationDecision;
    EXPECT_EQ(decide_navigation("corvane-app://localhost/meetings", false), D::Allow);
    EXPECT_EQ(decide_navigation("https://example.com/", true), D::OpenExternally);
    EXPECT_EQ(decide_navigation("mailto:a@example.com", true), D::OpenExternally);
    EXPECT_EQ(decide_navigation("https://example.com/", false), D::Block) << "a script's redirect is not the user's";
    EXPECT_EQ(decide_navigation("file:///etc/passwd", true), D::Block);
    EXPECT_EQ(decide_navigation("ms-settings:privacy-notifications", true), D::Block)
        << "the settings URLs are for main's opener calls, not for links";
    EXPECT_EQ(decide_navigation("javascript:alert(1)", true), D::Block);
}

TEST(BridgeProtocol, MessagesNeedACommandNameAndAnObjectOfArguments) {
    auto ok = parse_bridge_message(R"({"cmd":"read_ipc_token","args":{"a":[1]}})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->cmd, "read_ipc_token");
    EXPECT_EQ(ok->args, Json::parse(R"({"a":[1]})"));
    auto no_args = parse_bridge_message(R"({"cmd":"x"})");
    ASSERT_TRUE(no_args);
    EXPECT_TRUE(no_args->args.is_object() && no_args->args.empty());
    for (const char* bad : {"", "[]", R"({"cmd":1})", R"({"cmd":""})", R"({"args":{}})", R"({"cmd":"x","args":[1]})",
                            R"({"cmd":"x","cmd":"y"})"}) {
        EXPECT_FALSE(parse_bridge_message(bad)) << bad;
    }
}

TEST(BridgeProtocol, RepliesKeepTheErrorValueUnchanged) {
    EXPECT_EQ(reply_envelope(Reply(Json("tok"))), R"({"ok":true,"value":"tok"})");
    EXPECT_EQ(reply_envelope(Reply(Json(nullptr))), R"({"ok":true,"value":null})");
    const Json error = Json::parse(R"({"kind":"io","message":"Failed"})");
    EXPECT_EQ(reply_envelope(std::unexpected(error)), R"({"ok":false,"error":{"kind":"io","message":"Failed"}})");
}

TEST(BridgeProtocol, EventsAreDeliveredWithTheirPayloadAsWritten) {
    EXPECT_EQ(event_delivery_script("audio_event", R"({"level":1.50})"),
              R"(window.__CORVANE_DELIVER__&&window.__CORVANE_DELIVER__("audio_event",{"level":1.50});)");
    for (const char* good : {"deep-link-received", "hud:log", "audio_event", "a/b"}) EXPECT_TRUE(is_valid_event_name(good));
    for (const char* bad : {"", "a b", "x\");alert(1);(\"", "ü"}) EXPECT_FALSE(is_valid_event_name(bad));
}

TEST(BridgeProtocol, TheScriptCarriesItsWindowsLabelAsAJsonText) {
    const auto script = bridge_script("hud");
    EXPECT_THAT(script, HasSubstr(R"(const label = "hud";)"));
    EXPECT_THAT(script, HasSubstr(R"(window.webkit.messageHandlers["corvane"])"));
    EXPECT_THAT(bridge_script("a\"b"), HasSubstr(R"(const label = "a\"b";)"));
}

}  // namespace
}  // namespace corvane::shell
