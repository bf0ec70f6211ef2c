#pragma once
// Helpers for the capture thread tests: a runtime with a chunk channel to read from, simple
// resamplers with known output.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "audio/capture/chunk_assembler.hpp"
#include "audio/capture/chunk_channel.hpp"
#include "common/log.hpp"

namespace corvane::audio::testing {

// A runtime thread and a chunk channel (capacity 64); the test holds the receiving side.
class ChunkSink {
public:
    struct Closed {};
    using Item = std::variant<std::vector<float>, Closed>;

    ChunkSink();
    ~ChunkSink();
    ChunkSink(const ChunkSink&) = delete;
    ChunkSink& operator=(const ChunkSink&) = delete;

    // The sending end for the thread under test (only once).
    ChunkSender take_sender();
    // The next chunk or the end of the stream; none when nothing arrives within `timeout`.
    std::optional<Item> next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Every chunk until the end of the stream (fails the test on a time-out).
    std::vector<std::vector<float>> drain_until_closed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The receiving side goes away: sends fail from now on.
    void close();

private:
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::thread runtime_;
    ChunkSender sender_;
    std::shared_ptr<ChunkChannel> channel_;
};

// Keeps every third sample: a stand-in for 48 kHz -> 16 kHz with exactly known output.
class EveryThirdResampler final : public ChunkResampler {
public:
    explicit EveryThirdResampler(std::size_t chunk) : chunk_(chunk) {}
    Result<std::span<const float>> process(std::span<const float> chunk) override;
    std::size_t chunk_size() const override { return chunk_; }

private:
    std::size_t chunk_;
    std::vector<float> out_;
};

class FailingResampler final : public ChunkResampler {
public:
    Result<std::span<const float>> process(std::span<const float>) override { return fail("resampler broke"); }
    std::size_t chunk_size() const override { return 160; }
};

ResamplerFactory every_third_factory();

}  // namespace corvane::audio::testing
