// The program as a user starts it: four windows from the configuration, only "main" shown, each
// page loading its role, commands answered and events delivered through the bridge.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "build_binary.hpp"
#include "driven_program.hpp"
#include "process.hpp"
#include "temp_dir.hpp"
#include "webdriver.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::Child;
using testing::program_environment;
using testing::run_capture;

constexpr const char* kToken = "e2e-token-5f3a";

// Member order does not matter when the page's values come back.
MATCHER_P(SameJson, want, "") { return nlohmann::json::parse(arg.dump()) == nlohmann::json::parse(want.dump()); }

Json ok_or_err(const char* key, Json value) {
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

class WindowsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "data-dir");
        std::ofstream(dir / "data-dir" / "ipc-token") << kToken << "\n";
        fs::create_directories(CORVANE_ARTIFACTS_DIR);
        env = program_environment(dir.string(), xvfb.display());
        env.push_back("CORVANE_STARTUP_MARKS=" + (dir / "marks").string());
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(),
                                                  std::vector<std::string>{"--automation", "corvane://e2e/launch"});
        ASSERT_TRUE(program->ok());
        driver = &program->driver();
    }

    std::vector<std::string> handles() { return program->handles(); }
    const std::map<std::string, std::string>& by_label() { return program->by_label(); }
    Json in(const std::string& label, const std::string& script) { return program->in(label, script); }
    Json await_in(const std::string& label, const std::string& expression) { return program->await_in(label, expression); }
    std::string x11(std::vector<std::string> argv) { return run_capture(argv, env); }

    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    std::vector<std::string> env;
    std::unique_ptr<DrivenProgram> program;
    WebDriver* driver = nullptr;
};

