// RNNoise as translated from its SIMD WebAssembly build, on our runtime (wasm-rt.h). Every call
// into the module runs guarded, so a trap ends that call instead of the program; the denoiser then
// passes the microphone through unfiltered rather than stop the capture.

#include "audio/dsp/rnnoise/simd_rnnoise.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/log.hpp"
#include "rnnoise_baseline.h"
#include "rnnoise_sse41.h"

// What the module's imports see: the memory of the instance that calls them.
struct w2c_env {
    wasm_rt_memory_t* memory;
};

namespace {

constexpr std::string_view log_target = "corvane_hud_lib::audio::processor";
constexpr std::uint64_t wasm_page = 65536;

// A NUL-terminated string in module memory, cut at the memory's end or a sane length.
std::string module_string(const wasm_rt_memory_t& mem, u32 at) {
    std::string s;
    for (std::uint64_t i = at; i < mem.size && s.size() < 256 && mem.data[i] != 0; ++i) {
        s.push_back(static_cast<char>(mem.data[i]));
    }
    return s;
}

}  // namespace

extern "C" {

// emscripten_resize_heap(bytes): 1 once the memory holds that many bytes, 0 past its limit.
u32 w2c_env_emscripten_resize_heap(w2c_env* env, u32 requested) {
    wasm_rt_memory_t& mem = *env->memory;
    const std::uint64_t pages = (static_cast<std::uint64_t>(requested) + wasm_page - 1) / wasm_page;
    if (pages <= mem.pages) return 1;
    return wasm_rt_grow_memory(&mem, pages - mem.pages) == UINT64_MAX ? 0U : 1U;
}

// emscripten_memcpy_big(dest, src, count): an overlapping copy inside the module's memory.
u32 w2c_env_emscripten_memcpy_big(w2c_env* env, u32 dest, u32 src, u32 count) {
    const wasm_rt_memory_t& mem = *env->memory;
    if (std::uint64_t{dest} + count > mem.size || std::uint64_t{src} + count > mem.size) wasm_rt_trap(WASM_RT_TRAP_OOB);
    std::memmove(mem.data + dest, mem.data + src, count);
    return dest;
}

// __assert_fail(condition, file, line, function): RNNoise's own consistency checks.
void w2c_env_0x5F_assert_fail(w2c_env* env, u32 condition, u32 file, u32 line, u32 function) {
    corvane::log::error(log_target, "RNNoise assertion failed: {} ({}:{}, {})", module_string(*env->memory, condition),
                        module_string(*env->memory, file), line, module_string(*env->memory, function));
    wasm_rt_trap(WASM_RT_TRAP_UNREACHABLE);
}

}  // extern "C"

