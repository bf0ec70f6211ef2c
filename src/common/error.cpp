#include "common/error.hpp"

namespace corvane {

Error Error::context(std::string message) const& {
    Error e(*this);
    return std::move(e).context(std::move(message));
}

Error Error::context(std::string message) && {
    chain_.insert(chain_.begin(), std::move(message));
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
