#include "stream_sink_server.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace corvane::testing {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = net::ip::tcp;

StreamSinkServer::StreamSinkServer()
    : acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    accept_one();
    thread_ = std::thread([this] { io_.run(); });
}

StreamSinkServer::~StreamSinkServer() {
    io_.stop();
    thread_.join();
}

void StreamSinkServer::accept_one() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        {
            std::lock_guard lock(mu_);
            ++connections_;
        }
        auto stream = std::make_shared<ws::stream<tcp::socket>>(std::move(socket));
        stream->async_accept([this, stream](beast::error_code aec) {
            if (aec) return;
            auto buffer = std::make_shared<beast::flat_buffer>();
            auto read = std::make_shared<std::function<void()>>();
            *read = [this, stream, buffer, read] {
                stream->async_read(*buffer, [this, stream, buffer, read](beast::error_code rec, std::size_t) {
                    if (rec) {
                        *read = nullptr;  // ends the cycle of references
                        return;
                    }
                    const auto data = buffer->data();
                    const auto* bytes = static_cast<const std::uint8_t*>(data.data());
                    {
                        std::lock_guard lock(mu_);
                        if (stream->got_text()) {
                            texts_.emplace_back(reinterpret_cast<const char*>(bytes), data.size());
                        } else {
                            frames_.emplace_back(bytes, bytes + data.size());
                            frame_times_.push_back(std::chrono::steady_clock::now());
                        }
                    }
                    buffer->consume(buffer->size());
                    (*read)();
                });
            };
            (*read)();
        });
        accept_one();
    });
}

std::vector<std::string> StreamSinkServer::texts() const {
    std::lock_guard lock(mu_);
    return texts_;
}

std::vector<std::vector<std::uint8_t>> StreamSinkServer::frames() const {
    std::lock_guard lock(mu_);
    return frames_;
}

std::vector<std::chrono::steady_clock::time_point> StreamSinkServer::frame_times() const {
    std::lock_guard lock(mu_);
    return frame_times_;
}

int StreamSinkServer::connections() const {
    std::lock_guard lock(mu_);
    return connections_;
}

}  // namespace corvane::testing
