// The crash reporter's HTTP transport against a local ingest stand-in.
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "common/json.hpp"
#include "lib/crash_reporter.hpp"

namespace corvane::lib {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// Accepts one request on 127.0.0.1 and answers it with `status`.
class IngestStandIn {
public:
    explicit IngestStandIn(http::status status) : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this, status] {
            tcp::socket socket(io_);
            acceptor_.accept(socket);
            beast::flat_buffer buf;
            http::read(socket, buf, request);
            http::response<http::string_body> res{status, 11};
            res.body() = R"({"id":"x"})";
            res.prepare_payload();
            http::write(socket, res);
            beast::error_code ec;
            socket.shutdown(tcp::socket::shutdown_both, ec);
        });
    }
    ~IngestStandIn() { thread_.join(); }
    [[nodiscard]] unsigned short port() const { return acceptor_.local_endpoint().port(); }

    http::request<http::string_body> request;

private:
    boost::asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

TEST(CrashReportTransport, PostsTheReportToTheIngest) {
    IngestStandIn ingest(http::status::ok);
    CrashReporterOptions o;
    o.release = init_release_name();
    CrashReporter r(*parse_crash_endpoint(fmt::format("http://0123456789abcdef0123456789abcdef@127.0.0.1:{}/42",
                                                      ingest.port())),
                    o, curl_transport());
    auto status = r.report_fatal("fatal: configuration thread died");
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 200);
    EXPECT_EQ(ingest.request.method(), http::verb::post);
    EXPECT_EQ(ingest.request.target(), "/api/42/store/");
    EXPECT_EQ(ingest.request[http::field::content_type], "application/json");
    EXPECT_NE(std::string(ingest.request["X-Crash-Auth"]).find("crash_client=corvane-hud@0.1.0"), std::string::npos);
    auto body = parse_json(ingest.request.body());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->at("message").at("formatted"), "fatal: configuration thread died");
}

TEST(CrashReportTransport, AnErrorStatusFromTheIngestIsAFailureNotADelivery) {
    for (const auto status : {http::status::bad_request, http::status::too_many_requests,
                              http::status::internal_server_error, http::status::moved_permanently}) {
        IngestStandIn ingest(status);
        CrashReporter r(*parse_crash_endpoint(fmt::format("http://0123456789abcdef0123456789abcdef@127.0.0.1:{}/42",
                                                          ingest.port())),
                        CrashReporterOptions{}, curl_transport());
        auto delivered = r.report_fatal("x");
        ASSERT_FALSE(delivered) << static_cast<int>(status);
        EXPECT_EQ(delivered.error().message(), fmt::format("crash report: HTTP status {}", static_cast<int>(status)));
    }
}

TEST(CrashReportTransport, AnUnreachableIngestIsAnError) {
    unsigned short port = 0;
    {
        boost::asio::io_context io;
        tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = a.local_endpoint().port();
    }  // closed again: nothing listens there now
    CrashReporter r(*parse_crash_endpoint(fmt::format("http://0123456789abcdef0123456789abcdef@127.0.0.1:{}/42", port)),
                    CrashReporterOptions{}, curl_transport());
    auto status = r.report_fatal("x");
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message().starts_with("crash report: ")) << status.error().message();
}

}  // namespace
}  // namespace corvane::lib
