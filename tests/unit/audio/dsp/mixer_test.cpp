#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "audio/dsp/mixer.hpp"

namespace corvane::audio {
namespace {

std::vector<std::int16_t> words(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> w(bytes.size() / 2);
    for (std::size_t i = 0; i < w.size(); ++i) {
        w[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
    return w;
}

template <class F>
auto on_fresh_thread(F f) {
    decltype(f()) result{};
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

TEST(InterleaveStereo, LeftThenRightPerSample) {
    std::vector<float> left(1600), right(1700);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = static_cast<float>(i);
    for (std::size_t i = 0; i < right.size(); ++i) right[i] = -static_cast<float>(i);
    const auto st = interleave_stereo(left, right);
    ASSERT_EQ(st.size(), 3200U);  // extra right samples ignored
    for (std::size_t i = 0; i < 1600; ++i) {
        ASSERT_EQ(st[2 * i], left[i]);
        ASSERT_EQ(st[2 * i + 1], right[i]);
    }
    EXPECT_EQ(encode_linear16(st).size(), 6400U);
    EXPECT_TRUE(interleave_stereo({}, right).empty());
    // A short right frame is padded with silence instead of being read past its end.
    EXPECT_EQ(interleave_stereo(std::vector<float>{1, 2, 3}, std::vector<float>{-1}),
              (std::vector<float>{1, -1, 2, 0, 3, 0}));
}

TEST(EncodeLinear16, RangesPerInput) {
    struct Case {
        float x;
        std::set<int> allowed;
    };
    const Case cases[] = {
        {0.0F, {-1, 0, 1}},
        {1.0F, {32766, 32767}},
        {3.5F, {32766, 32767}},
        {-1.0F, {-32768, -32767, -32766}},
        {-7.0F, {-32768, -32767, -32766}},
        {std::nanf(""), {0}},
        {0.5F, {16383, 16384}},  // 16383.5 plus dither
    };
    on_fresh_thread([&] {
        for (const auto& c : cases) {
            const auto w = words(encode_linear16(std::vector<float>(5000, c.x)));
            std::set<int> seen(w.begin(), w.end());
            for (int v : seen) EXPECT_TRUE(c.allowed.contains(v)) << c.x << " gave " << v;
            if (c.x == 0.0F) {
                EXPECT_EQ(seen, c.allowed);  // the dither is there, both ways
            }
        }
        return 0;
    });
}

// Reference for the dither sequence, from the definition.
std::vector<std::int16_t> reference(const std::vector<float>& xs, std::uint32_t state) {
    std::vector<std::int16_t> out;
    const auto step = [](std::uint32_t s) {
        if (s == 0) s = 0x6D985EA1U;
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    for (float x : xs) {
        const float c = std::isnan(x) ? x : std::fmin(std::fmax(x, -1.0F), 1.0F);
        const std::uint32_t d = step(state);
        const std::uint32_t e = step(d);
        state = e;
        const float y = (static_cast<float>(d) / 4294967296.0F - static_cast<float>(e) / 4294967296.0F) + c * 32767.0F;
        if (std::isnan(y)) {
            out.push_back(0);
            continue;
        }
        const float r = std::round(y);
        out.push_back(static_cast<std::int16_t>(r > 32767.0F ? 32767.0F : (r < -32768.0F ? -32768.0F : r)));
    }
    return out;
}

TEST(EncodeLinear16, FirstDrawsOnAFreshThread) {
    std::vector<float> xs;
    for (int i = 0; i < 4000; ++i) xs.push_back(std::sin(static_cast<float>(i) * 0.37F) * 1.2F);
    // Values whose scaled form lies at or next to a half, where rounding is easiest to get wrong.
    for (int k = -40; k <= 40; ++k) {
        const float half = (static_cast<float>(k) + 0.5F) / 32767.0F;
        xs.push_back(half);
        xs.push_back(std::nextafter(half, 1.0F));
        xs.push_back(std::nextafter(half, -1.0F));
    }
    xs.push_back(std::nanf(""));
    xs.push_back(0.25F);

    EXPECT_EQ(xorshift32(0x6D985EA1U), xorshift32(0U));
    const auto first = on_fresh_thread([&] {
        // An empty slice draws nothing.
        EXPECT_TRUE(encode_linear16({}).empty());
        return words(encode_linear16(xs));
    });
    EXPECT_EQ(first, reference(xs, 0x6D985EA1U));
    EXPECT_EQ(on_fresh_thread([&] { return words(encode_linear16(xs)); }), first);  // every thread starts alike

    // The same thread goes on where it stopped: two calls equal one call over both.
    const auto split = on_fresh_thread([&] {
        auto a = words(encode_linear16(std::span<const float>(xs.data(), 10)));
        const auto b = words(encode_linear16(std::span<const float>(xs.data() + 10, xs.size() - 10)));
        a.insert(a.end(), b.begin(), b.end());
        return a;
    });
    EXPECT_EQ(split, first);
}

TEST(EncodeLinear16, LittleEndianBytes) {
    const auto bytes = on_fresh_thread([] { return encode_linear16(std::vector<float>{-1.0F, 1.0F}); });
    ASSERT_EQ(bytes.size(), 4U);
    const auto w = words(bytes);
    // -32767 or thereabouts is 0x80xx: the high byte comes second.
    EXPECT_EQ(bytes[1], 0x80U);
    EXPECT_EQ(bytes[3], 0x7FU);
    EXPECT_LE(w[0], -32766);
}

}  // namespace
}  // namespace corvane::audio
