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
//   web.meetings.transcript_open  from the press on "Transcript" of a stand-in meeting of 3,000
//                          utterances and 8 speakers to the first frame that shows its first line,
//                          one program start each, median of 5; same build needs as the palette
//   web.users.scroll_frame_p95  95th percentile of the frame intervals while "/users" is scrolled
//                          from top to bottom (150 px a frame, the next pages loading as it goes)
//                          over the stand-in's 2,000 contacts in 200 accounts, counting only the
//                          frames in which the list moved; with the frame interval of the page
//                          standing still before it (what the display gives at all) and the most
//                          contact rows that were in the page at once. Same stand-in condition as
//                          the palette figure
//   web.members.first_rows from pressing "Members" in the settings to the frame after its first row
//                          is in the page, with the 5,000 members of the active organization
//                          already fetched by the bootstrap: median of 5 program starts
//
//   web.long_lists.{tasks,deals,booking_types}_open  from the route change to the first frame
//                          that shows the first rows of Tasks (10,000 overdue tasks from the cloud
//                          stand-in), the Deals board (10,000 deals from the stand-in daemon) and
//                          the booking types (10,000), median of 5 after a first open; with the
//                          most rows in the page. Needs the local stand-ins, as the palette
//
//   web.home.deals_tab     from the key that chooses the Deals tab on Home (its time stamp in the
//                          page) to the first frame that shows "Active deals" with its first
//                          cards, 5,000 deals sent by the stand-in daemon as "deal:data": median
//                          of 5 (goal: at most 150 ms). Needs the local stand-ins, as the palette
//
//   web.settings.device_refresh  one refresh of the settings' device and permission states: the
//                          three commands the page sends together (both device lists and the
//                          microphone check) until both lists are in the page, with 40 capture and
//                          40 playback devices on a sound server of the bench's own: median and
//                          slowest of 30 after one warm-up
//
//   bench_web palette          the palette figure alone
//   bench_web transcript       the transcript figure alone
//   bench_web stand-ins        the figures that need the stand-ins (the "bench" preset's run)
//   bench_web members [RUNS]   the members figure alone
//   bench_web deals            the deals-tab figure alone
//   bench_web device_refresh   the device refresh alone
//   bench_web users            the users scroll figure alone
//   bench_web long_lists       the long-list figures alone
//   bench_web [RUNS [ARG...]]  RUNS program starts for the first two figures (default 5), the
//                          program given ARGs (to compare layouts, e.g. --web-process-per-view);
//                          each figure is the median, followed by the smallest and largest run

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "build_binary.hpp"
#include "config/embedded_assets.hpp"
#include "driven_program.hpp"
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

// The real program driven by WebKitWebDriver under a display of its own, signed in at both
// stand-ins, its main window's application shell up and the driver on it.
struct SignedInShell {
    std::unique_ptr<Xvfb> xvfb;
    std::vector<std::string> env;
    std::unique_ptr<SignedInStandIns> stand_ins;
    std::unique_ptr<Child> driver_process;
    std::unique_ptr<WebDriver> driver;

    ~SignedInShell() {
        if (driver) driver->end_session();
        if (driver_process) driver_process->stop();
    }
};

