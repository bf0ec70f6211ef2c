#include "lib/app_main.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "audio/audio_state.hpp"
#include "audio/capture/loopback_capture.hpp"
#include "audio/capture/mic_capture.hpp"
#include "audio/capture/output_route.hpp"
#include "audio/session/capture_services.hpp"
#include "common/log.hpp"
#include "config/build_settings.hpp"
#include "config/embedded_assets.hpp"
#include "lib/capture_host.hpp"
#include "lib/commands.hpp"
#include "lib/install_jobs.hpp"
#include "lib/setup_app.hpp"
#include "lib/targets.hpp"
#include "plugins/daemon_spawner/daemon_lifecycle.hpp"
#include "plugins/meeting_detector/meeting_detector.hpp"
#include "shell/facilities/deep_link_facility.hpp"
#include "shell/facilities/fs_facility.hpp"
#include "shell/facilities/opener_facility.hpp"
#include "shell/facilities/os_facility.hpp"
#include "shell/facilities/path_scope.hpp"
#include "shell/facilities/process_facility.hpp"
#include "shell/facilities/single_instance.hpp"
#include "shell/facilities/store_facility.hpp"
#include "shell/gtk/dialog_facility.hpp"
#include "shell/paths.hpp"

namespace corvane::lib {
namespace {

constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;

struct ThreadJob {
    const std::function<void()>* fn;
};

void* thread_entry(void* arg) {
    auto* job = static_cast<ThreadJob*>(arg);
    (*job->fn)();
    return nullptr;
}

}  // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return fail("unable to create thread with 8MiB stack");
    pthread_attr_setstacksize(&attr, stack_bytes);
    ThreadJob job{&fn};
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, thread_entry, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return fail("unable to create thread with 8MiB stack");
    pthread_setname_np(thread, "app-context");
    pthread_join(thread, nullptr);
    return {};
}

void register_shell_facilities(shell::Builder& builder, const ShellLaunch& launch) {
    namespace f = shell::facilities;
    // 1. Single instance: a later launch hands its command line over and ends.
    f::SingleInstance* instance = nullptr;
    if (launch.single_instance) {
        auto paths = f::instance_paths(config::build::app_identifier);
        if (paths) {
            auto owned = std::make_unique<f::SingleInstance>(*paths, launch.args, launch.cwd, launch.on_second_instance);
            instance = owned.get();
            builder.facility(std::move(owned));
        } else {
            log::warn(kLogTarget, "running without the single-instance check: {:#}", paths.error());
        }
    }
    // 2. Opener, 3. native dialogs, 4. file system.
    builder.facility(std::make_unique<f::OpenerFacility>(f::gio_opener(), f::user_download_dir));
    builder.facility(std::make_unique<shell::gtk::DialogFacility>());
    builder.facility(std::make_unique<f::FsFacility>(f::user_scope_roots));
    // 5. Deep links, with the schemes of the configuration.
    std::vector<std::string> schemes;
    const auto& deep_link = config::app_config().facility_settings["deep-link"];
    for (const auto& s : deep_link["desktop"]["schemes"]) schemes.push_back(s.get<std::string>());
    builder.facility(std::make_unique<f::DeepLinkFacility>(schemes, launch.args, launch.register_desktop_entry));
    // 6. Process control. A restart first stops the daemon, so that the new process starts its
    // own instead of finding this one's and then losing it when this process ends, and gives up
    // the instance lock so the new process owns it. When the new process cannot be started, this
    // one takes the lock back and starts its daemon again.
    builder.facility(std::make_unique<f::ProcessFacility>(
        launch.args,
        [instance] {
            plugins::daemon_spawner::stop_daemon();
            if (instance != nullptr) instance->release();
        },
        f::running_program_path(),
        [instance](shell::App& app) {
            if (instance != nullptr) {
                if (auto r = instance->take_back(); !r) log::warn(kLogTarget, "single-instance lock not taken back: {:#}", r.error());
            }
            plugins::daemon_spawner::resume_daemon(app);
        }));
    // 7. Operating-system information, 8. key-value store.
    builder.facility(std::make_unique<f::OsFacility>());
    builder.facility(std::make_unique<f::StoreFacility>(shell::app_config_dir));
}

