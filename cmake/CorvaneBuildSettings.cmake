# Values fixed when the program is built. They are cache variables so that a packaging build
# (or a test build) can set its own without touching the code.
set(CORVANE_APP_IDENTIFIER "com.corvane.desktop" CACHE STRING "application identifier")
# The cloud REST origin (scheme, host and an optional port). The web application and the pages'
# security policy both take it from here, and the cloud sockets use the same host; the presets
# point test and development builds at the local stand-in (dev/cloud), release builds at the
# production host. Nothing at run time changes it.
set(CORVANE_API_ORIGIN "https://api.corvane.com" CACHE STRING "cloud REST origin")
# An optimised build for the benchmarks that need a signed-in user (the "bench" preset): its cloud,
# content and crash origins may be the stand-ins on loopback over plain HTTP. It is never a
# product: updates stay HTTPS-only and it shares no folder with the release build.
option(CORVANE_BENCH_STAND_INS "release build against the local stand-ins, for benchmarks only" OFF)
set(corvane_bench_loopback "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])(:[0-9]+)?$")
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CORVANE_BENCH_STAND_INS AND CORVANE_API_ORIGIN MATCHES "${corvane_bench_loopback}")
  set(corvane_release_plain_ok TRUE)
else()
  set(corvane_release_plain_ok FALSE)
endif()
if(NOT CORVANE_API_ORIGIN MATCHES "^(https?)://([a-z0-9.-]+|\\[[0-9a-f:]+\\])(:[0-9]+)?$")
  message(FATAL_ERROR "CORVANE_API_ORIGIN must be scheme://host[:port] with no path: ${CORVANE_API_ORIGIN}")
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CMAKE_MATCH_1 STREQUAL "https" AND NOT corvane_release_plain_ok)
  message(FATAL_ERROR "A release build talks to the cloud over https only: ${CORVANE_API_ORIGIN}")
endif()
string(REGEX REPLACE "^http" "ws" CORVANE_API_WS_ORIGIN "${CORVANE_API_ORIGIN}")
set(CORVANE_API_STAGING_HOST "api.staging.corvane.com" CACHE STRING "cloud API host (staging)")
set(CORVANE_CONTENT_HOST "content.corvane.com" CACHE STRING "content host, also serves the update manifest")
# Where meeting recordings are played from (scheme, host, optional port): the content host, or
# in development and test builds the cloud stand-in, which serves the seeded recordings.
set(CORVANE_CONTENT_ORIGIN "https://${CORVANE_CONTENT_HOST}" CACHE STRING "origin meeting recordings play from")
if(NOT CORVANE_CONTENT_ORIGIN MATCHES "^(https?)://([a-z0-9.-]+|\\[[0-9a-f:]+\\])(:[0-9]+)?$")
  message(FATAL_ERROR "CORVANE_CONTENT_ORIGIN must be scheme://host[:port] with no path: ${CORVANE_CONTENT_ORIGIN}")
endif()
# The scheme is kept before the next test: a MATCHES in parentheses is evaluated first and resets
# CMAKE_MATCH_1, which turned the product's https origin into a refused one.
set(corvane_content_scheme "${CMAKE_MATCH_1}")
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT corvane_content_scheme STREQUAL "https"
   AND NOT (CORVANE_BENCH_STAND_INS AND CORVANE_CONTENT_ORIGIN MATCHES "${corvane_bench_loopback}"))
  message(FATAL_ERROR "A release build plays recordings over https only: ${CORVANE_CONTENT_ORIGIN}")
endif()
# The public booking site (a booking link is this address, "/" and the type's link) and the
# assistant's scheduling address that meetings can be forwarded to.
set(CORVANE_BOOKING_SITE "https://book.corvane.com" CACHE STRING "booking site address")
set(CORVANE_SCHEDULING_EMAIL "schedule@corvane.com" CACHE STRING "the assistant's scheduling e-mail address")
set(CORVANE_CRASH_INGEST_HOST "ingest.corvane-crash.com" CACHE STRING "crash-report ingest host (its subdomains are allowed)")
# The crash-report endpoint, the update manifest and the key that verifies update packages. The
# defaults are the product's (the ingest, the content host over HTTPS, the product key); the
# presets point development and test builds at the cloud stand-in (dev/cloud) on loopback, with
# a test key whose secret half only dev/cloud holds, to sign its packages.
set(CORVANE_CRASH_ENDPOINT
  "https://5c1f0e8a9b2d4c7e8f6a1b3c5d7e9f02@o4508123456789.ingest.corvane-crash.com/45081234567901"
  CACHE STRING "crash-report endpoint in connection-string form")
set(CORVANE_UPDATER_MANIFEST_URL "https://${CORVANE_CONTENT_HOST}/desktop/latest.json"
  CACHE STRING "update manifest URL (updates and installation repair)")
set(CORVANE_UPDATER_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEU2NjM4NUYzNTc1RkE1RkYKUldUL3BWOVg4NFZqNXVMR25pajRtUjdzMkd4S0VjRTgwNzg1M0YrMVFPOGVYRGdha0VLSnlYUmwK"
  CACHE STRING "base64 of the minisign public-key file that verifies update packages")
# Plain HTTP for the manifest and the packages only from loopback, and never in a release build:
# what arrives that way is installed.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CORVANE_LOOPBACK_HTTP_UPDATES OFF)
else()
  set(CORVANE_LOOPBACK_HTTP_UPDATES ON)
endif()
set(corvane_loopback_http "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])(:[0-9]+)?/")
if(NOT CORVANE_UPDATER_MANIFEST_URL MATCHES "^https://[^/:]"
   AND NOT (CORVANE_LOOPBACK_HTTP_UPDATES AND CORVANE_UPDATER_MANIFEST_URL MATCHES "${corvane_loopback_http}"))
  message(FATAL_ERROR "The update manifest is fetched over https (plain http from loopback only, and not in a "
                      "release build): ${CORVANE_UPDATER_MANIFEST_URL}")
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CORVANE_CRASH_ENDPOINT MATCHES "^https://"
   AND NOT (CORVANE_BENCH_STAND_INS AND CORVANE_CRASH_ENDPOINT MATCHES "^http://[0-9a-f]+@127\\.0\\.0\\.1:[0-9]+/"))
  message(FATAL_ERROR "A release build reports crashes over https only: ${CORVANE_CRASH_ENDPOINT}")
endif()
if(CORVANE_LOOPBACK_HTTP_UPDATES)
  set(CORVANE_LOOPBACK_HTTP_UPDATES_CPP true)
else()
  set(CORVANE_LOOPBACK_HTTP_UPDATES_CPP false)
endif()

set(CORVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/config/build_settings.hpp.in
  ${CORVANE_GENERATED_DIR}/config/build_settings.hpp @ONLY)
