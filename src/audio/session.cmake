# The capture session: commands, streaming request, service messages and events, the pipeline
# with reconnection, the session loop and its gating, meeting log, recording and retention.
set(_s ${CMAKE_CURRENT_LIST_DIR})
corvane_library(corvane_audio_session
  SOURCES ${_s}/env_flags.cpp ${_s}/capture_config.cpp ${_s}/request.cpp ${_s}/audio_event.cpp
          ${_s}/bridge_message.cpp ${_s}/private_file.cpp ${_s}/meeting_log.cpp ${_s}/wav_recorder.cpp
          ${_s}/retention.cpp ${_s}/gating.cpp ${_s}/ws_connection.cpp ${_s}/reader.cpp ${_s}/session.cpp
          ${_s}/capture_thread.cpp ${_s}/pipeline.cpp ${_s}/audio_commands.cpp ${_s}/dsp_steps.cpp
  DEPS corvane_audio_common corvane_audio_dsp corvane_shell_core corvane_common corvane_asio)
unset(_s)
