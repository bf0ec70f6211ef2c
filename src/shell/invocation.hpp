#pragma once
// A command call from a page, as the shell hands it on.

#include <expected>
#include <memory>
#include <string>

#include "common/json.hpp"

namespace corvane::shell {

// The value a page's promise resolves with, or the value it is rejected with.
using Reply = std::expected<Json, Json>;

// Takes exactly one reply. May be called from any thread; implementations hand the reply to the
// main thread themselves.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void reply(Reply reply) = 0;
};

struct Invocation {
    std::string cmd;
    Json args = Json::object();  // the argument object (keys in camelCase)
    std::string window;          // label of the calling window ("" when not a window)
    std::shared_ptr<Responder> responder;

    void resolve(Json value) const { responder->reply(Reply(std::move(value))); }
    void reject(Json value) const { responder->reply(std::unexpected(std::move(value))); }
};

}  // namespace corvane::shell
