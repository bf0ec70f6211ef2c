// The program run as `corvane-hud --headless`, driven through its standard input and output.
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/files.hpp"
#include "headless_driver.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

class Headless : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "data"); }

    std::map<std::string, std::string> env() const {
        return {{"CORVANE_DATA_DIR", (dir_ / "data").string()},
                {"HOME", dir_.string()},
                {"XDG_DATA_HOME", (dir_ / "xdg-data").string()},
                {"XDG_CONFIG_HOME", (dir_ / "xdg-config").string()}};
    }

    TempDir tmp_;
    const fs::path& dir_ = tmp_.path();
};

TEST_F(Headless, AnswersCommandsInOrderAndExitsCleanlyAtEndOfInput) {
    std::ofstream(dir_ / "data" / "ipc-token") << "s3cr3t-token\n";
    HeadlessDriver hud(env());
    hud.invoke(1, "read_ipc_token");
    hud.invoke(2, "Audio_Stop");
    hud.send_line("not json");
    hud.send_line(R"({"id":"three","cmd":"read_ipc_token","window":"hud"})");

    auto first = hud.reply(1);
    ASSERT_TRUE(first) << hud.stderr_text();
    EXPECT_EQ(to_compact(*first), R"({"id":1,"ok":true,"value":"s3cr3t-token"})");
    auto second = hud.reply(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(to_compact(*second), R"({"id":2,"ok":false,"error":"Command Audio_Stop not found"})");
    auto bad = hud.read_line();
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->starts_with(R"({"id":null,"ok":false,"error":"invalid input line: )")) << *bad;
    auto named = hud.read_line();
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, R"({"id":"three","ok":true,"value":"s3cr3t-token"})");

    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

// Every command that runs as a task, each through a path that suspends and fails or finds
// nothing to do, in a network namespace with nothing in it (no daemon, no cloud, no update
// endpoint): each is answered, the program answers the next command, and ends with 0.
TEST_F(Headless, EveryTaskCommandAnswersAndTheProgramGoesOn) {
    std::ofstream(dir_ / "data" / "ipc-token") << "tok\n";
    std::ofstream(dir_ / "data" / "daemon-health.json") << R"({"consecutive_failed_starts":2})";
    HeadlessDriver hud(env(), {}, "corvane-hud", {"unshare", "--map-root-user", "--net"});
    const Json capture = {{"server_url", "ws://127.0.0.1:9/v1/stream"}, {"auth_token", "tok"}, {"session_id", "s-1"}};
    struct Case {
        const char* cmd;
        Json args;
        bool ok;
    };
    const Case cases[] = {
        {"audio_start", {{"config", capture}}, false},
        {"audio_send_control", {{"message", {{"type", "speaker_labels"}}}}, true},
        {"audio_stop", Json::object(), true},
        {"request_daemon_logout", Json::object(), false},
        {"forward_deep_link_to_daemon", {{"url", "corvane://oauth/callback?code=x"}}, false},
        {"repair_installation", Json::object(), false},
        {"audio_request_microphone_permission", Json::object(), true},
    };
    int id = 0;
    for (const auto& c : cases) {
        hud.invoke(++id, c.cmd, c.args);
        auto reply = hud.reply(id, std::chrono::seconds(120));
        ASSERT_TRUE(reply) << c.cmd << ": " << hud.stderr_text();
        EXPECT_EQ((*reply)["ok"], c.ok) << c.cmd << ": " << to_compact(*reply);
        hud.invoke(++id, "get_daemon_repair_status");
        auto next = hud.reply(id);
        ASSERT_TRUE(next) << "after " << c.cmd << ": " << hud.stderr_text();
        EXPECT_EQ((*next)["value"], 2) << "after " << c.cmd;
    }
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0) << hud.stderr_text();
}

TEST_F(Headless, HostileLinesAreRefusedAndTheProgramGoesOn) {
    std::ofstream(dir_ / "data" / "ipc-token") << "tok\n";
    HeadlessDriver hud(env());
    const std::string deep = std::string(120'000, '[') + std::string(120'000, ']');
    struct Case {
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {R"({"id":)" + deep + R"(,"cmd":"read_ipc_token"})", "recursion limit exceeded"},
        {R"({"event":"hud:log","payload":)" + deep + "}", "recursion limit exceeded"},
        {R"({"id":1,"cmd":"read_ipc_token","args":{"pad":")" + std::string(9u << 20, 'x') + R"("}})",
         "longer than 8388608 bytes"},
        {std::string(R"({"id":1,"cmd":"read_ipc_token"})") + '\0' + R"({"junk":1})", "NUL byte in the line"},
        {R"({"id":1,"cmd":"read_ipc_token","cmd":"audio_stop"})", "duplicate field `cmd`"},
        {R"({"id":1,"id":2,"cmd":"read_ipc_token"})", "duplicate field `id`"},
    };
    for (const auto& c : cases) {
        hud.send_line(c.line);
        auto reply = hud.read_line(std::chrono::seconds(60));
        ASSERT_TRUE(reply) << hud.stderr_text();
        EXPECT_EQ(*reply, R"({"id":null,"ok":false,"error":"invalid input line: )" + c.error + R"("})");
    }
    // Ids travel back as they were written, beyond what a double holds exactly.
    hud.send_line(R"({"id":18446744073709551617,"cmd":"read_ipc_token"})");
    hud.send_line(R"({"id":9007199254740993.0,"cmd":"read_ipc_token"})");
    EXPECT_EQ(hud.read_line(std::chrono::seconds(60)), R"({"id":18446744073709551617,"ok":true,"value":"tok"})");
    EXPECT_EQ(hud.read_line(std::chrono::seconds(60)), R"({"id":9007199254740993.0,"ok":true,"value":"tok"})");
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(std::chrono::seconds(60)), 0);
}

