// A capture through the headless program: commands in, events out, files left behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "headless_driver.hpp"
#include "temp_dir.hpp"
#include "ws_test_server.hpp"

namespace corvane::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string kind_of(const Json& line) {
    if (!line.contains("event") || line["event"] != "audio_event") return "";
    return line["payload"]["kind"].get<std::string>();
}

TEST(HeadlessCapture, StartToStopGivesEventsMeetingLogAndRecording) {
    const TempDir tmp;
    const fs::path& dir = tmp.path();
    const fs::path logs = dir / "xdg-data" / "com.corvane.desktop" / "logs";
    const fs::path wav = logs / "meeting-12-16-07-00.wav";
    WsTestServer server;
    {
        HeadlessDriver hud({{"HOME", dir.string()},
                            {"XDG_DATA_HOME", (dir / "xdg-data").string()},
                            {"XDG_CONFIG_HOME", (dir / "xdg-config").string()},
                            {"CORVANE_DATA_DIR", (dir / "data").string()},
                            {"CORVANE_TEST_CHUNKS", "100"}},
                           {}, "corvane-hud-scripted");
        Json config = {{"server_url", server.url("/v1/stream")},
                       {"auth_token", "tok"},
                       {"session_id", "5f0c2a9e-1111-4222-8333-444455556666"},
                       {"record_output_path", wav.string()}};
        hud.invoke(1, "audio_start", {{"config", config}});
        auto started = hud.reply(1);
        ASSERT_TRUE(started) << hud.stderr_text();
        EXPECT_EQ(to_compact(*started), R"({"id":1,"ok":true,"value":null})");
        // Ten seconds of scripted audio: one "levels" event per 100 ms frame. Some may have
        // arrived before the reply.
        int levels = static_cast<int>(
            std::count_if(hud.seen.begin(), hud.seen.end(), [](const Json& l) { return kind_of(l) == "levels"; }));
        ASSERT_TRUE(levels >= 100 || hud.read_until([&](const Json& l) { return kind_of(l) == "levels" && ++levels >= 100; },
                                   std::chrono::seconds(60)))
            << hud.stderr_text();
        hud.invoke(2, "audio_stop");
        ASSERT_TRUE(hud.reply(2));
        ASSERT_TRUE(hud.read_until([](const Json& l) { return kind_of(l) == "stopped"; }, std::chrono::seconds(30)));
        hud.invoke(3, "audio_send_control", {{"message", {{"type", "late"}}}});
        ASSERT_TRUE(hud.reply(3));

        std::vector<std::string> kinds;
        for (const auto& l : hud.seen) {
            if (auto k = kind_of(l); !k.empty() && k != "levels") kinds.push_back(k);
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"started", "recording_saved", "stopped"}));
        std::optional<Json> saved;
        for (const auto& l : hud.seen) {
            if (kind_of(l) == "recording_saved") saved = l["payload"];
        }
        ASSERT_TRUE(saved);
        EXPECT_EQ((*saved)["path"], wav.string());
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(), 0);
    }
    EXPECT_EQ(fs::file_size(wav), 640044U);
    const auto c = server.connections();
    ASSERT_EQ(c.size(), 1U);
    EXPECT_THAT(c[0].target, ::testing::StartsWith("/v1/stream?channels=2&diarize=true"));

    std::string meeting_log;
    for (const auto& e : fs::directory_iterator(logs)) {
        if (e.path().extension() == ".log" && e.path().filename().string().starts_with("meeting-")) {
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            meeting_log = ss.str();
        }
    }
    EXPECT_THAT(meeting_log, ::testing::StartsWith("session_id=5f0c2a9e-1111-4222-8333-444455556666\nstarted_at="));
    EXPECT_THAT(meeting_log, HasSubstr("] output_route=isolated aec=false\n"));
    EXPECT_THAT(meeting_log, HasSubstr("] outcome: ok\n--- session end ---\nended_at="));
    EXPECT_THAT(meeting_log, HasSubstr("\nduration_seconds="));
    EXPECT_THAT(meeting_log, Not(HasSubstr("\"tok\"")));
}

// Upgrades of the connections accepted while `holding` wait until `released`.
struct UpgradeGate {
    std::mutex mu;
    bool holding = false;
    bool released = false;

