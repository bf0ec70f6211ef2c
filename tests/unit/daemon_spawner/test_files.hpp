#pragma once
// The shared temporary folder, and a file written into it with its folders.

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.hpp"

namespace corvane::testing {

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace corvane::testing
