#pragma once
// The JSON form of 32-bit floats on the wire to the web application: the shortest decimal text
// that reads back as the same float, always with a fraction or an exponent ("-100.0", "1e-7"),
// and null for infinities and NaN.

#include <string>

namespace corvane {

void append_f32(std::string& out, float value);
[[nodiscard]] std::string format_f32(float value);

}  // namespace corvane
