#pragma once
// Scripted process list, foreground window, address bars and capture route for tests: each
// answers what the test last set, from any thread, and counts how often it was asked.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/address_bar.hpp"
#include "platform/capture_route.hpp"
#include "platform/foreground_window.hpp"
#include "platform/process_snapshot.hpp"

namespace corvane::platform::fake {

class FakeProcesses final : public ProcessSnapshot {
public:
    void set(Result<std::vector<ProcessEntry>> processes);
    [[nodiscard]] Result<std::vector<ProcessEntry>> snapshot() override;
    [[nodiscard]] int calls() const { return calls_; }

private:
    std::mutex mu_;
    Result<std::vector<ProcessEntry>> processes_ = std::vector<ProcessEntry>{};
    std::atomic<int> calls_{0};
};

class FakeForeground final : public ForegroundWindows {
public:
    void set(ForegroundWindow window);
    [[nodiscard]] ForegroundWindow foreground() override;

private:
    std::mutex mu_;
    ForegroundWindow window_;
};

// Address bars by process id. A reader can be made to hang until released, to show that callers
// are not held up past their wait.
class FakeAddressBar final : public AddressBarReader {
public:
    void set(std::uint32_t pid, std::optional<std::string> text);
    void hang(bool hanging);
    [[nodiscard]] std::optional<std::string> read(const AddressBarQuery& query, std::chrono::milliseconds wait) override;
    [[nodiscard]] std::vector<AddressBarQuery> queries() const;

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::map<std::uint32_t, std::optional<std::string>> texts_;
    std::vector<AddressBarQuery> queries_;
    bool hanging_ = false;
};

class FakeCaptureRoute final : public CaptureRoute {
public:
    void set_default_device(std::optional<std::string> name);
    void set_capturing(Result<std::vector<std::uint32_t>> pids);
    [[nodiscard]] std::optional<std::string> default_capture_device_name() override;
    [[nodiscard]] Result<std::vector<std::uint32_t>> active_capture_pids() override;
    [[nodiscard]] int device_reads() const { return device_reads_; }

private:
    std::mutex mu_;
    std::optional<std::string> device_;
    Result<std::vector<std::uint32_t>> capturing_ = std::vector<std::uint32_t>{};
    std::atomic<int> device_reads_{0};
};

}  // namespace corvane::platform::fake
