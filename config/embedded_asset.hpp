#pragma once
// One file of the embedded web application as the build generated it.

#include <cstddef>
#include <string_view>

namespace corvane::config {

struct EmbeddedAsset {
    std::string_view path;          // absolute, "/assets/index-1a2b.js"
    std::string_view content_type;  // decided from the file name when the table was generated
    const unsigned char* brotli;    // Brotli stream of the file's bytes
    std::size_t brotli_size;
    std::size_t size;  // bytes once decompressed
};

}  // namespace corvane::config
