# Audio signal processing: the sinc resampler, the RNNoise denoiser, the microphone processor and
# the stereo mixer with its 16-bit encoder. Pure computation, no I/O.

# RNNoise: its SIMD module translated at build time, on our own runtime (dsp/rnnoise).
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/dsp/rnnoise ${CMAKE_CURRENT_BINARY_DIR}/dsp/rnnoise)

corvane_library(corvane_audio_dsp
  SOURCES resampler.cpp dsp/rnnoise/simd_rnnoise.cpp processor.cpp mixer.cpp
  DEPS corvane_common corvane_vad
  PRIVATE_DEPS corvane_rnnoise_simd_module)
