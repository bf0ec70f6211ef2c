#pragma once
// Signal levels in dBFS, as the gating rules and the level events read them.

#include <span>

namespace corvane::audio {

// 20·log10(rms), -100.0 for an empty frame or rms below 1e-10.
[[nodiscard]] float level_dbfs(std::span<const float> frame);

}  // namespace corvane::audio
