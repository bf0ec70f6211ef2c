# The microphone and loopback capture threads and the output-route check. The core takes its
# resampler from outside (tests give their own); corvane_audio_capture adds the program's
# defaults: the installed platform backends and the sinc resampler.
corvane_library(corvane_audio_capture_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/downmix.cpp ${CMAKE_CURRENT_LIST_DIR}/chunk_assembler.cpp
          ${CMAKE_CURRENT_LIST_DIR}/mic_diagnostics.cpp ${CMAKE_CURRENT_LIST_DIR}/mic_capture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/loopback_capture.cpp ${CMAKE_CURRENT_LIST_DIR}/output_route.cpp
  DEPS corvane_audio_common corvane_platform corvane_common)

corvane_library(corvane_audio_capture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_resampler.cpp ${CMAKE_CURRENT_LIST_DIR}/capture_defaults.cpp
  DEPS corvane_audio_capture_core corvane_audio_dsp)
