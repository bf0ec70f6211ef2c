# Every dependency comes from Debian's packages (installed by scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Asio and Beast are compiled once, in src/common/asio_impl.cpp; everything that includes them
# links corvane_asio to get the same configuration.
add_library(corvane_asio_config INTERFACE)
target_compile_definitions(corvane_asio_config INTERFACE
  BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION
  BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_DISABLE_BOOST_COROUTINE)
target_link_libraries(corvane_asio_config INTERFACE Boost::headers OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
