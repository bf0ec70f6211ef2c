# Pieces of the audio module that the capture threads and the session share.
corvane_library(corvane_audio_common
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/chunk_channel.cpp ${CMAKE_CURRENT_LIST_DIR}/artifact_names.cpp
  DEPS corvane_common corvane_asio)