TEST_F(WindowsE2E, FourWindowsWithOnlyMainShownFocusedAndSized) {
    std::vector<std::string> labels;
    for (const auto& [label, handle] : by_label()) labels.push_back(label);
    EXPECT_THAT(labels, UnorderedElementsAre("main", "hud", "pill", "notification"));
    EXPECT_EQ(await_in("main", "window.__CORVANE__.facility('window', 'get_all_windows')"),
              Json::parse(R"({"ok":["hud","pill","notification","main"]})"))
        << "created in the configuration's order";

    // The overlays' web process and pages come only once main's page has painted its first
    // content and its application has committed its first screen (or, should it never get there, a
    // grace period after it loaded): at start the processor goes to the window the user waits for.
    std::map<std::string, double> marks;
    {
        std::ifstream in(dir / "marks");
        double at = 0;
        std::string window, event;
        while (in >> at >> window >> event) marks.try_emplace(window + " " + event, at);
    }
    ASSERT_TRUE(marks.contains("main load-finished"));
    ASSERT_TRUE(marks.contains("- hidden-load"));
    const double released = marks["- hidden-load"];
    if (marks.contains("main first-contentful-paint") && marks.contains("main app-commit")) {
        const double up = std::max(marks["main first-contentful-paint"], marks["main app-commit"]);
        EXPECT_TRUE(released >= up || released >= marks["main load-finished"] + 5000)
            << "released " << released - marks["main load-finished"] << " ms after main loaded, before its application was up";
    } else {
        EXPECT_GE(released, marks["main load-finished"] + 5000) << "released before main painted";
    }
    for (const char* overlay : {"hud", "pill", "notification"}) {
        for (const char* event : {"view-created", "load-started"}) {
            const std::string key = std::string(overlay) + " " + event;
            ASSERT_TRUE(marks.contains(key)) << key;
            EXPECT_GE(marks[key], released) << key;
        }
    }

    const char* state = "Promise.all([w.isVisible(), w.isFocused(), w.title(), w.innerSize()])";
    auto with_w = [&](const std::string& label) {
        return await_in(label, std::string("(w => ") + state + ")(window.__CORVANE__.window)");
    };
    EXPECT_THAT(with_w("main"), SameJson(Json::parse(R"({"ok":[true,true,"Corvane",{"width":1024,"height":720}]})")));
    EXPECT_THAT(with_w("hud"), SameJson(Json::parse(R"({"ok":[false,false,"",{"width":420,"height":540}]})")));
    EXPECT_THAT(with_w("pill"), SameJson(Json::parse(R"({"ok":[false,false,"",{"width":52,"height":92}]})")));
    EXPECT_THAT(with_w("notification"), SameJson(Json::parse(R"({"ok":[false,false,"",{"width":420,"height":320}]})")));

    // What the display itself says: one mapped window of ours, titled and sized, with the focus.
    std::istringstream visible(x11({"xdotool", "search", "--onlyvisible", "--name", "^Corvane$"}));
    std::vector<std::string> ids;
    for (std::string id; visible >> id;) ids.push_back(id);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(x11({"xdotool", "getwindowfocus", "getwindowname"}), "Corvane\n");
    EXPECT_NE(x11({"xdotool", "getwindowgeometry", ids[0]}).find("Geometry: 1024x720"), std::string::npos);

    // The whole screen as a person would see it, kept for the build's artefacts.
    const auto shot = fs::path(CORVANE_ARTIFACTS_DIR) / "shell-main-window.png";
    fs::remove(shot);
    x11({"import", "-window", "root", shot.string()});
    std::ifstream png(shot, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

TEST_F(WindowsE2E, SizesStayWithinTheWindowsLimits) {
    auto size_after = [&](const std::string& label, int w, int h) {
        const auto set = await_in(label, "window.__CORVANE__.window.setSize(" + std::to_string(w) + ", " +
                                             std::to_string(h) + ")");
        EXPECT_TRUE(set.contains("ok")) << to_compact(set);
        driver->switch_to(by_label().at(label));
        Json last;
        for (int i = 0; i < 300; ++i) {
            last = await_in(label, "window.__CORVANE__.window.innerSize()");
            if (last.contains("ok") && last["ok"]["width"] != 0) {
                const auto want = nlohmann::json::parse(last.dump());
                ::usleep(100'000);
                if (nlohmann::json::parse(await_in(label, "window.__CORVANE__.window.innerSize()").dump()) == want) break;
            }
        }
        return nlohmann::json::parse(last.dump());
    };
    ASSERT_TRUE(await_in("hud", "window.__CORVANE__.window.show()").contains("ok"));
    EXPECT_EQ(size_after("hud", 1000, 1000), nlohmann::json::parse(R"({"ok":{"width":540,"height":720}})"));
    EXPECT_EQ(size_after("hud", 100, 100), nlohmann::json::parse(R"({"ok":{"width":420,"height":480}})"));
    ASSERT_TRUE(await_in("pill", "window.__CORVANE__.window.show()").contains("ok"));
    EXPECT_EQ(size_after("pill", 60, 100), nlohmann::json::parse(R"({"ok":{"width":60,"height":100}})"))
        << "the program may change a fixed size; the user may not";
    EXPECT_EQ(await_in("pill", "window.__CORVANE__.facility('window', 'is_resizable')"), Json::parse(R"({"ok":false})"));
    EXPECT_EQ(await_in("main", "window.__CORVANE__.window.setSize(100, 100)"),
              ok_or_err("err", "window.set_size not allowed on window `main`"));
    EXPECT_EQ(await_in("main", "window.__CORVANE__.window.isFocused()"), Json::parse(R"({"ok":true})"))
        << "showing an overlay does not take the focus";
}

TEST_F(WindowsE2E, EachWindowLoadsItsRoleAndMainShowsTheDaemonErrorWithoutADaemon) {
    for (const auto& [label, handle] : by_label()) {
        const auto seen = in(label,
                             "return [document.documentElement.dataset.role,"
                             " document.querySelector('[data-window-root]').dataset.windowRoot, location.href];");
        const std::string page = label == "main" ? "corvane-app://localhost/index.html"
                                                 : "corvane-app://localhost/?window=" + label;
        EXPECT_EQ(seen, Json::array({label, label, page})) << label;
    }
    // No daemon answers here: the main window's start-up gate gives up after its time-out and shows
    // the daemon error; the overlays have no gate.
    driver->switch_to(by_label().at("main"));
    EXPECT_EQ(driver->poll("const g = document.querySelector('[data-gate=\"daemon-error\"] h1');"
                           " return g ? g.textContent : null;",
                           [](const Json& v) { return v.is_string(); }, std::chrono::seconds(90)),
              "Could not connect to Corvane daemon");
    EXPECT_EQ(in("hud", "return document.querySelectorAll('[data-gate]').length;"), 0);
    EXPECT_EQ(await_in("pill", "window.__CORVANE__.invoke('read_ipc_token')"), ok_or_err("ok", kToken));
    EXPECT_EQ(await_in("hud", "window.__CORVANE__.invoke('Read_Ipc_Token')"), ok_or_err("err", "Command Read_Ipc_Token not found"));
}

// The page was built for the cloud origin the program's policy allows: from the main window a
// request with its bearer token reaches the cloud stand-in there and reads the answer (policy,
// cross-origin rules and WebKit's view of a loopback address all have to let it through).
TEST_F(WindowsE2E, TheMainPageReachesTheCloudOriginItWasBuiltFor) {
    const std::string origin = CORVANE_API_ORIGIN;
    const auto colon = origin.rfind(':');
    if (colon == std::string::npos || colon < origin.find("://") + 3) GTEST_SKIP() << "no stand-in port in " << origin;
    Child cloud({"node", CORVANE_DEV_CLOUD_MAIN, "--port", origin.substr(colon + 1), "--token", "e2e-cloud=ada@example.com"},
                env, (dir / "cloud.log").string());
    const std::string me = "fetch('" + origin +
                           "/v1/me', {headers: {Authorization: 'Bearer e2e-cloud'}}).then(r => r.json()).then(j => j.emailId)";
    Json got;
    for (int i = 0; i < 300; ++i) {  // until the stand-in listens
        got = await_in("main", me);
        if (got.contains("ok")) break;
        ::usleep(100'000);
    }
    std::ifstream log(dir / "cloud.log");
    EXPECT_EQ(got, ok_or_err("ok", "ada@example.com")) << std::string(std::istreambuf_iterator<char>(log), {});
    cloud.stop();
}

TEST_F(WindowsE2E, EventsReachEveryWindowOrOneLabel) {
    for (const auto& [label, handle] : by_label()) {
        const auto r = await_in(label,
                                "(window.__e2e = [], Promise.all(["
                                " window.__CORVANE__.listen('e2e:broadcast', p => window.__e2e.push(['all', p])),"
                                " window.__CORVANE__.listen('e2e:direct', p => window.__e2e.push(['one', p]))]))");
        ASSERT_TRUE(r.contains("ok")) << label << to_compact(r);
    }
    EXPECT_EQ(await_in("pill", "window.__CORVANE__.emit('e2e:broadcast', {n: 7})"), ok_or_err("ok", nullptr));
    EXPECT_EQ(await_in("main", "window.__CORVANE__.emitTo('hud', 'e2e:direct', {n: 8})"), ok_or_err("ok", nullptr));
    for (const auto& [label, handle] : by_label()) {
        const Json want = label == "hud" ? Json::parse(R"([["all",{"n":7}],["one",{"n":8}]])")
                                         : Json::parse(R"([["all",{"n":7}]])");
        driver->switch_to(handle);
        EXPECT_EQ(driver->poll("return window.__e2e;", [&](const Json& v) { return v == want; }), want) << label;
    }
}

TEST_F(WindowsE2E, GrantsHoldPerWindowAndPagesStayOnTheirScheme) {
    EXPECT_EQ(await_in("main", "window.__CORVANE__.facility('deep-link', 'get_current')"),
              Json::parse(R"({"ok":["corvane://e2e/launch"]})"));
    EXPECT_EQ(await_in("hud", "window.__CORVANE__.facility('deep-link', 'get_current')"),
              ok_or_err("err", "deep-link.get_current not allowed on window `hud`"));
    EXPECT_EQ(await_in("notification", "window.__CORVANE__.facility('fs', 'exists', {path: '/tmp'})"),
              ok_or_err("err", "fs.exists not allowed on window `notification`"));
    EXPECT_EQ(await_in("pill", "window.__CORVANE__.window.minimize()"),
              ok_or_err("err", "window.minimize not allowed on window `pill`"));
    EXPECT_EQ(await_in("main", "window.__CORVANE__.facility('fs', 'read_text_file', {path: '/etc/hostname'})"),
              ok_or_err("err", "forbidden path: /etc/hostname"));
    EXPECT_EQ(await_in("hud", "window.__CORVANE__.facility('os', 'locale').then(l => typeof l)").contains("ok"), true);

    // A script sending the page elsewhere is held on the application's own page.
    in("main", "location.href = 'https://example.invalid/'; return null;");
    ::usleep(500'000);
    EXPECT_EQ(in("main", "return location.href;"), "corvane-app://localhost/index.html");
    EXPECT_EQ(in("main", "return typeof window.__CORVANE__.invoke;"), "function");

    // A recording in the log folder crosses the real bridge in base64 ranges of several MiB and
    // is decoded by the page to the same bytes; the overlays may not read it.
    const auto wav = dir / "data" / "com.corvane.desktop" / "logs" / "meeting-12-16-17-05.wav";
    std::string bytes(5'000'003, '\0');
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919 + i / 4099) % 256);
        sum = sum * 31U + static_cast<unsigned char>(bytes[i]);
    }
    fs::create_directories(wav.parent_path());
    std::ofstream(wav, std::ios::binary) << bytes;
    const std::string read_all =
        "(async () => { const path = '" + wav.string() + "'; let off = 0, sum = 0, size = -1;"
        " const decode = (t) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(t)"
        "   : Uint8Array.from(atob(t), (c) => c.charCodeAt(0));"
        " do { const r = await window.__CORVANE__.facility('fs', 'read_file_range',"
        "        {path, offset: off, length: 4 * 1024 * 1024});"
        "      const b = decode(r.data); size = r.size; off += b.length;"
        "      for (const x of b) sum = (Math.imul(sum, 31) + x) >>> 0; } while (off < size);"
        " return [off, sum]; })()";
    EXPECT_EQ(await_in("main", read_all), ok_or_err("ok", Json::array({bytes.size(), sum})));
    EXPECT_EQ(await_in("hud", "window.__CORVANE__.facility('fs', 'read_file_range', {path: '" + wav.string() +
                                  "', offset: 0, length: 4})"),
              ok_or_err("err", "fs.read_file_range not allowed on window `hud`"));

    // The store writes its file in the shell's config folder.
    EXPECT_EQ(await_in("hud", "window.__CORVANE__.facility('store', 'set', {path: 'e2e.json', key: 'k', value: [1]})"),
              ok_or_err("ok", nullptr));
    std::ifstream stored(dir / "config" / "com.corvane.desktop" / "e2e.json");
    std::stringstream text;
    text << stored.rdbuf();
    EXPECT_EQ(Json::parse(text.str()), Json::parse(R"({"k":[1]})"));
}

TEST_F(WindowsE2E, ASecondLaunchEndsAtOnceAndHandsItsFirstLinkToTheRunningInstance) {
    ASSERT_TRUE(await_in("main", "(window.__links = [], window.__CORVANE__.listen('deep-link-received', "
                                 "p => window.__links.push(p)))")
                    .contains("ok"));
    ASSERT_EQ(await_in("main", "window.__CORVANE__.window.hide()"), ok_or_err("ok", nullptr));
    ASSERT_EQ(await_in("main", "window.__CORVANE__.window.isVisible()"),
              ok_or_err("ok", false));

    // The shell reports the later launch's exit code on its standard output.
    // The bound is for a busy machine; the later launch ends before it opens any window.
    const auto out = run_capture({"sh", "-c", "\"$0\" \"$@\"; echo \"exit=$?\"", testing::build_binary("corvane-hud").string(), "--flag",
                                  "CORVANE://upper", "corvane:/one-slash", "corvane://e2e/second?a=%20b",
                                  "corvane://e2e/third"},
                                 env, std::chrono::seconds(90));
    EXPECT_EQ(out, "exit=0\n");

    const Json want = Json::array({"corvane://e2e/second?a=%20b"});
    driver->switch_to(by_label().at("main"));
    EXPECT_EQ(driver->poll("return window.__links;", [&](const Json& v) { return v == want; }), want);
    EXPECT_EQ(await_in("main", "window.__CORVANE__.window.isVisible()"),
              ok_or_err("ok", true));
    // Still one link after the page had time to receive a second.
    EXPECT_EQ(await_in("main", "new Promise(r => setTimeout(() => r(window.__links), 300))"), ok_or_err("ok", want));
}

// Connects to the running instance's socket as a peer of the same user would; -1 when it cannot.
int connect_instance_socket(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(WindowsE2E, PeersStallingOnTheInstanceSocketDoNotHoldALaterLaunchAndAnOverlongOneIsRefused) {
    ASSERT_TRUE(await_in("main", "(window.__links = [], window.__CORVANE__.listen('deep-link-received', "
                                 "p => window.__links.push(p)))")
                    .contains("ok"));
    // Before the launch: one peer writes a byte a second (for two minutes if nobody stops it), and
    // three connect and say nothing.
    const fs::path socket = dir / "com.corvane.desktop.sock";
    const int trickler = connect_instance_socket(socket);
    ASSERT_GE(trickler, 0) << socket;
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (int i = 0; i < 120 && !stop; ++i) {
            if (::send(trickler, "{", 1, MSG_NOSIGNAL) != 1) return;
            for (int t = 0; t < 10 && !stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(connect_instance_socket(socket));

    const auto binary = testing::build_binary("corvane-hud").string();
    const auto out = run_capture({"sh", "-c", "\"$0\" \"$@\"; echo \"exit=$?\"", binary, "corvane://e2e/beside-a-slow-peer"},
                                 env, std::chrono::seconds(90));
    EXPECT_EQ(out, "exit=0\n");
    const Json want = Json::array({"corvane://e2e/beside-a-slow-peer"});
    driver->switch_to(by_label().at("main"));
    // Well inside the two minutes the trickling peer would hold a one-at-a-time reader.
    EXPECT_EQ(driver->poll("return window.__links;", [&](const Json& v) { return v == want; }, std::chrono::seconds(30)),
              want);
    stop = true;
    trickle.join();
    ::close(trickler);
    for (int fd : silent) ::close(fd);

    // Three arguments of 100 KiB: more than the running instance takes. The launching process
    // says so and fails instead of reporting a hand-over.
    const auto refused = run_capture({"sh", "-c", "\"$0\" \"$@\" 2>&1; echo \"exit=$?\"", binary,
                                      "corvane://e2e/long?" + std::string(100 * 1024, 'a'), std::string(100 * 1024, 'b'),
                                      std::string(100 * 1024, 'c')},
                                     env, std::chrono::seconds(90));
    EXPECT_THAT(refused, ::testing::HasSubstr("the launch's arguments take "));
    EXPECT_THAT(refused, ::testing::HasSubstr("more than the 262144 bytes the running instance takes"));
    EXPECT_THAT(refused, ::testing::Not(::testing::EndsWith("exit=0\n")));
    EXPECT_THAT(refused, ::testing::ContainsRegex("exit=[1-9][0-9]*\n$"));
    EXPECT_EQ(await_in("main", "new Promise(r => setTimeout(() => r(window.__links), 300))"), ok_or_err("ok", want));
}

}  // namespace
}  // namespace corvane::e2e
