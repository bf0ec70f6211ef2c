#include "file_chooser.hpp"

#include <chrono>
#include <functional>
#include <thread>

#include "process.hpp"
#include "x11_client.hpp"

namespace corvane::e2e {
namespace {

using namespace std::chrono_literals;

bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

}  // namespace

::testing::AssertionResult pick_in_file_chooser(X11Client& x11, const std::string& title, const std::filesystem::path& path,
                                                const std::vector<std::string>& env) {
    const auto open = [&] { return x11.window_titled(title).has_value(); };
    if (!within(60s, open)) return ::testing::AssertionFailure() << "no file chooser titled \"" << title << "\"";
    const auto chooser = std::to_string(*x11.window_titled(title));
    // Keys typed on a busy machine before the location field has the focus are lost: each try
    // selects what the field holds and types the whole path again.
    const bool taken = within(120s, [&] {
        (void)testing::run_capture({"xdotool", "windowfocus", "--sync", chooser}, env);
        (void)testing::run_capture({"xdotool", "key", "--clearmodifiers", "ctrl+l"}, env);
        (void)testing::run_capture({"xdotool", "key", "--clearmodifiers", "ctrl+a"}, env);
        (void)testing::run_capture({"xdotool", "type", "--delay", "40", path.string()}, env);
        // The field may first take Return as accepting its completion.
        for (int i = 0; i < 3 && open(); ++i) {
            (void)testing::run_capture({"xdotool", "key", "Return"}, env);
            (void)within(5s, [&] { return !open(); });
        }
        return !open();
    });
    if (!taken) return ::testing::AssertionFailure() << "the chooser did not take " << path;
    return ::testing::AssertionSuccess();
}

}  // namespace corvane::e2e