// The same exports under each build's prefix.
#define CORVANE_RNNOISE_BUILD_API(prefix)                                                                    \
    struct prefix##_api {                                                                                    \
        using Module = w2c_##prefix;                                                                         \
        static void instantiate(Module* m, w2c_env* env) { wasm2c_##prefix##_instantiate(m, env); }          \
        static void release(Module* m) { wasm2c_##prefix##_free(m); }                                        \
        static void constructors(Module* m) { w2c_##prefix##_0x5F_wasm_call_ctors(m); }                      \
        static u32 malloc(Module* m, u32 bytes) { return w2c_##prefix##_malloc(m, bytes); }                  \
        static u32 create(Module* m) { return w2c_##prefix##_rnnoise_create(m, 0); }                         \
        static f32 process(Module* m, u32 st, u32 out, u32 in) {                                             \
            return w2c_##prefix##_rnnoise_process_frame(m, st, out, in);                                     \
        }                                                                                                    \
    }
CORVANE_RNNOISE_BUILD_API(sse41);
CORVANE_RNNOISE_BUILD_API(baseline);
#undef CORVANE_RNNOISE_BUILD_API

namespace corvane::audio::rnnoise {

namespace {

Trap trap_of(wasm_rt_trap_t code) {
    switch (code) {
        case WASM_RT_TRAP_NONE: return Trap::none;
        case WASM_RT_TRAP_OOB: return Trap::out_of_bounds;
        case WASM_RT_TRAP_UNREACHABLE: return Trap::unreachable;
        case WASM_RT_TRAP_EXHAUSTION: return Trap::exhaustion;
        default: return Trap::other;
    }
}

const char* trap_name(Trap trap) {
    switch (trap) {
        case Trap::none: return "no trap";
        case Trap::out_of_bounds: return "out-of-bounds access";
        case Trap::unreachable: return "unreachable or failed assertion";
        case Trap::exhaustion: return "call stack or memory exhausted";
        case Trap::other: return "other trap";
    }
    return "unknown trap";
}

template <class Api>
class ModuleInstance final : public Instance {
public:
    ModuleInstance() { env_.memory = &module_.w2c_memory; }
    ModuleInstance(const ModuleInstance&) = delete;
    ModuleInstance& operator=(const ModuleInstance&) = delete;
    // Frees what instantiation got to, also after a trap in it.
    ~ModuleInstance() override { Api::release(&module_); }

    Result<void> start() {
        if (const Trap t = call([this] { Api::instantiate(&module_, &env_); }); t != Trap::none) {
            return fail(std::string("instantiate RNNoise module: ") + corvane_wasm_trap_name(last_));
        }
        if (const Trap t = call([this] { Api::constructors(&module_); }); t != Trap::none) {
            return fail(std::string("start RNNoise module: ") + corvane_wasm_trap_name(last_));
        }
        return {};
    }

    Trap malloc(std::uint32_t bytes, std::uint32_t& address) override {
        return call([&] { address = Api::malloc(&module_, bytes); });
    }

    Trap create_state(std::uint32_t& state) override {
        return call([&] { state = Api::create(&module_); });
    }

    Trap process_frame(std::uint32_t state, std::uint32_t out, std::uint32_t in, float& vad) override {
        return call([&] { vad = Api::process(&module_, state, out, in); });
    }

    std::span<std::byte> memory() override {
        return {reinterpret_cast<std::byte*>(module_.w2c_memory.data), static_cast<std::size_t>(module_.w2c_memory.size)};
    }

    std::uint64_t memory_pages() const override { return module_.w2c_memory.pages; }

private:
    template <class Body>
    Trap call(Body body) {
        if (spent_) return Trap::other;
        last_ = corvane_wasm_call(
            &module_.w2c_memory, [](void* b) { (*static_cast<Body*>(b))(); }, &body);
        spent_ = last_ != WASM_RT_TRAP_NONE;
        return trap_of(last_);
    }

    typename Api::Module module_{};
    w2c_env env_{};
    wasm_rt_trap_t last_ = WASM_RT_TRAP_NONE;
    bool spent_ = false;
};

template <class Api>
Result<std::unique_ptr<Instance>> start_instance() {
    auto instance = std::make_unique<ModuleInstance<Api>>();
    if (auto started = instance->start(); !started) return std::unexpected(started.error());
    return std::unique_ptr<Instance>(std::move(instance));
}

class SimdDenoiser final : public Denoiser {
public:
    explicit SimdDenoiser(std::unique_ptr<Instance> module) : module_(std::move(module)) {}

    Result<void> start() {
        constexpr auto bytes = static_cast<std::uint32_t>(denoise_frame_len * sizeof(float));
        if (module_->create_state(state_) != Trap::none || module_->malloc(bytes, in_) != Trap::none ||
            module_->malloc(bytes, out_) != Trap::none) {
            return fail("create RNNoise state: the module trapped");
        }
        if (state_ == 0 || in_ == 0 || out_ == 0) return fail("create RNNoise state: out of module memory");
        return {};
    }

    float process_frame(std::span<const float, denoise_frame_len> in, std::span<float, denoise_frame_len> out) override {
        if (!spent_) {
            // The module's memory is little-endian like the host; it may move when it grows.
            std::memcpy(module_->memory().data() + in_, in.data(), in.size_bytes());
            float vad = 0.0F;
            const Trap trap = module_->process_frame(state_, out_, in_, vad);
            if (trap == Trap::none) {
                std::memcpy(out.data(), module_->memory().data() + out_, out.size_bytes());
                return vad;
            }
            spent_ = true;
            log::error(log_target, "RNNoise trapped ({}); the microphone goes on unfiltered", trap_name(trap));
        }
        std::ranges::copy(in, out.begin());
        return 0.0F;
    }

private:
    std::unique_ptr<Instance> module_;
    std::uint32_t state_ = 0;
    std::uint32_t in_ = 0;
    std::uint32_t out_ = 0;
    bool spent_ = false;
};

}  // namespace

Build build_for_this_processor() {
    __builtin_cpu_init();
    return choose_build(__builtin_cpu_supports("sse4.1") != 0);
}

const char* build_name(Build build) { return build == Build::sse41 ? "sse4.1" : "baseline"; }

Result<std::unique_ptr<Instance>> make_instance(Build build) {
    wasm_rt_init();  // once per process, whichever thread comes first
    if (build == Build::sse41) {
        if (build_for_this_processor() != Build::sse41) return fail("RNNoise SSE4.1 build: this processor lacks SSE4.1");
        return start_instance<sse41_api>();
    }
    return start_instance<baseline_api>();
}

Result<std::unique_ptr<Denoiser>> make_denoiser(Build build) {
    auto module = make_instance(build);
    if (!module) return std::unexpected(std::move(module).error());
    return make_denoiser(std::move(*module));
}

Result<std::unique_ptr<Denoiser>> make_denoiser(std::unique_ptr<Instance> module) {
    auto d = std::make_unique<SimdDenoiser>(std::move(module));
    if (auto started = d->start(); !started) return std::unexpected(started.error());
    return std::unique_ptr<Denoiser>(std::move(d));
}

}  // namespace corvane::audio::rnnoise

namespace corvane::audio {

Result<std::unique_ptr<Denoiser>> make_rnnoise_denoiser() { return rnnoise::make_denoiser(rnnoise::build_for_this_processor()); }

}  // namespace corvane::audio
