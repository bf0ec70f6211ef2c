// GCC's comparison tracing also reports comparisons of floating-point values, which the
// libFuzzer engine has no hooks for; they carry nothing it could steer by, so they are dropped.
extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
