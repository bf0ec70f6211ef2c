#include "capture_test_support.hpp"

#include <gtest/gtest.h>

namespace corvane::audio::testing {

ChunkSink::ChunkSink() {
    work_.emplace(boost::asio::make_work_guard(io_));
    runtime_ = std::thread([this] { io_.run(); });
    auto [tx, ch] = make_channel<ChunkSignature>(io_.get_executor(), kChunkChannelCapacity);
    sender_ = std::move(tx);
    channel_ = std::move(ch);
}

ChunkSink::~ChunkSink() {
    channel_->close();
    work_.reset();
    io_.stop();
    runtime_.join();
}

ChunkSender ChunkSink::take_sender() { return std::move(sender_); }

std::optional<ChunkSink::Item> ChunkSink::next(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::optional<Item> got;
        channel_->try_receive([&](boost::system::error_code ec, std::vector<float> chunk) {
            if (ec) {
                got = Item(Closed{});
            } else {
                got = Item(std::move(chunk));
            }
        });
        if (got) return got;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::vector<float>> ChunkSink::drain_until_closed(std::chrono::milliseconds timeout) {
    std::vector<std::vector<float>> chunks;
    for (;;) {
        auto item = next(timeout);
        if (!item) {
            ADD_FAILURE() << "the chunk channel did not close";
            return chunks;
        }
        if (std::holds_alternative<Closed>(*item)) return chunks;
        chunks.push_back(std::get<std::vector<float>>(std::move(*item)));
    }
}

void ChunkSink::close() { channel_->close(); }

Result<std::span<const float>> EveryThirdResampler::process(std::span<const float> chunk) {
    out_.clear();
    for (std::size_t i = 0; i < chunk.size(); i += 3) out_.push_back(chunk[i]);
    return std::span<const float>(out_);
}

ResamplerFactory every_third_factory() {
    return [](std::uint32_t, std::size_t chunk) -> Result<std::unique_ptr<ChunkResampler>> {
        return std::make_unique<EveryThirdResampler>(chunk);
    };
}

}  // namespace corvane::audio::testing
