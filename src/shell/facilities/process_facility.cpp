#include "shell/facilities/process_facility.hpp"

#include <spawn.h>
#include <unistd.h>

#include "common/files.hpp"
#include "shell/app.hpp"
#include "shell/facility_args.hpp"

extern char** environ;

namespace corvane::shell::facilities {

std::filesystem::path running_program_path() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

Result<void> spawn_self(const std::vector<std::string>& args, const std::filesystem::path& program) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const std::string file = program.empty() ? std::string("/proc/self/exe") : program.string();
    const int rc = posix_spawn(&pid, file.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return fail("cannot start the program again: {}", files::os_error_text(rc));
    return {};
}

ProcessFacility::ProcessFacility(std::vector<std::string> launch_args, std::function<void()> before_restart,
                                 std::filesystem::path program, std::function<void(App&)> after_failed_restart)
    : launch_args_(std::move(launch_args)),
      before_restart_(std::move(before_restart)),
      after_failed_restart_(std::move(after_failed_restart)),
      program_(std::move(program)) {}

bool ProcessFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op == "exit") {
        CORVANE_FACILITY_ARG(code, std::optional<std::int32_t>, inv, "code");
        inv.resolve(Json(nullptr));
        app.exit(code.value_or(0));
        return true;
    }
    if (op == "restart") {
        if (launch_args_.empty()) {
            inv.reject(Json("the program's arguments are unknown"));
            return true;
        }
        if (before_restart_) before_restart_();
        // The path as it was at start, unless nothing is there any more (then the running file).
        std::error_code ec;
        const bool there = !program_.empty() && std::filesystem::exists(program_, ec);
        if (auto r = spawn_self(launch_args_, there ? program_ : std::filesystem::path()); !r) {
            // This process goes on: it takes back what it gave up for the new one.
            if (after_failed_restart_) after_failed_restart_(app);
            inv.reject(Json(r.error().message()));
            return true;
        }
        inv.resolve(Json(nullptr));
        app.exit(0);
        return true;
    }
    return false;
}

}  // namespace corvane::shell::facilities