    void hold() {
        std::lock_guard lock(mu);
        holding = true;
        released = false;
    }
    // Connections from now on are answered at once; those held stay held.
    void stop_holding() {
        std::lock_guard lock(mu);
        holding = false;
    }
    void release() {
        std::lock_guard lock(mu);
        holding = false;
        released = true;
    }
    ServerScript script() {
        ServerScript s;
        std::lock_guard lock(mu);
        if (holding) s.answer_upgrade_when = [this] {
            std::lock_guard l(mu);
            return released;
        };
        return s;
    }
};

// The reply to `id`, read now or already among the lines read.
std::optional<Json> reply_of(HeadlessDriver& hud, int id) {
    for (const auto& l : hud.seen) {
        if (l.contains("id") && l["id"] == id) return l;
    }
    return hud.reply(id);
}

std::size_t count_kind(const HeadlessDriver& hud, const std::string& kind) {
    return static_cast<std::size_t>(
        std::count_if(hud.seen.begin(), hud.seen.end(), [&](const Json& l) { return kind_of(l) == kind; }));
}

// A stop, or a newer start, that comes while a start is still on its way to storing its capture
// cancels that start whichever step it is in: the start fails, nothing is emitted for it, and
// its connection is closed unused. The service's upgrade answer is held back until the stop has
// been answered, so the stop always lands inside the start; only the step it lands in varies.
TEST(HeadlessCapture, AStopOrANewerStartDuringAStartCancelsIt) {
    const TempDir tmp;
    const fs::path& dir = tmp.path();
    UpgradeGate gate;
    WsTestServer server([&gate](std::size_t) { return gate.script(); });
    HeadlessDriver hud({{"HOME", dir.string()},
                        {"XDG_DATA_HOME", (dir / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir / "xdg-config").string()},
                        {"CORVANE_DATA_DIR", (dir / "data").string()},
                        {"CORVANE_TEST_CHUNKS", "1000000"},
                        // A replacing start waits this long before it connects: a stop can land in it.
                        {"CORVANE_TEST_REPLACE_WAIT_MS", "1500"}},
                       {}, "corvane-hud-scripted");
    int next_id = 1;
    auto start = [&](const std::string& session) {
        const int id = next_id++;
        hud.invoke(id, "audio_start",
                   {{"config", {{"server_url", server.url("/v1/stream")}, {"auth_token", "tok"}, {"session_id", session}}}});
        return id;
    };
    auto stop = [&] {
        const int id = next_id++;
        hud.invoke(id, "audio_stop");
        auto r = reply_of(hud, id);
        ASSERT_TRUE(r) << hud.stderr_text();
        EXPECT_EQ((*r)["ok"], true);
    };
    auto expect_cancelled = [&](int id, const char* where) {
        auto r = reply_of(hud, id);
        ASSERT_TRUE(r) << where << "\n" << hud.stderr_text();
        EXPECT_EQ(to_compact(*r), to_compact(Json{{"id", id},
                                                   {"ok", false},
                                                   {"error",
                                                    {{"kind", "unknown"},
                                                     {"message", "audio service unavailable: connection attempt cancelled"}}}}))
            << where;
    };
    auto expect_ok = [&](int id) {
        auto r = reply_of(hud, id);
        ASSERT_TRUE(r) << hud.stderr_text();
        EXPECT_EQ(to_compact(*r), to_compact(Json{{"id", id}, {"ok", true}, {"value", nullptr}}));
    };
    auto connection_count = [&] { return server.connections().size(); };
    auto wait_upgrade_requested = [&](std::size_t index) {
        return server.wait_until(
            [index](const auto& c) { return c.size() > index && c[index].upgrade_requested; }, std::chrono::seconds(60));
    };
    auto wait_kind_count = [&](const std::string& kind, std::size_t n) {
        return count_kind(hud, kind) >= n ||
               hud.read_until([&](const Json&) { return count_kind(hud, kind) >= n; }, std::chrono::seconds(60));
    };
    std::size_t started = 0;
    std::size_t stopped = 0;
    std::vector<std::size_t> cancelled_connections;  // opened by starts that were cancelled
    auto opened_since = [&](std::size_t from) {
        for (std::size_t i = from; i < connection_count(); ++i) cancelled_connections.push_back(i);
    };

    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // A stop while the start waits for the upgrade answer.
            gate.hold();
            const std::size_t conn = connection_count();
            const int id = start("during-upgrade");
            ASSERT_TRUE(wait_upgrade_requested(conn));
            stop();
            gate.release();
            expect_cancelled(id, "stop during the upgrade");
            opened_since(conn);
        }
        {
            // A stop while a replacing start gives the capture it replaces its moment (or, on a
            // slow machine, already connects).
            const int first = start("running");
            expect_ok(first);
            ASSERT_TRUE(wait_kind_count("started", ++started));
            gate.hold();
            const std::size_t conn = connection_count();
            const int id = start("replacing");
            ASSERT_TRUE(wait_kind_count("stopped", ++stopped)) << "the replaced capture ends";
            stop();
            gate.release();
            expect_cancelled(id, "stop while replacing");
            opened_since(conn);
        }
        {
            // A newer start while one waits for its upgrade answer: the newer one runs.
            gate.hold();
            const std::size_t conn = connection_count();
            const int older = start("older");
            ASSERT_TRUE(wait_upgrade_requested(conn));
            gate.stop_holding();
            const int newer = start("newer");
            expect_cancelled(older, "newer start during the upgrade");
            gate.release();
            cancelled_connections.push_back(conn);
            expect_ok(newer);
            ASSERT_TRUE(wait_kind_count("started", ++started));
            stop();
            ASSERT_TRUE(wait_kind_count("stopped", ++stopped));
        }
    }
    // Every connection a cancelled start had opened was closed, and nothing was sent on it.
    ASSERT_TRUE(server.wait_until(
        [&](const auto& c) {
            return std::all_of(cancelled_connections.begin(), cancelled_connections.end(),
                               [&](std::size_t i) { return c.at(i).ended; });
        },
        std::chrono::seconds(60)))
        << "a cancelled start's connection is left open";
    const auto conns = server.connections();
    for (const std::size_t i : cancelled_connections) EXPECT_TRUE(conns.at(i).messages.empty()) << "connection " << i;
    // Only the captures that were let run announced themselves.
    EXPECT_EQ(count_kind(hud, "started"), started);
    EXPECT_EQ(count_kind(hud, "stopped"), stopped);
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(std::chrono::seconds(60)), 0);
    EXPECT_EQ(count_kind(hud, "started"), started) << "nothing started late";
    std::cout << kRounds * 3 << " starts cancelled by a stop or a newer start, in " << kRounds << " rounds\n";
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return v;
}

