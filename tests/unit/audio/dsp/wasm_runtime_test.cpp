#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "probe_module.h"

namespace {

constexpr std::uint32_t page = 65536;

// One probe instance; `run` calls into it guarded and reports how the call ended.
class Probe {
public:
    Probe() {
        wasm_rt_init();
        EXPECT_EQ(guarded([this] { wasm2c_probe_instantiate(&module_); }), WASM_RT_TRAP_NONE);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { wasm2c_probe_free(&module_); }

    wasm_rt_trap_t run(const std::function<void(w2c_probe*)>& body) {
        return guarded([&] { body(&module_); });
    }

    wasm_rt_memory_t& memory() { return module_.w2c_memory; }

private:
    wasm_rt_trap_t guarded(const std::function<void()>& body) {
        return corvane_wasm_call(
            &module_.w2c_memory, [](void* b) { (*static_cast<const std::function<void()>*>(b))(); },
            const_cast<std::function<void()>*>(&body));
    }

    w2c_probe module_{};
};

TEST(WasmRuntime, MemoryGrowsZeroedUpToItsLimitAndKeepsItsContents) {
    Probe p;
    u32 result = 0;
    ASSERT_EQ(p.run([&](w2c_probe* m) { w2c_probe_store(m, page - 4, 0x01020304U); }), WASM_RT_TRAP_NONE);

    ASSERT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_grow(m, 2); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 1U) << "memory.grow returns the size before";
    EXPECT_EQ(p.memory().pages, 3U);
    EXPECT_EQ(p.memory().size, 3U * page);
    ASSERT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_load(m, page - 4); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 0x01020304U);
    ASSERT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_load(m, 3 * page - 4); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 0U) << "new pages start zeroed";
    ASSERT_EQ(p.run([&](w2c_probe* m) { w2c_probe_store(m, 3 * page - 4, 7); }), WASM_RT_TRAP_NONE);

    // Past the declared maximum of four pages: refused, nothing changes.
    ASSERT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_grow(m, 2); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, UINT32_MAX);
    EXPECT_EQ(p.memory().pages, 3U);
    EXPECT_EQ(corvane_wasm_grow_memory(&p.memory(), UINT64_MAX), UINT64_MAX);
    ASSERT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_grow(m, 0); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 3U);
    ASSERT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_size(m); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 3U);
}

// Every access past the current size lands on a guard page and traps, loads whose value is unused
// included, up to the farthest address a 32-bit offset reaches; the same address works once grown.
TEST(WasmRuntime, AccessesPastTheMemoryTrapAsOutOfBounds) {
    struct Case {
        const char* what;
        std::function<void(w2c_probe*)> access;
    };
    const Case cases[] = {
        {"load at the end", [](w2c_probe* m) { (void)w2c_probe_load(m, page); }},
        {"load straddling the end", [](w2c_probe* m) { (void)w2c_probe_load(m, page - 2); }},
        {"load whose value is dropped", [](w2c_probe* m) { w2c_probe_touch(m, page); }},
        {"load at the last 32-bit address", [](w2c_probe* m) { (void)w2c_probe_load(m, UINT32_MAX); }},
        {"load with the largest offset", [](w2c_probe* m) { (void)w2c_probe_load_far(m, UINT32_MAX); }},
        {"store at the end", [](w2c_probe* m) { w2c_probe_store(m, page, 1); }},
        {"store far beyond", [](w2c_probe* m) { w2c_probe_store(m, 0x80000000U, 1); }},
    };
    for (const auto& c : cases) {
        Probe p;
        EXPECT_EQ(p.run(c.access), WASM_RT_TRAP_OOB) << c.what;
    }

    Probe p;
    u32 result = 1;
    ASSERT_EQ(p.run([&](w2c_probe* m) { w2c_probe_touch(m, page); }), WASM_RT_TRAP_OOB);
    ASSERT_EQ(p.run([&](w2c_probe* m) { (void)w2c_probe_grow(m, 1); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_load(m, page); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 0U);
}

TEST(WasmRuntime, EachTrapReturnsToTheGuardedCallWithItsKind) {
    Probe p;
    u32 result = 0;
    EXPECT_EQ(p.run([](w2c_probe* m) { w2c_probe_fail(m); }), WASM_RT_TRAP_UNREACHABLE);
    EXPECT_EQ(p.run([](w2c_probe* m) { (void)w2c_probe_divide(m, 1, 0); }), WASM_RT_TRAP_DIV_BY_ZERO);
    EXPECT_EQ(p.run([](w2c_probe* m) { (void)w2c_probe_divide(m, 0x80000000U, UINT32_MAX); }), WASM_RT_TRAP_INT_OVERFLOW);
    EXPECT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_divide(m, 42, 6); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 7U);
}

// A runaway recursion ends in a trap long before the native stack runs out, and the depth count is
// back where it was, so the next call has its whole budget.
TEST(WasmRuntime, RunawayRecursionTrapsAsExhaustionAndLeavesTheDepthCountIntact) {
    Probe p;
    EXPECT_EQ(p.run([](w2c_probe* m) { (void)w2c_probe_recurse(m, 0); }), WASM_RT_TRAP_EXHAUSTION);
    EXPECT_EQ(corvane_wasm_call_depth, 0U);
    EXPECT_EQ(p.run([](w2c_probe* m) { (void)w2c_probe_recurse(m, 0); }), WASM_RT_TRAP_EXHAUSTION);
    EXPECT_EQ(corvane_wasm_call_depth, 0U);
    u32 result = 0;
    EXPECT_EQ(p.run([&](w2c_probe* m) { result = w2c_probe_divide(m, 9, 3); }), WASM_RT_TRAP_NONE);
    EXPECT_EQ(result, 3U);
}

// A trap ends only the innermost guarded call; the outer one goes on.
TEST(WasmRuntime, GuardedCallsNest) {
    Probe outer;
    Probe inner;
    wasm_rt_trap_t inner_trap = WASM_RT_TRAP_NONE;
    u32 after = 0;
    EXPECT_EQ(outer.run([&](w2c_probe* m) {
        inner_trap = inner.run([](w2c_probe* i) { w2c_probe_store(i, page, 1); });
        after = w2c_probe_divide(m, 8, 2);
    }),
              WASM_RT_TRAP_NONE);
    EXPECT_EQ(inner_trap, WASM_RT_TRAP_OOB);
    EXPECT_EQ(after, 4U);
}

// Faults that are not the module's are left to whoever handled them before: here the default,
// which ends the process.
TEST(WasmRuntimeDeathTest, AFaultOutsideTheModuleMemoryIsNotTakenForATrap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Probe p;
            (void)p.run([](w2c_probe*) {
                volatile int* nowhere = nullptr;
                *nowhere = 1;
            });
        },
        "");
    EXPECT_DEATH(
        {
            wasm_rt_init();
            corvane_wasm_trap(WASM_RT_TRAP_UNREACHABLE);
        },
        "trapped outside a guarded call: unreachable");
}

}  // namespace
