#pragma once
// Finds a command by name and runs it inline (on the calling main thread) or as a task on the
// async runtime, which replies from there.

#include <functional>
#include <span>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "shell/app.hpp"
#include "shell/invocation.hpp"

namespace corvane::lib {

enum class CommandMode { Inline, Task };

using InlineBody = std::function<shell::Reply(const shell::Invocation&, shell::App&)>;
using TaskBody = std::function<boost::asio::awaitable<shell::Reply>(shell::Invocation, shell::App&)>;

struct CommandSpec {
    std::string_view name;
    CommandMode mode;
    InlineBody inline_body;  // for CommandMode::Inline
    TaskBody task_body;      // for CommandMode::Task
};

// Returns false, without replying, when no entry has exactly this name (case-sensitive).
bool dispatch(std::span<const CommandSpec> table, shell::Invocation& invocation, shell::App& app);

}  // namespace corvane::lib
