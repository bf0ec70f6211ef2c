// Figures of the web application in the real program under a display of its own:
//   web.first_paint.main   first contentful paint of "main" from the program's process start, as
//                          a user sees it: the program runs alone (no WebDriver), and writes its
//                          start-up instants to the file CORVANE_STARTUP_MARKS names; the stages
//                          before it are printed as web.start.* (medians)
//   web.pss.four_windows   PSS of the program and its WebKit processes once all four pages have
//                          loaded and settled, same runs (and web.uss.four_windows, their private
//                          pages alone)
//   web.bridge.round_trip  median round trip of one command from the page (read_ipc_token), driven
//                          through WebDriver in a run of its own
//   web.initial_js         bytes of script the page loads before anything lazy, as embedded in
//                          the program
//   web.palette.open_ms    from the Ctrl+K key event (its time stamp in the page) to the first
//                          frame that shows the command palette, in the application shell of a
//                          user signed in at the stand-ins: median of 20 opens and the first one.
//                          Needs a build whose cloud origin is the local stand-in (its port taken
//                          from CORVANE_API_ORIGIN); a build for the product's own host skips it
//
//   web.settings.device_refresh  one refresh of the settings' device and permission states: the
//                          three commands the page sends together (both device lists and the
//                          microphone check) until both lists are in the page, with 40 capture and
//                          40 playback devices on a sound server of the bench's own: median and
//                          slowest of 30 after one warm-up
//
//   web.home.deals_tab     from the key that chooses the Deals tab on Home (its time stamp in the
//                          page) to the first frame that shows "Active deals" with its first
//                          cards, 5,000 deals sent by the stand-in daemon as "deal:data": median
//                          of 5 (goal: at most 150 ms). Needs the local stand-ins, as the palette
//
//   bench_web palette          the palette figure alone
//   bench_web deals            the deals-tab figure alone
//   bench_web device_refresh   the device refresh alone
//   bench_web [RUNS [ARG...]]  RUNS program starts for the first two figures (default 5), the
//                          program given ARGs (to compare layouts, e.g. --web-process-per-view);
//                          each figure is the median, followed by the smallest and largest run

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "build_binary.hpp"
#include "config/embedded_assets.hpp"
#include "process.hpp"
#include "signed_in_stand_ins.hpp"
#include "webdriver.hpp"
#include "xvfb.hpp"

namespace fs = std::filesystem;
using namespace corvane::e2e;
using corvane::testing::Child;
using corvane::testing::program_environment;
using corvane::Json;

namespace {

constexpr const char* kWindows[] = {"main", "hud", "pill", "notification"};

double epoch_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<pid_t> descendants(pid_t root) {
    std::vector<pid_t> out{root};
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(out[i]) + "/task", ec)) {
            std::ifstream children(task.path() / "children");
            for (pid_t c = 0; children >> c;) out.push_back(c);
        }
    }
    return out;
}

// PSS, and the private pages alone (USS), of one process in KiB. PSS shares a library's pages
// among every process that maps them, so it drops while other programs on the machine run WebKit
// too; USS does not move with them.
struct Memory {
    long pss = 0;
    long uss = 0;
};

Memory memory_kib(pid_t pid) {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Pss:", 0) == 0) m.pss = std::stol(line.substr(4));
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            m.uss += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return m;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Scripts named by the page itself, as the program embeds it: the entry module and what it
// preloads.
long initial_script_bytes() {
    const auto assets = corvane::config::embedded_web_app();
    const auto index = assets->get("/index.html");
    if (!index) return 0;
    const std::string& html = index->bytes;
    const std::regex ref(R"re((?:src|href)="(/assets/[^"]+\.js)")re");
    long total = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), ref); it != std::sregex_iterator(); ++it) {
        // An unknown path would be answered with the page itself: only real scripts count.
        const auto path = (*it)[1].str();
        const auto paths = assets->paths();
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) continue;
        if (const auto script = assets->get(path)) total += static_cast<long>(script->bytes.size());
    }
    return total;
}

