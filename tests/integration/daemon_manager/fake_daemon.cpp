// A daemon for tests of the manager, told what to do by FAKE_DAEMON_MODE:
//   exit      exit at once with 1
//   hold      write its open descriptors and what standard input is to FAKE_DAEMON_REPORT, then
//             wait to be ended
//   stubborn  like hold, but ignoring SIGTERM
//   fork      start a helper process that writes its pid to FAKE_DAEMON_CHILD_REPORT and waits
//             for ever, then hold
//   fork-exit start that helper, then exit at once with 1
// With FAKE_DAEMON_ENV_REPORT set, it first writes its environment there, one entry a line.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

void write_report(const char* path, const std::string& text) {
    if (path == nullptr) return;
    const std::string tmp = std::string(path) + ".tmp";
    if (std::FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), path);
    }
}

// A helper of the daemon's: in its process group, and deaf to SIGTERM like many workers that
// expect their parent to end them.
void start_helper() {
    const pid_t pid = ::fork();
    if (pid != 0) return;
    ::signal(SIGTERM, SIG_IGN);
    write_report(std::getenv("FAKE_DAEMON_CHILD_REPORT"), std::to_string(::getpid()) + "\n");
    for (;;) ::pause();
}

}  // namespace

int main() {
    std::string environment;
    for (char** e = environ; *e != nullptr; ++e) environment += std::string(*e) + "\n";
    write_report(std::getenv("FAKE_DAEMON_ENV_REPORT"), environment);
    const char* mode = std::getenv("FAKE_DAEMON_MODE");
    if (mode == nullptr || std::strcmp(mode, "exit") == 0) return 1;
    if (std::strcmp(mode, "fork") == 0 || std::strcmp(mode, "fork-exit") == 0) start_helper();
    if (std::strcmp(mode, "fork-exit") == 0) return 1;
    if (std::strcmp(mode, "stubborn") == 0) ::signal(SIGTERM, SIG_IGN);
    std::string report;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (std::atoi(e->d_name) == own) continue;
            report += e->d_name;
            report += ' ';
        }
        ::closedir(d);
    }
    char target[256] = {0};
    const auto n = ::readlink("/proc/self/fd/0", target, sizeof target - 1);
    report += "\nstdin=" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + "\n";
    report += "pid=" + std::to_string(::getpid()) + "\n";
    write_report(std::getenv("FAKE_DAEMON_REPORT"), report);
    std::puts("fake daemon holding");
    std::fflush(stdout);
    for (;;) ::pause();
}
