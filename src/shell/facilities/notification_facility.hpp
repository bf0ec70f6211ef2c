#pragma once
// Desktop notifications for the page. Sends run on the async runtime, so a slow or absent
// notification server never holds up the main loop; a failed send rejects the call and is
// logged as a warning. Permission is not something the Linux desktop asks for: queries answer
// "granted".

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "platform/notifier.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

class NotificationFacility final : public Facility {
public:
    explicit NotificationFacility(std::shared_ptr<platform::Notifier> notifier) : notifier_(std::move(notifier)) {}
    [[nodiscard]] std::string_view name() const override { return "notification"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    void send(App& app, Invocation& inv, std::vector<platform::Notification> batch);
    void close(App& app, Invocation& inv, std::vector<std::uint32_t> ids);

    std::shared_ptr<platform::Notifier> notifier_;
    std::shared_ptr<std::mutex> mu_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::set<std::uint32_t>> active_ = std::make_shared<std::set<std::uint32_t>>();
};

}  // namespace corvane::shell::facilities
