#include "shell/page_event_hold.hpp"

namespace corvane::shell {

bool PageEventHold::offer(const std::string& name, const std::string& payload_json, Clock::time_point now) {
    if (listened_.contains(name)) return true;
    drop_expired(now);
    bytes_ += payload_json.size();
    held_.push_back({name, payload_json, now});
    // The event just held stays even when it alone is over the byte limit: it is the newest state.
    while (held_.size() > 1 && (held_.size() > limits_.events || bytes_ > limits_.bytes)) drop_front();
    return false;
}

std::vector<PageEventHold::Event> PageEventHold::page_listens(std::string_view name, Clock::time_point now) {
    std::vector<Event> out;
    if (!listened_.emplace(name).second) return out;
    drop_expired(now);
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        bytes_ -= it->payload_json.size();
        out.push_back(std::move(*it));
        it = held_.erase(it);
    }
    return out;
}

void PageEventHold::drop_front() {
    bytes_ -= held_.front().payload_json.size();
    held_.pop_front();
    ++dropped_;
}

void PageEventHold::drop_expired(Clock::time_point now) {
    while (!held_.empty() && now - held_.front().at > limits_.age) drop_front();
}

}  // namespace corvane::shell
