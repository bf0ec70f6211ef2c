#pragma once
// A loopback HTTPS server for tests, with the certificate of fixtures/: serves fixed bodies by
// path and records what was asked for. It can also serve plain HTTP on a port the test names,
// for builds whose update endpoint is a loopback address.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::testing {

// A self-signed certificate for `host` (a DNS name, also valid for 127.0.0.1) and its key,
// written as `dir`/<host>.pem and `dir`/<host>.key; returns the certificate's path.
std::filesystem::path write_self_signed(const std::string& host, const std::filesystem::path& dir);

struct PlainHttp {
    std::uint16_t port;
};

class HttpsServer {
public:
    HttpsServer();
    explicit HttpsServer(PlainHttp plain);
    // Serves with the given certificate chain and key instead of the fixture's.
    HttpsServer(const std::filesystem::path& cert, const std::filesystem::path& key);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] std::vector<std::string> requested() const;
    // Whether `path` has been asked for, waiting up to `limit` for it.
    [[nodiscard]] bool wait_for_request(const std::string& path, std::chrono::seconds limit) const;
    void serve(const std::string& path, std::string body);
    // Answers `path` with a body that never ends: a byte every 200 ms.
    void trickle(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

// A loopback HTTP proxy that answers every CONNECT by tunnelling to 127.0.0.1:`port`, whatever
// host was asked for: a program that uses it through https_proxy reaches the test's server under
// the real host's name.
class ConnectProxy {
public:
    explicit ConnectProxy(std::uint16_t port);
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    [[nodiscard]] std::string url() const;
    // The CONNECT targets asked for, in order ("host:port").
    [[nodiscard]] std::vector<std::string> targets() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::testing
