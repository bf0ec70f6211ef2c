// A daemon for tests of the manager, told what to do by FAKE_DAEMON_MODE:
//   exit      exit at once with 1
//   hold      write its open descriptors and what standard input is to FAKE_DAEMON_REPORT, then
//             wait to be ended
//   stubborn  like hold, but ignoring SIGTERM
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main() {
    const char* mode = std::getenv("FAKE_DAEMON_MODE");
    if (mode == nullptr || std::strcmp(mode, "exit") == 0) return 1;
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
    if (const char* path = std::getenv("FAKE_DAEMON_REPORT")) {
        const std::string tmp = std::string(path) + ".tmp";
        if (std::FILE* f = std::fopen(tmp.c_str(), "w")) {
            std::fputs(report.c_str(), f);
            std::fclose(f);
            std::rename(tmp.c_str(), path);
        }
    }
    std::puts("fake daemon holding");
    std::fflush(stdout);
    for (;;) ::pause();
}