Startup default_startup(shell::HostFactory make_host, ShellLaunch launch) {
    Startup s;
    s.crash = crash_options_from_environment(config::build::crash_endpoint, init_release_name());
    s.crash_transport = curl_transport();
    s.make_host = std::move(make_host);
    s.register_facilities = [launch = std::move(launch)](shell::Builder& b) { register_shell_facilities(b, launch); };
    s.setup = setup_app;
    s.build_context = [] { return config::build_app_context(config::embedded_web_app()); };
    s.on_shutdown.emplace_back(plugins::daemon_spawner::stop_daemon);
    return s;
}

void on_run_event(const std::vector<std::function<void()>>& on_shutdown, shell::RunEvent event) {
    if (event != shell::RunEvent::ExitRequested) return;
    for (const auto& step : on_shutdown) step();
}

int run_app(Startup startup) {
    // 1. Crash reporter, kept until the process ends.
    auto guard = init_crash_reporter(startup.crash, startup.crash_transport);
    if (!guard) {
        std::fprintf(stderr, "fatal: %s\n", guard.error().full().c_str());
        std::abort();
    }

    // 2. The application builder.
    shell::Builder builder;

    // 3. Managed state, before any facility.
    builder.manage(std::make_shared<audio::AudioState>());
    // What a capture is made of: the real device threads, the route probe and the signal steps.
    builder.manage(std::make_shared<audio::CaptureServices>(program_capture_services(
        audio::mic_capture_thread, audio::run_loopback_capture, [] { return audio::detect_output_route(); })));
    // Repairs under way, which the exit cancels and waits for.
    builder.manage(std::make_shared<InstallJobs>());
    // Meeting detection over the platform's process list, windows and sound server.
    builder.manage(std::make_shared<meeting_detector::MeetingDetector>(meeting_detector::platform_detector_services()));

    // 4. Shell facilities, in their order.
    if (startup.register_facilities) startup.register_facilities(builder);

    // 5. Command handler, then the setup hook.
    builder.invoke_handler(dispatch_command);
    if (startup.setup) builder.setup(startup.setup);

    // 6. The application context, on a thread with an 8 MiB stack.
    std::optional<config::AppContext> context;
    std::string panic;
    auto started = run_on_thread_with_stack(kConfigStackBytes, [&] {
        try {
            context = startup.build_context();
        } catch (const std::exception& e) {
            panic = e.what();
        } catch (...) {
            panic = "unknown error";
        }
    });
    if (!started) {
        std::fprintf(stderr, "%s\n", started.error().message().c_str());
        std::abort();
    }
    if (!context) {
        std::fprintf(stderr, "the generated application configuration panicked during its creation: %s\n",
                     panic.c_str());
        (void)(*guard)->reporter().report_fatal("application configuration panicked: " + panic);
        return 101;
    }

    // 7. The application, then the event loop.
    auto app = builder.build(std::move(*context), startup.make_host);
    if (!app) {
        log::error(kLogTarget, "application error: {:#}", app.error());
        for (const auto& step : startup.on_shutdown) step();
        return 1;
    }
    const auto on_shutdown = startup.on_shutdown;
    return (*app)->run([&on_shutdown](shell::App& a, shell::RunEvent e) {
        // A running capture goes through its whole end before anything else is torn down:
        // the recording and the meeting log are finished and its threads joined.
        if (e == shell::RunEvent::ExitRequested) end_running_capture(a);
        // Downloads of a repair or an update end now; an installation under way may finish.
        if (auto jobs = a.state<InstallJobs>(); jobs && e == shell::RunEvent::ExitRequested) jobs->close(kInstallExitWait);
        on_run_event(on_shutdown, e);
    });
}

void app_main(Startup startup) {
    const int code = run_app(std::move(startup));
    log::flush();
    std::exit(code);
}

}  // namespace corvane::lib
