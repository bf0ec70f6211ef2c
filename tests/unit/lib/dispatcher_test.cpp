#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "lib/command_args.hpp"
#include "lib/commands.hpp"
#include "lib/dispatcher.hpp"
#include "test_host.hpp"

namespace corvane::lib {
namespace {

using testing::TestApp;

std::thread::id g_main;
std::thread::id g_task_thread;

// A table shaped like the program's: an inline command with two arguments, one with four
// (to show which failing key is reported), and a task command.
const std::vector<CommandSpec>& table() {
    static const std::vector<CommandSpec> t = {
        {"set_menubar_text", CommandMode::Inline,
         [](const shell::Invocation& inv, shell::App&) -> shell::Reply {
             auto text = arg<std::string>(inv, "text");
             if (!text) return std::unexpected(text.error());
             auto rec = arg<bool>(inv, "isRecording");
             if (!rec) return std::unexpected(rec.error());
             return Json(*text + (*rec ? " (rec)" : ""));
         },
         {}},
        {"set_menubar_menu_labels", CommandMode::Inline,
         [](const shell::Invocation& inv, shell::App&) -> shell::Reply {
             for (const char* key : {"openAssistant", "settings", "checkForUpdates", "quit"}) {
                 auto v = arg<std::string>(inv, key);
                 if (!v) return std::unexpected(v.error());
             }
             return Json(nullptr);
         },
         {}},
        {"throwing_inline", CommandMode::Inline,
         [](const shell::Invocation&, shell::App&) -> shell::Reply { throw std::out_of_range("no such device"); },
         {}},
        {"slow_task", CommandMode::Task, {},
         [](shell::Invocation inv, shell::App&) -> boost::asio::awaitable<shell::Reply> {
             g_task_thread = std::this_thread::get_id();
             auto n = arg<std::uint32_t>(inv, "n");
             if (!n) co_return std::unexpected(n.error());
             co_return Json(*n * 2);
         }},
        {"throwing_task", CommandMode::Task, {},
         [](shell::Invocation, shell::App&) -> boost::asio::awaitable<shell::Reply> {
             throw std::length_error("field value too large");
             co_return Json(nullptr);
         }},
    };
    return t;
}

TestApp make_app() {
    return TestApp([](shell::Invocation& inv, shell::App& app) { return dispatch(table(), inv, app); });
}

TEST(Dispatcher, ABodyThatThrowsIsRejectedInTheCommandErrorForm) {
    auto t = make_app();
    EXPECT_EQ(t.call("throwing_task"),
              shell::Reply(std::unexpected(Json{{"kind", "unknown"},
                                                {"message", "command throwing_task failed: field value too large"}})));
    EXPECT_EQ(t.call("throwing_inline"),
              shell::Reply(std::unexpected(Json{{"kind", "unknown"},
                                                {"message", "command throwing_inline failed: no such device"}})));
    // The program goes on answering.
    EXPECT_EQ(t.call("set_menubar_text", Json::parse(R"({"text":"a","isRecording":false})")), shell::Reply(Json("a")));
}

TEST(Dispatcher, ArgumentTextsAndOrder) {
    auto t = make_app();
    struct Case {
        const char* cmd;
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"set_menubar_text", R"({"text":"Recording"})", "command set_menubar_text missing required key isRecording"},
        {"set_menubar_text", R"({"text":5,"isRecording":true})",
         "invalid args `text` for command `set_menubar_text`: invalid type: integer `5`, expected a string"},
        {"set_menubar_text", R"({"isRecording":"yes"})", "command set_menubar_text missing required key text"},
        {"set_menubar_menu_labels", R"({"openAssistant":"Open","settings":1,"checkForUpdates":2})",
         "invalid args `settings` for command `set_menubar_menu_labels`: invalid type: integer `1`, expected a string"},
        {"set_menubar_menu_labels", R"({"openAssistant":"Open","settings":"S","quit":"Q"})",
         "command set_menubar_menu_labels missing required key checkForUpdates"},
        {"set_menubar_text", R"([1,2])", "command set_menubar_text missing required key text"},
    };
    for (const auto& c : cases) {
        auto r = t.call(c.cmd, *parse_json(c.args));
        ASSERT_FALSE(r) << c.args;
        EXPECT_EQ(r.error(), Json(c.error)) << c.args;
    }
}

TEST(Dispatcher, ExactNamesAndExtraKeys) {
    auto t = make_app();
    auto ok = t.call("set_menubar_text", *parse_json(R"({"text":"Rec","isRecording":true,"extra":[1]})"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, Json("Rec (rec)"));
    for (const char* name : {"Set_menubar_text", "SET_MENUBAR_TEXT", "set_menubar_text ", "set_menubar"}) {
        auto r = t.call(name, Json::object());
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error(), Json(fmt::format("Command {} not found", name)));
    }
}

TEST(Dispatcher, TaskCommandsRunOnTheRuntimeAndReplyFromThere) {
    auto t = make_app();
    g_main = std::this_thread::get_id();
    auto r = t.call("slow_task", Json{{"n", 21}});
    ASSERT_TRUE(r) << r.error().dump();
    EXPECT_EQ(*r, Json(42));
    EXPECT_NE(g_task_thread, g_main);
    auto bad = t.call("slow_task", Json{{"n", -1}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), Json("invalid args `n` for command `slow_task`: invalid value: integer `-1`, expected u32"));
}

TEST(Dispatcher, ProgramTableHoldsOnlyBuiltCommands) {
    for (const auto& spec : command_table()) {
        EXPECT_TRUE(spec.mode == CommandMode::Inline ? static_cast<bool>(spec.inline_body)
                                                     : static_cast<bool>(spec.task_body))
            << spec.name;
        EXPECT_GE(spec.name.size(), 10U);
        EXPECT_LE(spec.name.size(), 39U);
    }
}

}  // namespace
}  // namespace corvane::lib
