#include "platform/linux/proc_snapshot.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

namespace corvane::platform::proc {
namespace {

constexpr std::string_view kDeleted = " (deleted)";

std::string_view base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> read_link(const std::filesystem::path& p) {
    std::array<char, 4096> buf{};
    const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::optional<std::string> read_small_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    // Only the start matters: the first word of a command line, or a 16-byte name.
    text.resize(4096);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::optional<std::uint32_t> parse_pid(std::string_view name) {
    std::uint32_t pid = 0;
    const auto* end = name.data() + name.size();
    const auto r = std::from_chars(name.data(), end, pid);
    if (r.ec != std::errc() || r.ptr != end || pid == 0) return std::nullopt;
    return pid;
}

}  // namespace

// One reader thread, made on the first read and ended with the last owner. A read it does not
// finish in time is left to it: until it does, the thread is busy and further reads are refused
// at once, so one stuck process costs one thread, never a stuck snapshot.
struct BoundedReader::Worker {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<std::filesystem::path> pending;
    std::optional<std::optional<std::string>> done;
    bool busy = false;
    bool started = false;
    bool stopping = false;

    void run() {
        std::unique_lock lock(mu);
        for (;;) {
            cv.wait(lock, [&] { return stopping || pending.has_value(); });
            if (stopping) return;
            const auto path = std::move(*pending);
            pending.reset();
            lock.unlock();
            auto text = read_small_file(path);
            lock.lock();
            done = std::move(text);
            busy = false;
            cv.notify_all();
        }
    }
};

BoundedReader::BoundedReader(std::chrono::milliseconds limit) : limit_(limit), worker_(std::make_shared<Worker>()) {}

BoundedReader::~BoundedReader() {
    std::lock_guard lock(worker_->mu);
    worker_->stopping = true;
    worker_->cv.notify_all();
}

std::optional<std::string> BoundedReader::read(const std::filesystem::path& path) {
    auto w = worker_;
    std::unique_lock lock(w->mu);
    if (w->busy) return std::nullopt;
    if (!w->started) {
        try {
            std::thread([w] { w->run(); }).detach();
        } catch (const std::system_error&) {
            return std::nullopt;
        }
        w->started = true;
    }
    w->pending = path;
    w->done.reset();
    w->busy = true;
    w->cv.notify_all();
    if (!w->cv.wait_for(lock, limit_, [&] { return !w->busy; })) return std::nullopt;
    auto text = std::move(*w->done);
    w->done.reset();
    return text;
}

std::string executable_base_name(const std::optional<std::string>& exe_target, const std::optional<std::string>& cmdline,
                                 const std::optional<std::string>& comm) {
    if (exe_target && !exe_target->empty()) {
        std::string_view target = *exe_target;
        if (target.ends_with(kDeleted)) target.remove_suffix(kDeleted.size());
        const auto name = base_name(target);
        if (!name.empty()) return std::string(name);
    }
    if (cmdline) {
        const std::string_view first(cmdline->c_str());  // up to the first NUL
        const auto name = base_name(first);
        if (!name.empty()) return std::string(name);
    }
    if (comm) {
        std::string_view name = *comm;
        if (name.ends_with('\n')) name.remove_suffix(1);
        return std::string(name);
    }
    return {};
}

Result<std::vector<ProcessEntry>> ProcSnapshot::snapshot() {
    DIR* dir = ::opendir(root_.c_str());
    if (dir == nullptr) return fail("cannot list {}", root_.string());
    std::vector<std::uint32_t> pids;
    while (const dirent* e = ::readdir(dir)) {
        if (auto pid = parse_pid(e->d_name)) pids.push_back(*pid);
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());

    std::vector<ProcessEntry> out;
    out.reserve(pids.size());
    for (const auto pid : pids) {
        const auto base = root_ / std::to_string(pid);
        // Cheapest first: most processes are named by their link alone.
        auto exe = read_link(base / "exe");
        std::optional<std::string> cmdline;
        std::optional<std::string> comm;
        if (!exe) {
            cmdline = cmdline_reader_.read(base / "cmdline");
            if (!cmdline || cmdline->empty() || cmdline->front() == '\0') comm = read_small_file(base / "comm");
        }
        auto name = executable_base_name(exe, cmdline, comm);
        if (!name.empty()) out.push_back({pid, std::move(name)});
    }
    return out;
}

}  // namespace corvane::platform::proc
