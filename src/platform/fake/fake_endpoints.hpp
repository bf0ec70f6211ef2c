#pragma once
// Scripted endpoint properties and display affinity for tests.

#include <mutex>
#include <string>
#include <vector>

#include "platform/display_affinity.hpp"
#include "platform/endpoint_properties.hpp"

namespace corvane::platform::fake {

class FakeEndpointProperties final : public EndpointProperties {
public:
    explicit FakeEndpointProperties(Result<FormFactor> answer) : answer_(std::move(answer)) {}
    Result<FormFactor> default_render_form_factor() override { return answer_; }

private:
    Result<FormFactor> answer_;
};

class FakeDisplayAffinity final : public DisplayAffinity {
public:
    explicit FakeDisplayAffinity(Result<void> answer = {}) : answer_(std::move(answer)) {}
    Result<void> exclude_from_capture(std::string_view label) override {
        std::lock_guard lock(mu_);
        excluded_.emplace_back(label);
        return answer_;
    }
    [[nodiscard]] std::vector<std::string> excluded() const {
        std::lock_guard lock(mu_);
        return excluded_;
    }

private:
    mutable std::mutex mu_;
    Result<void> answer_;
    std::vector<std::string> excluded_;
};

}  // namespace corvane::platform::fake