// A name lookup that never gets an answer (a resolver that takes the query and stays silent):
// the start ends at its bound, or at once when a stop calls it off, and the program still exits.
TEST(HeadlessCapture, ALookupThatGetsNoAnswerEndsAtTheBoundOrAtTheStop) {
    const TempDir tmp;
    const fs::path& dir = tmp.path();
    const fs::path resolv = dir / "resolv.conf";
    // Each try waits 30 s: far past the 5 s bound of the opening.
    std::ofstream(resolv) << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    HeadlessDriver hud({{"HOME", dir.string()},
                        {"XDG_DATA_HOME", (dir / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir / "xdg-config").string()},
                        {"CORVANE_DATA_DIR", (dir / "data").string()}},
                       {}, "corvane-hud-scripted",
                       {"unshare", "--map-root-user", "--mount", "--net", "python3", CORVANE_SILENT_RESOLVER, resolv.string()});
    const Json config = {{"server_url", "ws://no-answer.example/v1/stream"}, {"auth_token", "tok"}, {"session_id", "s-dns"}};
    constexpr auto kWellBeforeTheResolver = std::chrono::seconds(20);

    auto began = std::chrono::steady_clock::now();
    hud.invoke(1, "audio_start", {{"config", config}});
    auto bound = hud.reply(1, std::chrono::seconds(120));
    ASSERT_TRUE(bound) << hud.stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - began, kWellBeforeTheResolver);
    EXPECT_EQ((*bound)["ok"], false);
    EXPECT_THAT(to_compact(*bound), ::testing::HasSubstr("audio service unavailable: IO error: no answer within 5000 ms (timeout)"));

    began = std::chrono::steady_clock::now();
    hud.invoke(2, "audio_start", {{"config", config}});
    // The stop goes once the start is on its way to the service (it logs that), not before.
    const auto requested = [&] {
        std::ifstream in(dir / "xdg-data" / "com.corvane.desktop" / "logs" / "hud.log");
        const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t n = 0;
        for (auto at = err.find("audio_start requested"); at != std::string::npos; at = err.find("audio_start requested", at + 1)) ++n;
        return n;
    };
    for (const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         requested() < 2 && std::chrono::steady_clock::now() < give_up;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(requested(), 2U) << hud.stderr_text();
    hud.invoke(3, "audio_stop");
    auto stopped = reply_of(hud, 3);
    ASSERT_TRUE(stopped) << hud.stderr_text();
    auto called_off = reply_of(hud, 2);
    ASSERT_TRUE(called_off) << hud.stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - began, kWellBeforeTheResolver);
    EXPECT_THAT(to_compact(*called_off), ::testing::HasSubstr("audio service unavailable: connection attempt cancelled"));
    EXPECT_EQ(count_kind(hud, "started"), 0U);

    hud.close_input();
    EXPECT_EQ(hud.wait_exit(std::chrono::seconds(120)), 0) << hud.stderr_text();
}

