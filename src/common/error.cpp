#include "common/error.hpp"

namespace corvane {

Error Error::context(std::string message) const& {
    Error e(*this);
    return std::move(e).context(std::move(message));
}

Error Error::context(std::string message) && {
    // Built afresh rather than inserted at the front: GCC 12 at -O3 reports a false null
    // dereference for the insert, which breaks the release build under -Werror.
    std::vector<std::string> chain;
    chain.reserve(chain_.size() + 1);
    chain.push_back(std::move(message));
    for (auto& m : chain_) chain.push_back(std::move(m));
    chain_ = std::move(chain);
    return std::move(*this);
}

std::string Error::full() const {
    std::string out;
    for (const auto& m : chain_) {
        if (!out.empty()) out += ": ";
        out += m;
    }
    return out;
}

}  // namespace corvane
