// Process entry of the Corvane desktop program.
//
//   corvane-hud              the program with its windows
//   corvane-hud --headless   the same program without windows, driven through standard input
//                            and output (one JSON line per invocation, reply and event)
//   corvane-hud --automation the program with its windows, open to WebKitWebDriver (tests)
//   corvane-hud --shared-web-process   the four views in one web process (measurements)
//   corvane-hud --web-process-per-view a web process for each view (measurements)

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/start_switches.hpp"
#include "lib/app_main.hpp"
#include "lib/second_instance.hpp"
#include "shell/gtk/gtk_host.hpp"
#include "shell/headless_host.hpp"
#include "shell/startup_marks.hpp"

int main(int argc, char** argv) {
    // How long loading the libraries took, when start-up is being measured.
    corvane::shell::startup_mark({}, "started");
    bool headless = false;
    corvane::shell::gtk::GtkHostOptions options;
    corvane::lib::ShellLaunch launch;
    for (int i = 0; i < argc; ++i) {
        launch.args.emplace_back(argv[i]);
        if (i == 0) continue;
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
        // For measuring other layouts of web processes.
        if (std::strcmp(argv[i], "--shared-web-process") == 0) options.shared_web_process = true;
        if (std::strcmp(argv[i], "--web-process-per-view") == 0) options.web_process_per_view = true;
    }
    std::error_code ec;
    launch.cwd = std::filesystem::current_path(ec).string();

    if (headless) {
        corvane::lib::app_main(corvane::lib::default_startup(
            []() -> corvane::Result<std::unique_ptr<corvane::shell::Host>> {
                return std::make_unique<corvane::shell::HeadlessHost>(STDIN_FILENO, STDOUT_FILENO);
            },
            std::move(launch)));
    }

    // Opening the display, GDK sets up GLX for OpenGL drawing, which loads and starts Mesa's
    // software renderer (LLVM and all) a first time, about a tenth of a second of the start, in
    // this process and again in each web process (which opens the display too); nothing here
    // draws with GDK's OpenGL (the views paint without acceleration, and WebKit sets up its own
    // EGL display regardless). Set here, before any thread exists, and only when the user has
    // not chosen otherwise; the host takes these out again once the web processes have started.
    // The daemon, started before they are taken out, is started without them.
    options.drop_gdk_gl_after_start = corvane::start_switches::set("GDK_GL", "disable");
    // WebKit's check for its DMA-BUF renderer sets up an EGL display inside the creation of the
    // web context, before the first view can start its web process; that renderer serves only
    // accelerated compositing, which no view here uses. Without the check the first web process
    // starts while WebKit sets up EGL for the rest, instead of after it.
    options.drop_dmabuf_switch_after_start = corvane::start_switches::set("WEBKIT_DISABLE_DMABUF_RENDERER", "1");

    launch.single_instance = true;
    launch.register_desktop_entry = true;
    launch.on_second_instance = corvane::lib::on_second_instance;
    corvane::lib::app_main(corvane::lib::default_startup(
        [options]() -> corvane::Result<std::unique_ptr<corvane::shell::Host>> {
            return std::make_unique<corvane::shell::gtk::GtkHost>(options);
        },
        std::move(launch)));
}