// The end of the input while a capture runs is the program's exit: the capture still goes
// through its whole end first, with a peer that reads and with one that stopped reading.
TEST(HeadlessCapture, EndOfInputMidCaptureEndsTheCaptureFirst) {
    struct Case {
        const char* name;
        bool peer_stops_reading;
    };
    for (const Case c : {Case{"reading peer", false}, Case{"peer that stopped reading", true}}) {
        SCOPED_TRACE(c.name);
        const TempDir tmp;
        const fs::path& dir = tmp.path();
        const fs::path logs = dir / "xdg-data" / "com.corvane.desktop" / "logs";
        const fs::path wav = logs / "meeting-exit.wav";
        WsTestServer server([&](std::size_t) {
            ServerScript s;
            s.stop_reading_after_hello = c.peer_stops_reading;
            return s;
        });
        HeadlessDriver hud({{"HOME", dir.string()},
                            {"XDG_DATA_HOME", (dir / "xdg-data").string()},
                            {"XDG_CONFIG_HOME", (dir / "xdg-config").string()},
                            {"CORVANE_DATA_DIR", (dir / "data").string()},
                            {"CORVANE_TEST_CHUNKS", "1000000"}},
                           {}, "corvane-hud-scripted");
        Json config = {{"server_url", server.url("/v1/stream")},
                       {"auth_token", "tok"},
                       {"session_id", "exit-0000"},
                       {"record_output_path", wav.string()}};
        hud.invoke(1, "audio_start", {{"config", config}});
        ASSERT_TRUE(hud.reply(1)) << hud.stderr_text();
        int levels = static_cast<int>(
            std::count_if(hud.seen.begin(), hud.seen.end(), [](const Json& l) { return kind_of(l) == "levels"; }));
        ASSERT_TRUE(levels >= 20 || hud.read_until([&](const Json& l) { return kind_of(l) == "levels" && ++levels >= 20; },
                                                   std::chrono::seconds(60)))
            << hud.stderr_text();
        hud.close_input();
        ASSERT_TRUE(hud.read_until([](const Json& l) { return kind_of(l) == "stopped"; }, std::chrono::seconds(30)))
            << hud.stderr_text();
        EXPECT_EQ(hud.wait_exit(std::chrono::seconds(30)), 0) << hud.stderr_text();
        std::vector<std::string> kinds;
        for (const auto& l : hud.seen) {
            if (auto k = kind_of(l); !k.empty() && k != "levels") kinds.push_back(k);
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"started", "recording_saved", "stopped"}));

        std::ifstream in(wav, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 44U);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);  // the data chunk holds every sample written

        std::string meeting_log;
        for (const auto& e : fs::directory_iterator(logs)) {
            if (e.path().extension() == ".log" && e.path().filename().string().starts_with("meeting-")) {
                std::ifstream log_in(e.path());
                std::stringstream ss;
                ss << log_in.rdbuf();
                meeting_log = ss.str();
            }
        }
        EXPECT_THAT(meeting_log, HasSubstr("--- session end ---\nended_at="));
    }
}

}  // namespace
}  // namespace corvane::testing
