#pragma once
// RNNoise's SIMD module, translated to C twice: once compiled for SSE4.1 and once for the x86-64
// baseline, so a processor without SSE4.1 still runs it. The program picks one at start.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/dsp/denoiser.hpp"
#include "common/error.hpp"

namespace corvane::audio::rnnoise {

enum class Build { sse41, baseline };

[[nodiscard]] constexpr Build choose_build(bool has_sse41) { return has_sse41 ? Build::sse41 : Build::baseline; }

// The build this processor runs.
[[nodiscard]] Build build_for_this_processor();

[[nodiscard]] const char* build_name(Build build);

// How a call into the module ended.
enum class Trap { none, out_of_bounds, unreachable, exhaustion, other };

// One instance of the module with its own memory. Each call reports the trap that ended it; after
// a trap the instance is spent and refuses further calls (Trap::other). Addresses are offsets into
// the module's memory.
class Instance {
public:
    virtual ~Instance() = default;

    [[nodiscard]] virtual Trap malloc(std::uint32_t bytes, std::uint32_t& address) = 0;
    [[nodiscard]] virtual Trap create_state(std::uint32_t& state) = 0;
    [[nodiscard]] virtual Trap process_frame(std::uint32_t state, std::uint32_t out, std::uint32_t in, float& vad) = 0;
    // The module's memory as it is now: it moves and grows when the module asks for more.
    [[nodiscard]] virtual std::span<std::byte> memory() = 0;
    [[nodiscard]] virtual std::uint64_t memory_pages() const = 0;
};

// An instance of a build, its static constructors run; the SSE4.1 build only where the processor has it.
[[nodiscard]] Result<std::unique_ptr<Instance>> make_instance(Build build);

// A denoiser on a build of the module, or on a given instance. Once the module traps, the
// denoiser hands its input on unchanged.
[[nodiscard]] Result<std::unique_ptr<Denoiser>> make_denoiser(Build build);
[[nodiscard]] Result<std::unique_ptr<Denoiser>> make_denoiser(std::unique_ptr<Instance> module);

}  // namespace corvane::audio::rnnoise