// `daemon_env` is added to the stand-in daemon's environment (its seeded deals, say).
std::unique_ptr<SignedInShell> open_signed_in_shell(const fs::path& dir, const std::string& port,
                                                    const std::map<std::string, std::string>& daemon_env = {},
                                                    const Json& account_seed = nullptr) {
    fs::create_directories(dir);
    auto s = std::make_unique<SignedInShell>();
    s->xvfb = std::make_unique<Xvfb>();
    s->env = program_environment(dir.string(), s->xvfb->display());
    s->stand_ins = std::make_unique<SignedInStandIns>(dir, s->env, port, "bench@example.com", std::vector<std::string>{}, daemon_env);
    if (auto missing = s->stand_ins->not_ready()) {
        std::fprintf(stderr, "bench_web: %s\n", missing->c_str());
        return nullptr;
    }
    if (!account_seed.is_null()) {
        const auto seeded = corvane::testing::run_capture(
            {"curl", "-sS", "--noproxy", "*", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", "-H", "Content-Type: application/json",
             "--data", account_seed.dump(), "http://127.0.0.1:" + port + "/__dev/users?user=bench@example.com"},
            s->env);
        if (seeded != "200") {
            std::fprintf(stderr, "bench_web: the stand-in took no account seed (%s)\n", seeded.c_str());
            return nullptr;
        }
    }
    const int driver_port = free_port();
    s->driver_process = std::make_unique<Child>(
        std::vector<std::string>{"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(driver_port)}, s->env,
        (dir / "webdriver.log").string());
    s->driver = std::make_unique<WebDriver>(driver_port);
    auto& driver = *s->driver;
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", corvane::testing::build_binary("corvane-hud").string()}, {"args", Json::array({"--automation"})}}}}}};
    std::string error;
    if (!driver.start_session(caps, error)) {
        std::fprintf(stderr, "bench_web: no session: %s\n", error.c_str());
        s->driver.reset();
        return nullptr;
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
        std::fprintf(stderr, "bench_web: the application shell did not show\n%s\n", s->stand_ins->context().c_str());
        return nullptr;
    }
    return s;
}

std::optional<PaletteTimes> palette_opens(const fs::path& dir, const std::string& port) {
    auto session = open_signed_in_shell(dir, port);
    if (!session) return std::nullopt;
    auto& driver = *session->driver;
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
    return out;
}

// Scrolls the users list by a fixed step each frame until its end, the next pages loading on
// the way; records the interval of every frame in which the list moved and the most contact rows
// in the page at once. Done when the list has stood at its end for 3 s without growing.
constexpr const char* kUsersScroll = R"JS(
  const list = document.querySelector('[data-screen="nav.users"] .kit-virtual-list');
  if (!list) return false;
  const out = { intervals: [], idle: [], maxRows: 0, done: false, rows: 0 };
  window.__usersScroll = out;
  let last = null, lastTop = -1, endSince = null, lastHeight = 0;
  // First two seconds standing still: the frame interval this display gives an unchanging page.
  let idleSince = null;
  const idle = (now) => {
    if (idleSince === null) idleSince = now;
    else out.idle.push(now - last);
    last = now;
    if (now - idleSince < 2000) return requestAnimationFrame(idle);
    last = null;
    requestAnimationFrame(frame);
  };
  const frame = (now) => {
    out.maxRows = Math.max(out.maxRows, list.querySelectorAll('[data-user-id]').length);
    if (last !== null && list.scrollTop !== lastTop) out.intervals.push(now - last);
    last = now;
    lastTop = list.scrollTop;
    const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
    if (!atEnd || list.scrollHeight !== lastHeight) endSince = null;
    else if (endSince === null) endSince = now;
    lastHeight = list.scrollHeight;
    if (endSince !== null && now - endSince > 3000) {
      out.rows = Math.round(list.scrollHeight / 64);
      out.done = true;
      return;
    }
    list.scrollTop += 150;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(idle);
  return true;)JS";

struct UsersScroll {
    std::vector<double> intervals;
    std::vector<double> idle;
    int max_rows = 0;
    int rows = 0;
};

std::optional<UsersScroll> users_scroll(const fs::path& dir, const std::string& port) {
    auto session = open_signed_in_shell(dir, port);
    if (!session) return std::nullopt;
    auto& driver = *session->driver;
    const auto is_true = [](const Json& v) { return v == true; };
    if (driver.poll("const b = document.querySelector('.sidebar [data-panel=\"users\"]'); if (b) b.click(); return !!b;", is_true) != true ||
        driver.poll("return !!document.querySelector('[data-screen=\"nav.users\"] [data-user-id]');", is_true, std::chrono::seconds(120)) !=
            true) {
        std::fprintf(stderr, "bench_web: the users list did not show\n%s\n", session->stand_ins->context().c_str());
        return std::nullopt;
    }
    // Settled, as for the palette.
    ::sleep(2);
    if (driver.execute(kUsersScroll) != true) return std::nullopt;
    const auto done = driver.poll("return window.__usersScroll.done;", is_true, std::chrono::seconds(600));
    if (done != true) {
        std::fprintf(stderr, "bench_web: the users list did not reach its end\n");
        return std::nullopt;
    }
    const auto r = driver.execute("return window.__usersScroll;");
    UsersScroll out;
    for (const auto& v : r["intervals"]) out.intervals.push_back(v.get<double>());
    for (const auto& v : r["idle"]) out.idle.push_back(v.get<double>());
    out.max_rows = r.value("maxRows", 0);
    out.rows = r.value("rows", 0);
    if (out.intervals.empty() || out.idle.empty()) return std::nullopt;
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void print_users(const UsersScroll& u) {
    std::printf("web.users.scroll_frame_p95 %.1f ms (of %zu moving frames; median %.1f; standing still median %.1f, p95 %.1f;"
                " at most %d contact rows in the page; %d rows)\n",
                percentile(u.intervals, 0.95), u.intervals.size(), percentile(u.intervals, 0.5), percentile(u.idle, 0.5),
                percentile(u.idle, 0.95), u.max_rows, u.rows);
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
    // The bench's own sound server, in place of any the environment names.
    corvane::testing::set_variable(env, "PULSE_SERVER", sound.server());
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

// Records the press on the transcript tab (its event's time stamp) and the first frame after the
// transcript's first line is in the page.
constexpr const char* kTranscriptProbe = R"JS(
  window.__transcriptOpen = null;
  let pressAt = null;
  const check = () => {
    if (pressAt === null || !document.querySelector("[data-transcript-lines] [role=listitem]")) return;
    const from = pressAt;
    pressAt = null;
    requestAnimationFrame(() => requestAnimationFrame(() => { window.__transcriptOpen = performance.now() - from; }));
  };
  window.addEventListener("pointerdown", (e) => {
    if (e.target instanceof Element && e.target.closest("[role=tab][id$='-trigger-transcript']")) {
      pressAt = e.timeStamp;
      check();
    }
  }, true);
  new MutationObserver(check).observe(document.body, { childList: true, subtree: true });
  return true;)JS";

constexpr int kLongUtterances = 3000;
constexpr int kLongSpeakers = 8;

// One program start: the long meeting's page open on its first tab, then the press on "Transcript".
std::optional<double> transcript_open_once(const fs::path& dir, const std::string& port) {
    fs::create_directories(dir);
    Xvfb xvfb;
    const auto env = program_environment(dir.string(), xvfb.display());
    const std::string user = "bench@example.com";
    SignedInStandIns stand_ins(dir, env, port, user);
    if (auto missing = stand_ins.not_ready()) {
        std::fprintf(stderr, "bench_web: %s\n", missing->c_str());
        return std::nullopt;
    }
    const Json seed{{"longMeeting", {{"utterances", kLongUtterances}, {"speakers", kLongSpeakers}}}};
    const auto seeded = corvane::testing::run_capture(
        {"curl", "-sS", "--noproxy", "*", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", "-H", "Content-Type: application/json",
         "--data", seed.dump(), "http://127.0.0.1:" + port + "/__dev/users?user=" + user},
        env);
    if (seeded != "200") {
        std::fprintf(stderr, "bench_web: the stand-in took no long meeting (%s)\n", seeded.c_str());
        return std::nullopt;
    }
    DrivenProgram program(env, (dir / "webdriver.log").string(), {"--automation"});
    if (!program.ok()) return std::nullopt;
    auto& driver = program.driver();
    driver.switch_to(program.by_label().at("main"));
    const auto shell = driver.poll("return !!document.querySelector('.app-shell [data-workspace]');", [](const Json& v) { return v == true; },
                                   std::chrono::seconds(120));
    if (shell != true) {
        std::fprintf(stderr, "bench_web: the application shell did not show\n%s\n", stand_ins.context().c_str());
        return std::nullopt;
    }
    // The meeting's page through the router, as a link to it does; loaded once its tabs show.
    driver.execute("history.pushState(null, '', '/meetings/m-long'); dispatchEvent(new PopStateEvent('popstate')); return true;");
    const auto tabs = driver.poll("return !!document.querySelector(\"[role=tab][id$='-trigger-transcript']\") && "
                                  "[...document.querySelectorAll('h1')].some(h => h.textContent === 'Quarterly planning marathon');",
                                  [](const Json& v) { return v == true; }, std::chrono::seconds(60));
    if (tabs != true) {
        std::fprintf(stderr, "bench_web: the long meeting did not open\n");
        return std::nullopt;
    }
    // Settled: the start-up work of the shell and the meeting's load are behind it.
    ::sleep(2);
    driver.execute(kTranscriptProbe);
    const auto clicked = driver.click("[role=tab][id$='-trigger-transcript']");
    if (!clicked.is_null()) {
        std::fprintf(stderr, "bench_web: no press on the tab: %s\n", clicked.dump().c_str());
        return std::nullopt;
    }
    const auto ms = driver.poll("return window.__transcriptOpen;", [](const Json& v) { return v.is_number(); }, std::chrono::seconds(60));
    if (!ms.is_number()) {
        std::fprintf(stderr, "bench_web: the transcript's first line never showed\n");
        return std::nullopt;
    }
    const auto lines = driver.execute("return document.querySelector('[data-transcript-lines] [role=listitem]').textContent;");
    if (!lines.is_string() || lines.get<std::string>().find("1. pipeline") == std::string::npos) {
        std::fprintf(stderr, "bench_web: the first line shown is not the transcript's first: %s\n", lines.dump().c_str());
        return std::nullopt;
    }
    return ms.get<double>();
}

std::vector<double> transcript_opens(const fs::path& dir, const std::string& port, int runs = 5) {
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        if (auto ms = transcript_open_once(dir / ("transcript-" + std::to_string(i)), port)) out.push_back(*ms);
    }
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

void print_palette(const PaletteTimes& palette) {
    const auto p = spread(palette.opens);
    std::printf("web.palette.open_ms %.1f ms (median of %zu; first %.1f; %.1f..%.1f)\n", p.median, palette.opens.size(),
                palette.opens.front(), p.low, p.high);
}

void print_device_refresh(const DeviceRefresh& r) {
    const auto s = spread(r.times);
    std::printf("web.settings.device_refresh %.2f ms (median of %zu; slowest %.2f; fastest %.2f; %zu inputs, %zu outputs)\n",
                s.median, r.times.size(), s.high, s.low, r.inputs, r.outputs);
}

}  // namespace

// The account of the members figure: an organization of 5,000 members (the stand-in seeds them for
// one named "large"), active in the profile.
constexpr const char* kSeedLarge = R"JS(
  const done = arguments[arguments.length - 1];
  const seed = { user: arguments[1], organizations: [{ name: "large", title: "Large", projects: ["main"] }],
                 me: { config: { lastOrg: { name: "large", title: "Large" } } } };
  // As plain text: a simple request needs no preflight, and the stand-in reads the body as JSON anyway.
  fetch(arguments[0] + "/__dev/users", { method: "POST", headers: { "Content-Type": "text/plain" }, body: JSON.stringify(seed) })
    .then((r) => done(r.status), (e) => done(String(e)));)JS";