// "<window> <event>" -> first instant, from the marks file.
using Marks = std::map<std::string, double>;

Marks read_marks(const fs::path& file) {
    Marks out;
    std::istringstream in(read_file(file));
    double at = 0;
    std::string window, event;
    while (in >> at >> window >> event) out.try_emplace(window + " " + event, at);
    return out;
}

bool all_loaded(const Marks& m) {
    if (!m.contains("main first-contentful-paint")) return false;
    return std::all_of(std::begin(kWindows), std::end(kWindows),
                       [&m](const char* w) { return m.contains(std::string(w) + " load-finished"); });
}

struct Run {
    double first_paint = 0;
    std::map<std::string, double> stages;  // from process start
    double pss_mib = 0;
    double uss_mib = 0;
    std::size_t processes = 0;
};

std::optional<Run> start_once(const fs::path& dir, const std::vector<std::string>& args) {
    fs::create_directories(dir / "data-dir");
    std::ofstream(dir / "data-dir" / "ipc-token") << "bench-token\n";
    const fs::path marks = dir / "marks";
    Xvfb xvfb;
    auto env = program_environment(dir.string(), xvfb.display());
    env.push_back("CORVANE_STARTUP_MARKS=" + marks.string());
    const double started = epoch_ms();
    std::vector<std::string> argv{corvane::testing::build_binary("corvane-hud").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Child program(argv, env, (dir / "program.log").string());
    Marks m;
    for (int i = 0; i < 3000 && !all_loaded(m = read_marks(marks)); ++i) ::usleep(20'000);
    if (!all_loaded(m)) {
        std::fprintf(stderr, "bench_web: the pages did not load (see %s)\n", (dir / "program.log").c_str());
        return std::nullopt;
    }
    Run r;
    r.first_paint = m["main first-contentful-paint"] - started;
    for (const auto& [key, at] : m) r.stages[key] = at - started;
    // Memory once everything has settled: pages loaded, no start-up work left.
    ::sleep(3);
    Memory total;
    const auto pids = descendants(program.pid());
    for (pid_t pid : pids) {
        const auto own = memory_kib(pid);
        total.pss += own.pss;
        total.uss += own.uss;
    }
    r.pss_mib = static_cast<double>(total.pss) / 1024.0;
    r.uss_mib = static_cast<double>(total.uss) / 1024.0;
    r.processes = pids.size();
    program.stop();
    return r;
}

// The median of the bridge round trip, measured from the page under WebDriver.
std::optional<double> round_trip(const fs::path& dir) {
    fs::create_directories(dir / "data-dir");
    std::ofstream(dir / "data-dir" / "ipc-token") << "bench-token\n";
    Xvfb xvfb;
    const int port = free_port();
    Child driver_process({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)},
                         program_environment(dir.string(), xvfb.display()), (dir / "webdriver.log").string());
    WebDriver driver(port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", corvane::testing::build_binary("corvane-hud").string()}, {"args", Json::array({"--automation"})}}}}}};
    std::string error;
    if (!driver.start_session(caps, error)) {
        std::fprintf(stderr, "bench_web: no session: %s\n", error.c_str());
        return std::nullopt;
    }
    for (int i = 0; i < 200 && driver.window_handles().size() < 4; ++i) ::usleep(50'000);
    std::string main_handle;
    for (const auto& h : driver.window_handles()) {
        driver.switch_to(h);
        const auto role = driver.poll(
            "const r = document.querySelector('[data-window-root]'); return r ? r.dataset.windowRoot : null;",
            [](const Json& v) { return v.is_string(); }, std::chrono::seconds(60));
        if (role == "main") main_handle = h;
    }
    if (main_handle.empty()) {
        std::fprintf(stderr, "bench_web: no main window\n");
        return std::nullopt;
    }
    driver.switch_to(main_handle);
    const auto trip = driver.execute_async(
        "const done = arguments[arguments.length - 1]; (async () => {"
        " const b = window.__CORVANE__; const t = [];"
        " for (let i = 0; i < 20; i++) await b.invoke('read_ipc_token');"
        // The page's clock is coarse (about 1 ms), so each sample is a batch of 50 calls.
        " for (let i = 0; i < 40; i++) { const s = performance.now();"
        "   for (let j = 0; j < 50; j++) await b.invoke('read_ipc_token'); t.push((performance.now() - s) / 50); }"
        " t.sort((a, b) => a - b); done(t[t.length >> 1]); })().catch(e => done(String(e)));");
    driver.end_session();
    driver_process.stop();
    if (!trip.is_number()) return std::nullopt;
    return trip.get<double>();
}

struct PaletteTimes {
    std::vector<double> opens;  // in order, the first one first
};

// Records, for each Ctrl+K, the key event's time stamp and the first frame after the palette is in
// the page (the frame callback after the one in which it appeared: that frame has been drawn).
constexpr const char* kPaletteProbe = R"JS(
  window.__paletteOpens = [];
  let keyAt = null;
  // The application's own key listener came first and its render may already have run when this
  // one sees the key: measuring starts once both the key and the palette are there.
  const check = () => {
    if (keyAt === null || !document.querySelector("[data-command-palette]")) return;
    const from = keyAt;
    keyAt = null;
    requestAnimationFrame(() => requestAnimationFrame(() => window.__paletteOpens.push(performance.now() - from)));
  };
  window.addEventListener("keydown", (e) => {
    if (e.ctrlKey && e.key.toLowerCase() === "k") {
      keyAt = e.timeStamp;
      check();
    }
  }, true);
  new MutationObserver(check).observe(document.body, { childList: true, subtree: true });
  return true;)JS";

std::optional<PaletteTimes> palette_opens(const fs::path& dir, const std::string& port) {
    fs::create_directories(dir);
    Xvfb xvfb;
    const auto env = program_environment(dir.string(), xvfb.display());
    SignedInStandIns stand_ins(dir, env, port, "bench@example.com");
    if (auto missing = stand_ins.not_ready()) {
        std::fprintf(stderr, "bench_web: %s\n", missing->c_str());
        return std::nullopt;
    }
    const int driver_port = free_port();
    Child driver_process({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(driver_port)}, env,
                         (dir / "webdriver.log").string());
    WebDriver driver(driver_port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", corvane::testing::build_binary("corvane-hud").string()}, {"args", Json::array({"--automation"})}}}}}};
    std::string error;
    if (!driver.start_session(caps, error)) {
        std::fprintf(stderr, "bench_web: no session: %s\n", error.c_str());
        return std::nullopt;
    }
    for (int i = 0; i < 200 && driver.window_handles().size() < 4; ++i) ::usleep(50'000);
    bool found = false;
    for (const auto& h : driver.window_handles()) {
        driver.switch_to(h);
        const auto role = driver.poll(
            "const r = document.querySelector('[data-window-root]'); return r ? r.dataset.windowRoot : null;",
            [](const Json& v) { return v.is_string(); }, std::chrono::seconds(60));
        if (role == "main") {
            found = true;
            break;
        }
    }
    const auto shell = found ? driver.poll("return !!document.querySelector('.app-shell');", [](const Json& v) { return v == true; },
                                           std::chrono::seconds(120))
                             : Json(false);
    if (shell != true) {
        std::fprintf(stderr, "bench_web: the application shell did not show\n%s\n", stand_ins.context().c_str());
        return std::nullopt;
    }
    // Settled: the start-up work of the shell (queries, lazy screens) is behind it.
    ::sleep(2);
    driver.execute(kPaletteProbe);
    PaletteTimes out;
    const std::string control = "\uE009";
    for (int i = 0; i < 20; ++i) {
        const auto pressed = driver.press_keys({control}, "k");
        const auto n = driver.poll("return window.__paletteOpens.length;", [&](const Json& v) { return v == i + 1; },
                                   std::chrono::seconds(30));
        if (n != i + 1) {
            const auto shown = driver.execute("return !!document.querySelector('[data-command-palette]');");
            std::fprintf(stderr, "bench_web: the palette did not open (open %d; keys %s; shown %s)\n", i + 1,
                         pressed.dump().c_str(), shown.dump().c_str());
            return std::nullopt;
        }
        driver.press_keys({}, "\uE00C");  // Escape
        driver.poll("return !document.querySelector('[data-command-palette]');", [](const Json& v) { return v == true; },
                    std::chrono::seconds(30));
        ::usleep(100'000);
    }
    for (const auto& v : driver.execute("return window.__paletteOpens;")) out.opens.push_back(v.get<double>());
    driver.end_session();
    driver_process.stop();
    return out;
}

// A sound server of the bench's own (scripts/pulse-test-server) with `sources` capture and `sinks`
// playback devices: the script's virtual microphone and two sinks, and copies of them.
class BenchSoundServer {
public:
    BenchSoundServer(const fs::path& dir, int sources, int sinks) : dir_(dir) {
        const auto out = corvane::testing::run_capture({CORVANE_PULSE_TEST_SERVER, "start", dir.string()},
                                                       corvane::testing::environment_with({}), std::chrono::seconds(60));
        const auto at = out.find("PULSE_SERVER=");
        if (at == std::string::npos) return;
        server_ = out.substr(at + 13);
        while (!server_.empty() && (server_.back() == '\n' || server_.back() == ' ')) server_.pop_back();
        for (int i = 2; i < sinks; ++i) {
            pactl({"load-module", "module-null-sink", "sink_name=bench_sink_" + std::to_string(i),
                   "sink_properties=device.description=Bench_Speaker_" + std::to_string(i)});
        }
        for (int i = 1; i < sources; ++i) {
            pactl({"load-module", "module-remap-source", "source_name=bench_source_" + std::to_string(i),
                   "master=vmic_sink.monitor", "channels=1",
                   "source_properties=device.description=Bench_Microphone_" + std::to_string(i)});
        }
    }
    ~BenchSoundServer() {
        if (!server_.empty()) {
            (void)corvane::testing::run({CORVANE_PULSE_TEST_SERVER, "stop", dir_.string()},
                                        corvane::testing::environment_with({}), std::chrono::seconds(30));
        }
    }
    BenchSoundServer(const BenchSoundServer&) = delete;
    BenchSoundServer& operator=(const BenchSoundServer&) = delete;

    [[nodiscard]] const std::string& server() const { return server_; }  // "unix:..." or empty

private:
    void pactl(std::vector<std::string> args) const {
        args.insert(args.begin(), "pactl");
        (void)corvane::testing::run(args, corvane::testing::environment_with({{"PULSE_SERVER", server_}}),
                                    std::chrono::seconds(30));
    }

    fs::path dir_;
    std::string server_;
};

// Runs in the main window's page: the refresh as the settings' permissions view sends it (the
// three commands at once), timed until both answers are there; one warm-up, then `runs`.
constexpr const char* kDeviceRefresh = R"JS(
  const done = arguments[arguments.length - 1];
  const runs = arguments[0];
  const b = window.__CORVANE__;
  const refresh = () => Promise.all([
    b.invoke('audio_list_devices').catch(() => []),
    b.invoke('audio_list_output_devices').catch(() => []),
    b.invoke('audio_check_microphone_permission').catch(() => 0),
  ]);
  (async () => {
    const first = await refresh();
    const times = [];
    for (let i = 0; i < runs; i++) {
      const s = performance.now();
      await refresh();
      times.push(performance.now() - s);
    }
    done({ inputs: first[0], outputs: first[1], microphone: first[2], times });
  })().catch(e => done({ error: String(e) }));)JS";

struct DeviceRefresh {
    std::vector<double> times;
    std::size_t inputs = 0;
    std::size_t outputs = 0;
};

std::optional<DeviceRefresh> device_refresh(const fs::path& dir, int runs) {
    constexpr int kDevices = 40;
    fs::create_directories(dir / "data-dir");
    std::ofstream(dir / "data-dir" / "ipc-token") << "bench-token\n";
    BenchSoundServer sound(dir / "sound", kDevices, kDevices);
    if (sound.server().empty()) {
        std::fprintf(stderr, "bench_web: no sound server (%s)\n", CORVANE_PULSE_TEST_SERVER);
        return std::nullopt;
    }
    Xvfb xvfb;
    auto env = program_environment(dir.string(), xvfb.display());
    env.push_back("PULSE_SERVER=" + sound.server());
    const int port = free_port();
    Child driver_process({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env,
                         (dir / "webdriver.log").string());
    WebDriver driver(port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", corvane::testing::build_binary("corvane-hud").string()}, {"args", Json::array({"--automation"})}}}}}};
    std::string error;
    if (!driver.start_session(caps, error)) {
        std::fprintf(stderr, "bench_web: no session: %s\n", error.c_str());
        return std::nullopt;
    }
    for (int i = 0; i < 200 && driver.window_handles().size() < 4; ++i) ::usleep(50'000);
    bool found = false;
    for (const auto& h : driver.window_handles()) {
        driver.switch_to(h);
        const auto role = driver.poll(
            "const r = document.querySelector('[data-window-root]'); return r ? r.dataset.windowRoot : null;",
            [](const Json& v) { return v.is_string(); }, std::chrono::seconds(60));
        if (role == "main") {
            found = true;
            break;
        }
    }
    if (!found) {
        std::fprintf(stderr, "bench_web: no main window\n");
        return std::nullopt;
    }
    // Settled: the page's own start-up work is behind it.
    ::sleep(2);
    const auto got = driver.execute_async(kDeviceRefresh, Json::array({runs}));
    driver.end_session();
    driver_process.stop();
    if (!got.contains("times") || !got["inputs"].is_array() || !got["outputs"].is_array()) {
        std::fprintf(stderr, "bench_web: the refresh failed: %s\n", got.dump().c_str());
        return std::nullopt;
    }
    DeviceRefresh out;
    for (const auto& t : got["times"]) out.times.push_back(t.get<double>());
    out.inputs = got["inputs"].size();
    out.outputs = got["outputs"].size();
    // A refresh that lists less than the server holds measures something else.
    if (out.inputs != kDevices || out.outputs != kDevices || got["microphone"] != 1 || out.times.empty()) {
        std::fprintf(stderr, "bench_web: the refresh listed %zu inputs and %zu outputs, microphone %s\n", out.inputs,
                     out.outputs, got["microphone"].dump().c_str());
        return std::nullopt;
    }
    return out;
}

// Records, for each press of End on Home's tab list (which chooses the last tab, Deals), the key
// event's time stamp and the first frame after the tab shows its heading and cards.
constexpr const char* kDealsTabProbe = R"JS(
  window.__dealsTab = [];
  let keyAt = null;
  const shown = () => {
    const panel = document.querySelector('.home-tabs [role="tabpanel"][data-state="active"]');
    return !!panel && !!panel.querySelector(".home-section-title") && !!panel.querySelector(".home-deal");
  };
  const check = () => {
    if (keyAt === null || !shown()) return;
    const from = keyAt;
    keyAt = null;
    requestAnimationFrame(() => requestAnimationFrame(() => window.__dealsTab.push(performance.now() - from)));
  };
  window.addEventListener("keydown", (e) => {
    if (e.key === "End" && e.target instanceof Element && e.target.getAttribute("role") === "tab") {
      keyAt = e.timeStamp;
      check();
    }
  }, true);
  new MutationObserver(check).observe(document.body, { childList: true, subtree: true });
  return true;)JS";

constexpr int kDeals = 5000;
constexpr int kDealsTabRuns = 5;

std::optional<std::vector<double>> deals_tab_times(const fs::path& dir, const std::string& port) {
    fs::create_directories(dir);
    Xvfb xvfb;
    const auto env = program_environment(dir.string(), xvfb.display());
    SignedInStandIns stand_ins(dir, env, port, "bench@example.com", {}, {{"CORVANE_DEV_DAEMON_DEALS", std::to_string(kDeals)}});
    if (auto missing = stand_ins.not_ready()) {
        std::fprintf(stderr, "bench_web: %s\n", missing->c_str());
        return std::nullopt;
    }
    const int driver_port = free_port();
    Child driver_process({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(driver_port)}, env,
                         (dir / "webdriver.log").string());
    WebDriver driver(driver_port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", corvane::testing::build_binary("corvane-hud").string()}, {"args", Json::array({"--automation"})}}}}}};
    std::string error;
    if (!driver.start_session(caps, error)) {
        std::fprintf(stderr, "bench_web: no session: %s\n", error.c_str());
        return std::nullopt;
    }
    for (int i = 0; i < 200 && driver.window_handles().size() < 4; ++i) ::usleep(50'000);
    bool found = false;
    for (const auto& h : driver.window_handles()) {
        driver.switch_to(h);
        const auto role = driver.poll(
            "const r = document.querySelector('[data-window-root]'); return r ? r.dataset.windowRoot : null;",
            [](const Json& v) { return v.is_string(); }, std::chrono::seconds(60));
        if (role == "main") {
            found = true;
            break;
        }
    }
    // Home with every deal the daemon sent counted.
    const auto ready = found ? driver.poll(
                                   "const f = [...document.querySelectorAll('.home-figure')].find((e) => e.textContent.startsWith('Active deals'));"
                                   " return f ? f.querySelector('dd').textContent : null;",
                                   [](const Json& v) { return v == std::to_string(kDeals); }, std::chrono::seconds(120))
                             : Json(nullptr);
    if (ready != std::to_string(kDeals)) {
        std::fprintf(stderr, "bench_web: home did not count %d deals (%s)\n%s\n", kDeals, ready.dump().c_str(), stand_ins.context().c_str());
        return std::nullopt;
    }
    ::sleep(2);
    driver.execute(kDealsTabProbe);
    for (int i = 0; i < kDealsTabRuns; ++i) {
        // Back on Meetings (focusing a tab chooses it), with the Deals panel gone from the page.
        driver.execute("document.querySelector('.home-tabs [role=\"tab\"]').focus(); return true;");
        driver.poll("return !document.querySelector('.home-deal');", [](const Json& v) { return v == true; }, std::chrono::seconds(30));
        ::usleep(300'000);
        driver.press_keys({}, "\uE010");  // End: the last tab, Deals
        const auto n = driver.poll("return window.__dealsTab.length;", [&](const Json& v) { return v == i + 1; }, std::chrono::seconds(30));
        if (n != i + 1) {
            std::fprintf(stderr, "bench_web: the Deals tab did not show its cards (run %d)\n", i + 1);
            return std::nullopt;
        }
    }
    const auto cards = driver.execute("return document.querySelectorAll('.home-deal').length;");
    std::vector<double> out;
    for (const auto& v : driver.execute("return window.__dealsTab;")) out.push_back(v.get<double>());
    driver.end_session();
    driver_process.stop();
    std::fprintf(stderr, "bench_web: %s cards in the page for %d deals\n", cards.dump().c_str(), kDeals);
    return out;
}

struct Spread {
    double median, low, high;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void print_device_refresh(const DeviceRefresh& r) {
    const auto s = spread(r.times);
    std::printf("web.settings.device_refresh %.2f ms (median of %zu; slowest %.2f; fastest %.2f; %zu inputs, %zu outputs)\n",
                s.median, r.times.size(), s.high, s.low, r.inputs, r.outputs);
}

}  // namespace

void print_deals_tab(const std::vector<double>& times) {
    const auto d = spread(times);
    std::printf("web.home.deals_tab %.1f ms (median of %zu; %.1f..%.1f; goal <= 150)\n", d.median, times.size(), d.low, d.high);
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "deals") {
        char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
        const fs::path dir = ::mkdtemp(tmpl);
        const auto port = origin_port(CORVANE_API_ORIGIN);
        const auto times = port ? deals_tab_times(dir / "deals", *port) : std::nullopt;
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (!times) return 1;
        print_deals_tab(*times);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "device_refresh") {
        char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
        const fs::path dir = ::mkdtemp(tmpl);
        const auto refresh = device_refresh(dir / "device-refresh", 30);
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (!refresh) return 1;
        print_device_refresh(*refresh);
        return 0;
    }
    // "bench_web palette" takes the palette figure alone.
    if (argc > 1 && std::string(argv[1]) == "palette") {
        char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
        const fs::path dir = ::mkdtemp(tmpl);
        const auto port = origin_port(CORVANE_API_ORIGIN);
        const auto palette = port ? palette_opens(dir / "palette", *port) : std::nullopt;
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (!palette) return 1;
        const auto p = spread(palette->opens);
        std::printf("web.palette.open_ms %.1f ms (median of %zu; first %.1f; %.1f..%.1f)\n", p.median, palette->opens.size(),
                    palette->opens.front(), p.low, p.high);
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);

    std::vector<Run> done;
    for (int i = 0; i < runs; ++i) {
        if (auto r = start_once(dir / ("start-" + std::to_string(i)), args)) done.push_back(std::move(*r));
    }
    const auto trip = round_trip(dir / "round-trip");
    const auto palette_port = origin_port(CORVANE_API_ORIGIN);
    const bool local_cloud = std::string(CORVANE_API_ORIGIN).starts_with("http://127.0.0.1:") && palette_port;
    const auto palette = local_cloud ? palette_opens(dir / "palette", *palette_port) : std::nullopt;
    const auto deals = local_cloud ? deals_tab_times(dir / "deals", *palette_port) : std::nullopt;
    const auto refresh = device_refresh(dir / "device-refresh", 30);
    std::error_code ec;
    fs::remove_all(dir, ec);

    if (!done.empty()) {
        std::vector<double> paints, pss, uss;
        std::map<std::string, std::vector<double>> stages;
        for (const auto& r : done) {
            paints.push_back(r.first_paint);
            pss.push_back(r.pss_mib);
            uss.push_back(r.uss_mib);
            for (const auto& [k, v] : r.stages) stages[k].push_back(v);
        }
        const auto p = spread(paints);
        const auto m = spread(pss);
        const auto u = spread(uss);
        const auto n = done.size();
        std::printf("web.first_paint.main %.0f ms (median of %zu; %.0f..%.0f)\n", p.median, n, p.low, p.high);
        // Where the time before the paint goes, in the order the program passes through.
        std::vector<std::pair<double, std::string>> order;
        for (const auto& [k, v] : stages) {
            if (v.size() == n) order.emplace_back(spread(v).median, k);
        }
        std::sort(order.begin(), order.end());
        for (const auto& [at, key] : order) {
            std::string name = key;
            std::replace(name.begin(), name.end(), ' ', '.');
            if (name.rfind("-.", 0) == 0) name = name.substr(2);
            std::printf("web.start.%s %.0f ms\n", name.c_str(), at);
        }
        std::printf("web.pss.four_windows %.1f MiB (median of %zu; %.1f..%.1f; %zu processes)\n", m.median, n, m.low,
                    m.high, done.back().processes);
        std::printf("web.uss.four_windows %.1f MiB (median of %zu; %.1f..%.1f)\n", u.median, n, u.low, u.high);
    }
    if (trip) std::printf("web.bridge.round_trip %.3f ms\n", *trip);
    std::printf("web.initial_js %.1f KiB\n", static_cast<double>(initial_script_bytes()) / 1024.0);
    if (palette) {
        const auto p = spread(palette->opens);
        std::printf("web.palette.open_ms %.1f ms (median of %zu; first %.1f; %.1f..%.1f)\n", p.median, palette->opens.size(),
                    palette->opens.front(), p.low, p.high);
    } else if (!local_cloud) {
        std::printf("web.palette.open_ms skipped: this build's cloud origin %s is no local stand-in\n", CORVANE_API_ORIGIN);
    }
    if (deals) print_deals_tab(*deals);
    else if (!local_cloud) std::printf("web.home.deals_tab skipped: this build's cloud origin is no local stand-in\n");
    if (refresh) print_device_refresh(*refresh);
    return static_cast<int>(done.size()) == runs && trip && ((palette && deals) || !local_cloud) && refresh ? 0 : 1;
}
