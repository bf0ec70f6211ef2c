#include "platform/fake/fake_meeting_sources.hpp"

namespace corvane::platform::fake {

void FakeProcesses::set(Result<std::vector<ProcessEntry>> processes) {
    std::lock_guard lock(mu_);
    processes_ = std::move(processes);
}

Result<std::vector<ProcessEntry>> FakeProcesses::snapshot() {
    ++calls_;
    std::lock_guard lock(mu_);
    return processes_;
}

void FakeForeground::set(ForegroundWindow window) {
    std::lock_guard lock(mu_);
    window_ = window;
}

ForegroundWindow FakeForeground::foreground() {
    std::lock_guard lock(mu_);
    return window_;
}

void FakeAddressBar::set(std::uint32_t pid, std::optional<std::string> text) {
    std::lock_guard lock(mu_);
    texts_[pid] = std::move(text);
}

void FakeAddressBar::hang(bool hanging) {
    {
        std::lock_guard lock(mu_);
        hanging_ = hanging;
    }
    cv_.notify_all();
}

std::optional<std::string> FakeAddressBar::read(const AddressBarQuery& query, std::chrono::milliseconds wait) {
    std::unique_lock lock(mu_);
    queries_.push_back(query);
    // A hung accessibility layer: the answer comes too late to be used.
    if (hanging_ && !cv_.wait_for(lock, wait, [&] { return !hanging_; })) return std::nullopt;
    auto it = texts_.find(query.pid);
    return it == texts_.end() ? std::nullopt : it->second;
}

std::vector<AddressBarQuery> FakeAddressBar::queries() const {
    std::lock_guard lock(mu_);
    return queries_;
}

void FakeCaptureRoute::set_default_device(std::optional<std::string> name) {
    std::lock_guard lock(mu_);
    device_ = std::move(name);
}

void FakeCaptureRoute::set_capturing(Result<std::vector<std::uint32_t>> pids) {
    std::lock_guard lock(mu_);
    capturing_ = std::move(pids);
}

std::optional<std::string> FakeCaptureRoute::default_capture_device_name() {
    ++device_reads_;
    std::lock_guard lock(mu_);
    return device_;
}

Result<std::vector<std::uint32_t>> FakeCaptureRoute::active_capture_pids() {
    std::lock_guard lock(mu_);
    return capturing_;
}

}  // namespace corvane::platform::fake