// From the press on "Members" to the frame after its first row is in the page.
constexpr const char* kPressMembers = R"JS(
  const done = arguments[arguments.length - 1];
  const entry = document.querySelector('[data-tab="organization:members"]');
  if (!entry) return done(-1);
  const from = performance.now();
  entry.click();
  const check = () => document.querySelector(".workspace-member-list [role=listitem]")
    ? requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - from)))
    : requestAnimationFrame(check);
  requestAnimationFrame(check);)JS";

// One program start: the members are fetched by the bootstrap before the press.
struct MembersTimes {
    double first;  // the tab's code not loaded yet
    double again;  // after another tab, its code in the page
};

std::optional<MembersTimes> members_first_rows(const fs::path& dir, const std::string& port) {
    // Each start has stand-ins of its own: the shell's user is the one to seed.
    const std::string user = "bench@example.com";
    auto session = open_signed_in_shell(dir, port);
    if (!session) return std::nullopt;
    WebDriver& driver = *session->driver;
    const auto seeded = driver.execute_async(kSeedLarge, Json::array({CORVANE_API_ORIGIN, user}));
    if (seeded != 200) {
        std::fprintf(stderr, "bench_web: seeding the account answered %s\n", seeded.dump().c_str());
        return std::nullopt;
    }
    driver.execute("location.reload(); return true;");
    ::usleep(500'000);
    if (driver.poll("return !!document.querySelector('.app-shell');", [](const Json& v) { return v == true; },
                    std::chrono::seconds(120)) != true) {
        std::fprintf(stderr, "bench_web: the application shell did not show again\n");
        return std::nullopt;
    }
    const auto fetched = driver.poll(
        "return performance.getEntriesByType('resource').some((e) => e.name.includes('/v1/large/members') && e.responseEnd > 0);",
        [](const Json& v) { return v == true; }, std::chrono::seconds(60));
    if (fetched != true) {
        std::fprintf(stderr, "bench_web: the bootstrap did not fetch the members\n");
        return std::nullopt;
    }
    driver.execute("[...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Settings')?.click(); return true;");
    if (driver.poll("return !!document.querySelector('[data-tab=\"organization:members\"]');", [](const Json& v) { return v == true; },
                    std::chrono::seconds(30)) != true) {
        std::fprintf(stderr, "bench_web: the settings view did not open\n");
        return std::nullopt;
    }
    // Settled, as a user who opened the settings a moment ago.
    ::sleep(1);
    const auto ms = driver.execute_async(kPressMembers);
    if (!ms.is_number() || ms.get<double>() < 0) {
        std::fprintf(stderr, "bench_web: no first rows: %s\n", ms.dump().c_str());
        return std::nullopt;
    }
    driver.execute("document.querySelector('[data-tab=\"organization:general\"]').click(); return true;");
    driver.poll("return !document.querySelector('.workspace-member-list');", [](const Json& v) { return v == true; }, std::chrono::seconds(30));
    ::sleep(1);
    const auto again = driver.execute_async(kPressMembers);
    if (!again.is_number() || again.get<double>() < 0) return std::nullopt;
    return MembersTimes{ms.get<double>(), again.get<double>()};
}

// The members figure over `n` program starts; 0 when every start gave one.
int members_figure(const std::string& port, int n) {
    char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    std::vector<double> times, again;
    for (int i = 0; i < n; ++i) {
        if (auto t = members_first_rows(dir / ("members-" + std::to_string(i)), port)) {
            times.push_back(t->first);
            again.push_back(t->again);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (times.empty()) return 1;
    const auto m = spread(times);
    const auto a = spread(again);
    std::printf("web.members.first_rows %.1f ms (median of %zu; %.1f..%.1f)\n", m.median, times.size(), m.low, m.high);
    std::printf("web.members.first_rows_again %.1f ms (the tab's code loaded; median of %zu; %.1f..%.1f)\n", a.median, again.size(),
                a.low, a.high);
    return static_cast<int>(times.size()) == n ? 0 : 1;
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
    auto session = open_signed_in_shell(dir, port, {{"CORVANE_DEV_DAEMON_DEALS", std::to_string(kDeals)}});
    if (!session) return std::nullopt;
    WebDriver& driver = *session->driver;
    // Home with every deal the daemon sent counted.
    const auto ready = driver.poll(
        "const f = [...document.querySelectorAll('.home-figure')].find((e) => e.textContent.startsWith('Active deals'));"
        " return f ? f.querySelector('dd').textContent : null;",
        [](const Json& v) { return v == std::to_string(kDeals); }, std::chrono::seconds(120));
    if (ready != std::to_string(kDeals)) {
        std::fprintf(stderr, "bench_web: home did not count %d deals (%s)\n%s\n", kDeals, ready.dump().c_str(), session->stand_ins->context().c_str());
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
    std::fprintf(stderr, "bench_web: %s cards in the page for %d deals\n", cards.dump().c_str(), kDeals);
    return out;
}

// Long lists: from the route change to the first frame that shows the list's first rows, with
// 10,000 tasks (the cloud stand-in answering every one), 10,000 deals on the board (sent by the
// stand-in daemon) and 10,000 booking types; and the most rows of that list in the page at once.
constexpr int kLongList = 10000;
constexpr int kLongListRuns = 5;

constexpr const char* kListOpenProbe = R"JS(
  const [path, rows] = arguments;
  window.__listOpen = null;
  const from = performance.now();
  const watch = new MutationObserver(() => check());
  const check = () => {
    if (document.querySelectorAll(rows).length === 0) return;
    watch.disconnect();
    const count = document.querySelectorAll(rows).length;
    requestAnimationFrame(() => requestAnimationFrame(() => { window.__listOpen = { ms: performance.now() - from, rows: count }; }));
  };
  watch.observe(document.body, { childList: true, subtree: true });
  history.pushState(null, '', path);
  dispatchEvent(new PopStateEvent('popstate'));
  check();
  return true;)JS";

struct ListOpen {
    std::string name;
    std::vector<double> ms;
    int rows = 0;
};

std::optional<std::vector<ListOpen>> long_list_opens(const fs::path& dir, const std::string& port) {
    auto session = open_signed_in_shell(dir, port, {{"CORVANE_DEV_DAEMON_DEALS", std::to_string(kLongList)}}, Json{{"longLists", kLongList}});
    if (!session) return std::nullopt;
    WebDriver& driver = *session->driver;
    struct Screen {
        const char* name;
        const char* path;
        const char* rows;
    };
    const Screen screens[] = {{"tasks", "/tasks", "[data-task-id]"}, {"deals", "/deals", "[data-deal-id]"}, {"booking_types", "/scheduling", "[data-booking-type]"}};
    std::vector<ListOpen> out;
    for (const auto& sc : screens) {
        ListOpen l{sc.name, {}, 0};
        for (int i = 0; i <= kLongListRuns; ++i) {
            // Away on the accounts list (20 rows a page; Home would read the 10,000 tasks and deals
            // too), the list's screen gone from the page and the window settled, before each open.
            driver.execute("history.pushState(null, '', '/accounts'); dispatchEvent(new PopStateEvent('popstate')); return true;");
            driver.poll(std::string("return !document.querySelector('") + sc.rows + "') && !!document.querySelector('[data-screen=\"nav.accounts\"]');",
                        [](const Json& v) { return v == true; }, std::chrono::seconds(30));
            ::sleep(1);
            driver.execute(kListOpenProbe, Json::array({sc.path, sc.rows}));
            const auto r = driver.poll("const o = window.__listOpen; return o && o !== -1 ? o : null;", [](const Json& v) { return v.is_object(); },
                                       std::chrono::seconds(120));
            if (!r.is_object()) {
                std::fprintf(stderr, "bench_web: %s did not show its rows\n%s\n", sc.name, session->stand_ins->context().c_str());
                return std::nullopt;
            }
            // The first open loads the screen's code and its data; the figure is the later ones.
            if (i > 0) l.ms.push_back(r["ms"].get<double>());
            ::usleep(500'000);
            l.rows = std::max(l.rows, static_cast<int>(driver.execute(std::string("return document.querySelectorAll('") + sc.rows + "').length;").get<double>()));
        }
        out.push_back(std::move(l));
    }
    return out;
}

void print_long_lists(const std::vector<ListOpen>& lists) {
    for (const auto& l : lists) {
        const auto d = spread(l.ms);
        std::printf("web.long_lists.%s_open %.1f ms (10,000 of them; median of %zu; %.1f..%.1f; %d rows in the page)\n", l.name.c_str(), d.median,
                    l.ms.size(), d.low, d.high, l.rows);
    }
}

void print_deals_tab(const std::vector<double>& times) {
    const auto d = spread(times);
    std::printf("web.home.deals_tab %.1f ms (median of %zu; %.1f..%.1f; goal <= 150)\n", d.median, times.size(), d.low, d.high);
}

void print_transcript(const std::vector<double>& opens) {
    const auto t = spread(opens);
    std::printf("web.meetings.transcript_open %.0f ms (median of %zu; %.0f..%.0f)\n", t.median, opens.size(), t.low, t.high);
}

// The figures that need a signed-in user at the stand-ins on this build's cloud origin.
int stand_in_figures(bool palette_too, bool transcript_too, bool users_too, bool members_too, bool deals_too) {
    const auto port = origin_port(CORVANE_API_ORIGIN);
    if (!port || !std::string(CORVANE_API_ORIGIN).starts_with("http://127.0.0.1:")) {
        std::fprintf(stderr, "bench_web: this build's cloud origin %s is no local stand-in\n", CORVANE_API_ORIGIN);
        return 1;
    }
    char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    int status = 0;
    if (palette_too) {
        const auto palette = palette_opens(dir / "palette", *port);
        if (palette) {
            const auto p = spread(palette->opens);
            std::printf("web.palette.open_ms %.1f ms (median of %zu; first %.1f; %.1f..%.1f)\n", p.median, palette->opens.size(),
                        palette->opens.front(), p.low, p.high);
        } else {
            status = 1;
        }
    }
    if (transcript_too) {
        const auto opens = transcript_opens(dir, *port);
        if (opens.size() == 5) print_transcript(opens);
        else status = 1;
    }
    if (users_too) {
        const auto users = users_scroll(dir / "users", *port);
        if (users) print_users(*users);
        else status = 1;
    }
    if (members_too && members_figure(*port, 5) != 0) status = 1;
    if (deals_too) {
        const auto times = deals_tab_times(dir / "deals", *port);
        if (times) print_deals_tab(*times);
        else status = 1;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}

int main(int argc, char** argv) {
    // "bench_web members [RUNS]" takes the members figure alone.
    if (argc > 1 && std::string(argv[1]) == "members") {
        const auto port = origin_port(CORVANE_API_ORIGIN);
        if (!std::string(CORVANE_API_ORIGIN).starts_with("http://127.0.0.1:") || !port) {
            std::printf("web.members.first_rows skipped: this build's cloud origin %s is no local stand-in (the bench preset measures it)\n", CORVANE_API_ORIGIN);
            return 0;
        }
        return members_figure(*port, argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    }
    if (argc > 1 && std::string(argv[1]) == "transcript") return stand_in_figures(false, true, false, false, false);
    if (argc > 1 && std::string(argv[1]) == "stand-ins") return stand_in_figures(true, true, true, true, true);
    if (argc > 1 && std::string(argv[1]) == "deals") return stand_in_figures(false, false, false, false, true);
    if (argc > 1 && std::string(argv[1]) == "long_lists") {
        const auto port = origin_port(CORVANE_API_ORIGIN);
        if (!port || !std::string(CORVANE_API_ORIGIN).starts_with("http://127.0.0.1:")) {
            std::printf("web.long_lists skipped: this build's cloud origin %s is no local stand-in (the bench preset measures it)\n", CORVANE_API_ORIGIN);
            return 0;
        }
        char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
        const fs::path dir = ::mkdtemp(tmpl);
        const auto lists = long_list_opens(dir / "long-lists", *port);
        if (lists) print_long_lists(*lists);
        std::error_code ec;
        fs::remove_all(dir, ec);
        return lists ? 0 : 1;
    }
    // One figure on its own ("bench_web device_refresh", "users", "palette"), in a folder of its
    // own that goes afterwards.
    const std::string alone = argc > 1 ? argv[1] : "";
    if (alone == "device_refresh" || alone == "users" || alone == "palette") {
        char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
        const fs::path dir = ::mkdtemp(tmpl);
        const auto port = origin_port(CORVANE_API_ORIGIN);
        bool ok = false;
        if (alone == "device_refresh") {
            const auto refresh = device_refresh(dir / "device-refresh", 30);
            if ((ok = refresh.has_value())) print_device_refresh(*refresh);
        } else if (alone == "users") {
            const auto users = port ? users_scroll(dir / "users", *port) : std::nullopt;
            if ((ok = users.has_value())) print_users(*users);
        } else {
            const auto palette = port ? palette_opens(dir / "palette", *port) : std::nullopt;
            if ((ok = palette.has_value())) print_palette(*palette);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
        return ok ? 0 : 1;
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
    const auto transcript = local_cloud ? transcript_opens(dir, *palette_port) : std::vector<double>{};
    const auto users = local_cloud ? users_scroll(dir / "users", *palette_port) : std::nullopt;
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
        print_palette(*palette);
    } else if (!local_cloud) {
        std::printf("web.palette.open_ms skipped: this build's cloud origin %s is no local stand-in (the bench preset's run measures it)\n",
                    CORVANE_API_ORIGIN);
    }
    if (transcript.size() == 5) {
        print_transcript(transcript);
    } else if (!local_cloud) {
        std::printf("web.meetings.transcript_open skipped: this build's cloud origin %s is no local stand-in (the bench preset's run measures it)\n",
                    CORVANE_API_ORIGIN);
    }
    if (users) print_users(*users);
    else if (!local_cloud) std::printf("web.users.scroll_frame_p95 skipped: this build's cloud origin %s is no local stand-in (the bench preset's run measures it)\n", CORVANE_API_ORIGIN);
    if (refresh) print_device_refresh(*refresh);
    return static_cast<int>(done.size()) == runs && trip && (palette || !local_cloud) && (transcript.size() == 5 || !local_cloud) &&
                   (users || !local_cloud) && refresh
               ? 0
               : 1;
}
