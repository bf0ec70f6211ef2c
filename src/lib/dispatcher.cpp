#include "lib/dispatcher.hpp"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "common/log.hpp"
#include "lib/command_error.hpp"
#include "lib/targets.hpp"

namespace corvane::lib {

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
        inv.responder->reply(spec->inline_body(inv, app));
        return true;
    }

    auto responder = inv.responder;
    boost::asio::co_spawn(app.runtime(), spec->task_body(std::move(inv), app),
                          [responder, name = std::string(spec->name)](std::exception_ptr ex, shell::Reply reply) {
                              if (ex) {
                                  // A body that throws is a defect; the page still gets an answer.
                                  std::string what = "unknown exception";
                                  try {
                                      std::rethrow_exception(ex);
                                  } catch (const std::exception& e) {
                                      what = e.what();
                                  } catch (...) {
                                  }
                                  log::error(kLogTarget, "command {} failed: {}", name, what);
                                  // In the form of the commands' own failures, so that a page reads
                                  // every rejection the same way.
                                  responder->reply(std::unexpected(serialize_command_error(
                                      {fmt::format("command {} failed: {}", name, what), CommandErrorKind::Unknown})));
                                  return;
                              }
                              responder->reply(std::move(reply));
                          });
    return true;
}

}  // namespace corvane::lib