TEST_F(Headless, MissingTokenIsAnIoCommandError) {
    HeadlessDriver hud(env());
    hud.invoke(1, "read_ipc_token");
    auto r = hud.reply(1);
    ASSERT_TRUE(r) << hud.stderr_text();
    EXPECT_EQ(r->at("ok"), false);
    EXPECT_EQ(to_compact(r->at("error")),
              R"j({"kind":"io","message":"Failed to read IPC token: No such file or directory (os error 2)"})j");
}

TEST_F(Headless, PageEventsReachEveryListener) {
    HeadlessDriver hud(env());
    hud.send_line(R"({"event":"hud:log","payload":{"level":"warn","message":"from the page"},"window":"hud"})");
    auto ev = hud.event("hud:log");
    ASSERT_TRUE(ev) << hud.stderr_text();
    EXPECT_EQ(to_compact(ev->at("payload")), R"({"level":"warn","message":"from the page"})");
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

// The page uploads a finished recording by reading it from the program's log folder in ranges.
TEST_F(Headless, TheMainWindowReadsARecordingFromTheLogFolderInRangesAndNothingOutsideIt) {
    HeadlessDriver hud(env());
    hud.invoke(1, "audio_get_recording_path");
    auto named = hud.reply(1);
    ASSERT_TRUE(named && named->at("ok") == true) << hud.stderr_text();
    const fs::path wav = named->at("value").get<std::string>();
    std::string content(300'007, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) % 256);
    fs::create_directories(wav.parent_path());
    std::ofstream(wav, std::ios::binary) << content;
    std::ofstream(dir_ / "secret.txt") << "secret";

    constexpr std::size_t kChunk = 65'536;
    std::string read;
    for (int id = 10; read.size() < content.size() && id < 20; ++id) {
        hud.invoke(id, "plugin:fs|read_file_range", Json{{"path", wav.string()}, {"offset", read.size()}, {"length", kChunk}});
        auto r = hud.reply(id);
        ASSERT_TRUE(r && r->at("ok") == true) << (r ? to_compact(*r) : hud.stderr_text());
        EXPECT_EQ(r->at("value").at("size"), content.size());
        gsize n = 0;
        guchar* bytes = g_base64_decode(r->at("value").at("data").get<std::string>().c_str(), &n);
        read.append(reinterpret_cast<const char*>(bytes), n);
        g_free(bytes);
    }
    EXPECT_TRUE(read == content) << read.size() << " bytes read of " << content.size();

    struct Refusal {
        std::string window;
        fs::path path;
        std::string error;
    };
    const Refusal refusals[] = {
        {"main", dir_ / "secret.txt", "forbidden path: "},
        {"main", wav.parent_path() / ".." / ".." / ".." / ".." / "secret.txt", "forbidden path: "},
        {"hud", wav, "fs.read_file_range not allowed on window `hud`"},
    };
    int id = 30;
    for (const auto& c : refusals) {
        hud.invoke(id, "plugin:fs|read_file_range", Json{{"path", c.path.string()}, {"offset", 0}, {"length", 16}},
                   c.window);
        auto r = hud.reply(id++);
        ASSERT_TRUE(r) << hud.stderr_text();
        EXPECT_EQ(r->at("ok"), false) << c.path;
        EXPECT_THAT(r->value("error", Json()).dump(), ::testing::HasSubstr(c.error)) << c.path;
    }
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

// The reply with `id`, among the lines already read or the next ones.
std::optional<Json> answered(HeadlessDriver& hud, int id) {
    for (const auto& v : hud.seen) {
        if (v.is_object() && v.value("id", Json()) == id) return v;
    }
    return hud.reply(id);
}

// A FIFO in the page's folders, or a file of many megabytes, must not hold the main thread that
// answers every window: the next call is answered while such a read is refused or still running.
TEST_F(Headless, AFifoOrALargeFileReadLeavesTheNextCallAnsweredAtOnce) {
    std::ofstream(dir_ / "data" / "ipc-token") << "tok\n";
    HeadlessDriver hud(env());
    hud.invoke(1, "audio_get_recording_path");
    auto named = hud.reply(1);
    ASSERT_TRUE(named && named->at("ok") == true) << hud.stderr_text();
    const fs::path logs = fs::path(named->at("value").get<std::string>()).parent_path();
    fs::create_directories(logs);
    ASSERT_EQ(::mkfifo((logs / "pipe.log").c_str(), 0600), 0);

    const char* fifo_reads[] = {"read_text_file", "read_file", "read_text_file_lines"};
    int id = 10;
    for (const char* op : fifo_reads) {
        hud.invoke(id, std::string("plugin:fs|") + op, Json{{"path", (logs / "pipe.log").string()}});
        hud.invoke(id + 1, "read_ipc_token");
        auto next = hud.reply(id + 1);
        ASSERT_TRUE(next) << op << " on a FIFO held the main thread";
        EXPECT_EQ(to_compact(next->at("value")), R"("tok")");
        auto refused = answered(hud, id);
        ASSERT_TRUE(refused) << op;
        EXPECT_EQ(refused->at("ok"), false) << op;
        EXPECT_THAT(refused->at("error").get<std::string>(), ::testing::HasSubstr("not a regular file")) << op;
        id += 2;
    }

    // 32 MiB of every byte value; the call after it, written in the same line batch, is answered
    // before the read is.
    std::string content(32U << 20U, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 4099) % 256);
    std::ofstream(logs / "big.wav", std::ios::binary) << content;
    const auto line = [](int n, const std::string& cmd, const Json& args) {
        return to_compact(Json{{"id", n}, {"cmd", cmd}, {"args", args}, {"window", "main"}});
    };
    hud.send_line(line(20, "plugin:fs|read_file", Json{{"path", (logs / "big.wav").string()}}) + "\n" +
                  line(21, "read_ipc_token", Json::object()));
    auto big = hud.reply(20, std::chrono::seconds(120));
    ASSERT_TRUE(big) << hud.stderr_text();
    ASSERT_EQ(big->at("ok"), true) << to_compact(big->at("error"));
    const auto at = [&](int n) {
        return std::find_if(hud.seen.begin(), hud.seen.end(), [n](const Json& v) { return v.value("id", Json()) == n; });
    };
    ASSERT_NE(at(21), hud.seen.end()) << "the call after the large read waited for it";
    EXPECT_LT(at(21) - hud.seen.begin(), at(20) - hud.seen.begin());
    gsize n = 0;
    guchar* bytes = g_base64_decode(big->at("value").get<std::string>().c_str(), &n);
    const bool same = n == content.size() && std::memcmp(bytes, content.data(), n) == 0;
    g_free(bytes);
    EXPECT_TRUE(same) << n << " bytes decoded of " << content.size();

    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

// The shell's own files in the config folder: a store file that is a FIFO is refused, and a
// window-state file of 200 MiB is passed over at start with a warning; neither holds the main
// thread, so the next call is answered.
TEST_F(Headless, AFifoStoreFileOrAHugeWindowStateLeavesTheNextCallAnswered) {
    std::ofstream(dir_ / "data" / "ipc-token") << "tok\n";
    const fs::path config = dir_ / "xdg-config" / "com.corvane.desktop";
    fs::create_directories(config);
    ASSERT_EQ(::mkfifo((config / "app-preferences.json").c_str(), 0600), 0);
    // Sparse: 200 MiB by its size, nothing on the disk.
    std::ofstream(config / ".window-state.json").close();
    fs::resize_file(config / ".window-state.json", 200U << 20U);
    {
        HeadlessDriver hud(env());
        hud.invoke(1, "plugin:store|load", Json{{"path", "app-preferences.json"}});
        hud.invoke(2, "read_ipc_token");
        auto next = hud.reply(2);
        ASSERT_TRUE(next) << "a store file that is a FIFO held the main thread: " << hud.stderr_text();
        EXPECT_EQ(to_compact(next->at("value")), R"("tok")");
        auto refused = answered(hud, 1);
        ASSERT_TRUE(refused) << hud.stderr_text();
        EXPECT_EQ(refused->at("ok"), false);
        EXPECT_THAT(refused->at("error").get<std::string>(), ::testing::HasSubstr("not a regular file"));
        // The same store, once it is a file again, loads and keeps what is set.
        fs::remove(config / "app-preferences.json");
        hud.invoke(3, "plugin:store|set", Json{{"path", "app-preferences.json"}, {"key", "theme"}, {"value", "dark"}});
        auto set = hud.reply(3);
        ASSERT_TRUE(set) << hud.stderr_text();
        EXPECT_EQ(to_compact(*set), R"({"id":3,"ok":true,"value":null})");
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(), 0) << hud.stderr_text();
    }
    EXPECT_EQ(Json::parse(files::read_bytes(config / "app-preferences.json").value_or("null")), Json({{"theme", "dark"}}));
    const std::string log = files::read_bytes(dir_ / "xdg-data" / "com.corvane.desktop" / "logs" / "hud.log").value_or("");
    EXPECT_THAT(log, ::testing::HasSubstr(".window-state.json is 209715200 bytes")) << log;
    EXPECT_THAT(log, ::testing::HasSubstr("ignored, the defaults are used")) << log;
}

}  // namespace
}  // namespace corvane::testing
