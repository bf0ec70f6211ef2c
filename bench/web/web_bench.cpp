// Figures of the web application in the real program under a display of its own:
//   web.first_paint.main   first contentful paint of "main", from the program's process start (and
//                          from the page's navigation start, the part the page itself controls)
//   web.pss.four_windows   PSS of the program and its web processes once all four pages have loaded
//   web.bridge.round_trip  median round trip of one command from the page (read_ipc_token)
//   web.initial_js         bytes of script the page loads before anything lazy

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "build_binary.hpp"
#include "process.hpp"
#include "webdriver.hpp"
#include "xvfb.hpp"

namespace fs = std::filesystem;
using namespace corvane::e2e;
using corvane::testing::Child;
using corvane::testing::program_environment;
using corvane::Json;

namespace {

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

long pss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
    }
    return 0;
}

std::string name_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// When a process started, in ms since the epoch (to the kernel's clock tick).
double started_at_ms(pid_t pid) {
    std::ifstream stat_in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat_in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double ticks = std::stod(field);
    std::ifstream boot_in("/proc/stat");
    double boot_s = 0;
    for (std::string key; boot_in >> key;) {
        if (key == "btime") {
            boot_in >> boot_s;
            break;
        }
    }
    return (boot_s + ticks / static_cast<double>(::sysconf(_SC_CLK_TCK))) * 1000.0;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Scripts named by the page itself: the entry module and what it preloads.
long initial_script_bytes() {
    const fs::path dist = CORVANE_UI_DIST;
    const std::string html = read_file(dist / "index.html");
    const std::regex ref(R"re((?:src|href)="(/assets/[^"]+\.js)")re");
    long total = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), ref); it != std::sregex_iterator(); ++it) {
        std::error_code ec;
        const auto size = fs::file_size(dist / (*it)[1].str().substr(1), ec);
        if (!ec) total += static_cast<long>(size);
    }
    return total;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/corvane-bench-web-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    fs::create_directories(dir / "data-dir");
    std::ofstream(dir / "data-dir" / "ipc-token") << "bench-token\n";
    Xvfb xvfb;
    const auto env = program_environment(dir.string(), xvfb.display());
    const int port = free_port();
    Child driver_process({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env,
                         (dir / "webdriver.log").string());
    WebDriver driver(port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", corvane::testing::build_binary("corvane-hud").string()}, {"args", Json::array({"--automation"})}}}}}};
    std::string error;
    const double started = epoch_ms();
    if (!driver.start_session(caps, error)) {
        std::fprintf(stderr, "bench_web: no session: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < 200 && driver.window_handles().size() < 4; ++i) ::usleep(50'000);

    std::string main_handle;
    for (const auto& h : driver.window_handles()) {
        driver.switch_to(h);
        const auto role = driver.poll("const r = document.querySelector('[data-window-root]'); return r ? r.dataset.windowRoot : null;",
                                      [](const Json& v) { return v.is_string(); }, std::chrono::seconds(60));
        if (role == "main") main_handle = h;
    }
    if (main_handle.empty()) {
        std::fprintf(stderr, "bench_web: no main window\n");
        return 1;
    }
    driver.switch_to(main_handle);
    const auto paint = driver.poll(
        "const p = performance.getEntriesByName('first-contentful-paint')[0];"
        " return p ? [performance.timeOrigin + p.startTime, p.startTime] : null;",
        [](const Json& v) { return v.is_array(); }, std::chrono::seconds(60));

    double program_start = started;
    for (pid_t pid : descendants(driver_process.pid())) {
        if (name_of(pid) == "corvane-hud") program_start = started_at_ms(pid);
    }

    // Memory once everything has settled: pages loaded, no start-up work left.
    ::sleep(3);
    long pss = 0;
    for (pid_t pid : descendants(driver_process.pid())) {
        if (pid != driver_process.pid()) pss += pss_kib(pid);
    }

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
    std::error_code ec;
    fs::remove_all(dir, ec);

    if (paint.is_array()) {
        std::printf("web.first_paint.main %.0f ms\n", paint[0].get<double>() - program_start);
        std::printf("web.first_paint.main.after_navigation %.0f ms\n", paint[1].get<double>());
    }
    std::printf("web.pss.four_windows %.1f MiB\n", static_cast<double>(pss) / 1024.0);
    if (trip.is_number()) std::printf("web.bridge.round_trip %.3f ms\n", trip.get<double>());
    std::printf("web.initial_js %.1f KiB\n", static_cast<double>(initial_script_bytes()) / 1024.0);
    return paint.is_array() && trip.is_number() ? 0 : 1;
}
