#include "audio/record/wav_recorder.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "audio/log_targets.hpp"
#include "common/private_file.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBufferBytes = 8192;

void put_u32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::array<std::uint8_t, kWavHeaderBytes> header(std::uint32_t data_bytes) {
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put_u32(h.data() + 4, 36 + data_bytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put_u32(h.data() + 16, 16);
    put_u16(h.data() + 20, 1);       // integer PCM
    put_u16(h.data() + 22, kStreamChannels);
    put_u32(h.data() + 24, kStreamRate);
    put_u32(h.data() + 28, kWavBytesPerSecond);
    put_u16(h.data() + 32, kStreamChannels * kStreamBytesPerSample);  // block alignment
    put_u16(h.data() + 34, 16);      // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    put_u32(h.data() + 40, data_bytes);
    return h;
}

Error io_error(std::string what) { return Error(std::move(what) + ": " + std::strerror(errno)); }

bool inside(const fs::path& base, const fs::path& p) {
    auto [b, q] = std::mismatch(base.begin(), base.end(), p.begin(), p.end());
    return b == base.end() && q != p.end();
}

}  // namespace

Result<fs::path> resolve_recording_path(const fs::path& requested, const fs::path& log_dir) {
    std::error_code ec;
    fs::create_directories(log_dir, ec);
    const fs::path base = fs::canonical(log_dir, ec);
    if (ec) return fail("application log directory unavailable: {}", ec.message());
    const fs::path wanted = fs::weakly_canonical(fs::absolute(requested, ec), ec);
    if (ec) return fail("cannot resolve {}: {}", requested.string(), ec.message());
    if (!inside(base, wanted)) return fail("{} is outside the application log directory", requested.string());
    // A dangling link as the last component is not resolved above; it could point anywhere.
    if (fs::is_symlink(fs::symlink_status(wanted, ec))) return fail("{} is a symbolic link", requested.string());
    return wanted;
}

WavRecorder::WavRecorder(std::FILE* file, std::uint64_t max_data_bytes) : file_(file), max_data_bytes_(max_data_bytes) {
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
}

WavRecorder::~WavRecorder() {
    if (file_ != nullptr) (void)finalize();
}

std::unique_ptr<WavRecorder> WavRecorder::create(const fs::path& path, std::uint64_t max_data_bytes) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return nullptr;
    }
    std::FILE* f = create_private_file(path);
    if (f == nullptr) return nullptr;
    std::unique_ptr<WavRecorder> rec(new WavRecorder(f, max_data_bytes));
    const auto h = header(0);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) return nullptr;
    return rec;
}

Result<void> WavRecorder::write_sample(std::int16_t sample) {
    if (file_ == nullptr) return fail("recording is closed");
    if (full_) return {};
    if (data_bytes_ + 2 > max_data_bytes_) {
        full_ = true;
        log::warn(kMeetingLogTarget, "[meeting_log] recording stopped at {} data bytes: the WAV size limit is reached",
                  data_bytes_);
        return {};
    }
    const auto u = static_cast<std::uint16_t>(sample);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)};
    if (std::fwrite(bytes, 1, 2, file_) != 2) return std::unexpected(io_error("write WAV sample"));
    data_bytes_ += 2;
    since_refresh_ += 2;
    if (since_refresh_ >= kWavHeaderRefreshBytes) {
        since_refresh_ = 0;
        if (auto r = write_sizes(); !r) return r;
    }
    return {};
}

Result<void> WavRecorder::write_pcm(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
        if (auto r = write_sample(s); !r) return r;
    }
    return {};
}

Result<void> WavRecorder::write_sizes() {
    // The samples reach the file before the sizes that count them.
    if (std::fflush(file_) != 0) return std::unexpected(io_error("flush WAV data"));
    const auto h = header(static_cast<std::uint32_t>(data_bytes_));
    const int fd = ::fileno(file_);
    if (::pwrite(fd, h.data() + 4, 4, 4) != 4 || ::pwrite(fd, h.data() + 40, 4, 40) != 4)
        return std::unexpected(io_error("update WAV header"));
    return {};
}

Result<void> WavRecorder::finalize() {
    if (file_ == nullptr) return fail("recording is closed");
    auto r = write_sizes();
    close();
    return r;
}

void WavRecorder::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace corvane::audio
