# Warnings as errors on our own code only. -Wnull-dereference is left out: with optimisation,
# GCC 12 reports it inside library headers (nlohmann, shared_ptr, asio) where no null can occur;
# the sanitizer build checks real dereferences. -Wrestrict and -Wmaybe-uninitialized stay
# warnings in optimised builds: GCC 12 at -O2/-O3 reports overlapping copies inside
# std::string's operator+ and uninitialised members of engaged std::optional<std::string>s,
# where neither can happen, which broke the release preset (and so scripts/bench).
function(corvane_strict target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-error=restrict -Wno-error=maybe-uninitialized>)
endfunction()

# The include root of the module a library's folder belongs to (src/<module>, src/plugins/<name>,
# config, vad): a folder in the build tree holding one link, named as the includes spell the
# module ("audio/...", "plugins/deep_link/..."), to the module's sources. A library exports only
# this root, so that it sees the headers of the libraries it links and no others: audio, which
# never links the shell, cannot include a shell header either. Empty for folders outside these
# modules (tests, benchmarks, tools), which keep the whole tree.
function(corvane_module_root out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" parts "${rel}")
  list(LENGTH parts n)
  list(GET parts 0 first)
  set(module "")
  if(first STREQUAL "src" AND n GREATER 1)
    list(GET parts 1 second)
    if(second STREQUAL "plugins" AND n GREATER 2)
      list(GET parts 2 third)
      set(module "plugins/${third}")
      set(source ${CMAKE_SOURCE_DIR}/src/plugins/${third})
    else()
      set(module "${second}")
      set(source ${CMAKE_SOURCE_DIR}/src/${second})
    endif()
  elseif(first STREQUAL "config" OR first STREQUAL "vad")
    set(module "${first}")
    set(source ${CMAKE_SOURCE_DIR}/${first})
  endif()
  if(module STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "/" "_" flat "${module}")
  set(root ${CMAKE_BINARY_DIR}/include-roots/${flat})
  if(NOT EXISTS ${root}/${module})
    get_filename_component(parent ${root}/${module} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${module} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# A library of ours: corvane_library(name SOURCES ... DEPS ...)
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  corvane_module_root(root)
  if(root)
    target_include_directories(${name} PUBLIC ${root})
  else()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  corvane_strict(${name})
endfunction()

# A GoogleTest program registered with ctest under a label (unit, integration, e2e); LOCK names
# a ctest resource lock its tests hold (for example the daemon's fixed ports).
function(corvane_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;LOCK" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  corvane_strict(${name})
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()
