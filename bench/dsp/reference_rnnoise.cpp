// The reference route: RNNoise as the program ran it before its SIMD build, the older package's
// scalar WebAssembly translated by Debian's wasm2c and run on Debian's runtime. Kept for the bench
// (both routes measured in one run) and to write the equality fixture. Each denoiser is one module
// instance with its own linear memory; the module's C functions are reached through the names its
// exports carry in the package (mapped in the package's loader script).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dsp/reference_rnnoise.hpp"
#include "reference_rnnoise_module.h"
#include "dsp/reference_rnnoise_trap.h"

// The module's imports see this environment.
struct Z_a_instance_t {
    Z_rnnoise_instance_t* module;
};

namespace {

constexpr std::uint32_t wasm_page = 65536;

wasm_rt_memory_t& memory_of(Z_a_instance_t* env) { return env->module->w2c_c; }

}  // namespace

extern "C" {

void corvane_rnnoise_trap(wasm_rt_trap_t code) {
    // A trap in the module is a broken invariant of a pure function: there is nothing to recover.
    std::fprintf(stderr, "RNNoise module trapped: %s\n", wasm_rt_strerror(code));
    std::abort();
}

// emscripten_resize_heap(requested bytes): 1 when the memory now holds that many bytes.
u32 Z_aZ_a(Z_a_instance_t* env, u32 requested) {
    auto& mem = memory_of(env);
    const std::uint64_t pages = (static_cast<std::uint64_t>(requested) + wasm_page - 1) / wasm_page;
    if (pages <= mem.pages) return 1;
    if (pages > mem.max_pages || pages > UINT32_MAX / wasm_page) return 0;
    const auto delta = static_cast<std::uint32_t>(pages - mem.pages);
    return wasm_rt_grow_memory(&mem, delta) == UINT32_MAX ? 0U : 1U;
}

// emscripten_memcpy_big(dest, src, count): an overlapping copy inside the module's memory.
void Z_aZ_b(Z_a_instance_t* env, u32 dest, u32 src, u32 count) {
    auto& mem = memory_of(env);
    if (static_cast<std::uint64_t>(dest) + count > mem.size || static_cast<std::uint64_t>(src) + count > mem.size) {
        corvane_rnnoise_trap(WASM_RT_TRAP_OOB);
    }
    std::memmove(mem.data + dest, mem.data + src, count);
}

}  // extern "C"

namespace corvane::bench {

using audio::Denoiser;
using audio::denoise_frame_len;

namespace {

void init_module_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        wasm_rt_init();
        Z_rnnoise_init_module();
    });
}

class RnnoiseDenoiser final : public Denoiser {
public:
    RnnoiseDenoiser() {
        env_.module = &module_;
        Z_rnnoise_instantiate(&module_, &env_);
        Z_rnnoiseZ_d(&module_);  // static constructors
    }
    RnnoiseDenoiser(const RnnoiseDenoiser&) = delete;
    RnnoiseDenoiser& operator=(const RnnoiseDenoiser&) = delete;

    ~RnnoiseDenoiser() override {
        if (state_ != 0) Z_rnnoiseZ_h(&module_, state_);
        if (in_ != 0) Z_rnnoiseZ_i(&module_, in_);
        if (out_ != 0) Z_rnnoiseZ_i(&module_, out_);
        Z_rnnoise_free(&module_);
    }

    Result<void> start() {
        constexpr auto bytes = static_cast<u32>(denoise_frame_len * sizeof(float));
        state_ = Z_rnnoiseZ_f(&module_, 0);  // rnnoise_create with the built-in model
        in_ = Z_rnnoiseZ_g(&module_, bytes);
        out_ = Z_rnnoiseZ_g(&module_, bytes);
        if (state_ == 0 || in_ == 0 || out_ == 0) return fail("create RNNoise state: out of module memory");
        return {};
    }

    float process_frame(std::span<const float, denoise_frame_len> in, std::span<float, denoise_frame_len> out) override {
        // The module's memory is little-endian like the host, and may move when it grows.
        std::memcpy(module_.w2c_c.data + in_, in.data(), in.size_bytes());
        const float vad = Z_rnnoiseZ_j(&module_, state_, out_, in_);
        std::memcpy(out.data(), module_.w2c_c.data + out_, out.size_bytes());
        return vad;
    }

private:
    Z_rnnoise_instance_t module_{};
    Z_a_instance_t env_{};
    u32 state_ = 0;
    u32 in_ = 0;
    u32 out_ = 0;
};

}  // namespace

Result<std::unique_ptr<Denoiser>> make_reference_rnnoise_denoiser() {
    init_module_once();
    auto d = std::make_unique<RnnoiseDenoiser>();
    if (auto started = d->start(); !started) return std::unexpected(started.error());
    return std::unique_ptr<Denoiser>(std::move(d));
}

}  // namespace corvane::bench
