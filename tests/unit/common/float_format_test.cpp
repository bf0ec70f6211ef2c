#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "common/float_format.hpp"

namespace corvane {
namespace {

TEST(FloatFormat, ShortestFormWithFractionOrExponent) {
    struct Case {
        float in;
        const char* out;
    };
    const Case cases[] = {
        {-100.0F, "-100.0"},
        {0.0F, "0.0"},
        {-0.0F, "-0.0"},
        {1.0F, "1.0"},
        {0.1F, "0.1"},
        {-42.5F, "-42.5"},
        {0.001234F, "0.001234"},
        {1e-7F, "1e-7"},
        {1.5e-7F, "1.5e-7"},
        {123456790.0F, "123456790.0"},
        {1e20F, "1e20"},
        {3.4028235e38F, "3.4028235e38"},
        {1.0e-45F, "1e-45"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_f32(c.in), c.out) << c.in;
}

TEST(FloatFormat, NonFiniteIsNull) {
    EXPECT_EQ(format_f32(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(format_f32(-std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(format_f32(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(FloatFormat, ReadsBackAsTheSameFloat) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    while (checked < 20000) {
        const std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f)) continue;
        const auto text = format_f32(f);
        float back = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc()) << text;
        ASSERT_EQ(p, text.data() + text.size()) << text;
        ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << text;
        ASSERT_TRUE(text.find('.') != std::string::npos || text.find('e') != std::string::npos) << text;
        ++checked;
    }
}

}  // namespace
}  // namespace corvane
