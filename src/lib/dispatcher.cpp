#include "lib/dispatcher.hpp"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "common/log.hpp"
#include "lib/command_error.hpp"
#include "lib/targets.hpp"

namespace corvane::lib {

namespace {

// A body that throws is a defect; the page still gets an answer, in the form of the commands'
// own failures, so that a page reads every rejection the same way.
shell::Reply failure_reply(std::string_view name, std::exception_ptr ex) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    log::error(kLogTarget, "command {} failed: {}", name, what);
    return std::unexpected(
        serialize_command_error({fmt::format("command {} failed: {}", name, what), CommandErrorKind::Unknown}));
}

}  // namespace

bool dispatch(std::span<const CommandSpec> table, shell::Invocation& inv, shell::App& app) {
    const CommandSpec* spec = nullptr;
    for (const auto& s : table) {
        if (s.name == inv.cmd) {
            spec = &s;
            break;
        }
    }
    if (spec == nullptr) return false;

    if (spec->mode == CommandMode::Inline) {
        shell::Reply reply;
        try {
            reply = spec->inline_body(inv, app);
        } catch (...) {
            reply = failure_reply(spec->name, std::current_exception());
        }
        inv.responder->reply(std::move(reply));
        return true;
    }

    auto responder = inv.responder;
    boost::asio::co_spawn(app.runtime(), spec->task_body(std::move(inv), app),
                          [responder, name = std::string(spec->name)](std::exception_ptr ex, shell::Reply reply) {
                              responder->reply(ex ? failure_reply(name, ex) : std::move(reply));
                          });
    return true;
}

}  // namespace corvane::lib
