// Prints the security policy the program serves its pages with (script hashes of the embedded web
// application included), so the browser tests serve the built pages under the very same policy.
//
//   corvane-page-policy [OUTPUT_FILE]

#include <cstdio>
#include <fstream>

#include "config/embedded_assets.hpp"

int main(int argc, char** argv) {
    const auto assets = corvane::config::embedded_web_app();
    const std::string policy = corvane::config::page_security_policy(assets->script_hashes());
    if (argc < 2) {
        std::puts(policy.c_str());
        return 0;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << policy << '\n';
    return out.good() ? 0 : 1;
}
