#include "platform/linux/pulse_audio_host.hpp"

#include <cstring>

#include "platform/linux/pulse_connection.hpp"
#include "platform/linux/pulse_record_stream.hpp"

namespace corvane::platform::pulse {

SampleType offered_sample_type(pa_sample_format_t format) {
    return format == PA_SAMPLE_S16NE ? SampleType::I16 : SampleType::F32;
}

namespace {

constexpr const char* kClientName = "corvane-hud";

template <class F>
struct SampleOf;
template <class T>
struct SampleOf<std::function<void(std::span<const T>)>> {
    using type = T;
};

// Copies whole samples of T out of the server's bytes (which carry no alignment promise),
// keeping a partial sample for the next fragment.
template <class T>
class SampleCollector {
public:
    void add(const std::uint8_t* bytes, std::size_t n) { carry_.insert(carry_.end(), bytes, bytes + n); }
    void add_silence(std::size_t n) { carry_.insert(carry_.end(), n, std::uint8_t{0}); }
    // The whole samples added so far.
    std::span<const T> take() {
        const std::size_t whole = carry_.size() / sizeof(T);
        samples_.resize(whole);
        if (whole > 0) std::memcpy(samples_.data(), carry_.data(), whole * sizeof(T));
        carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(T)));
        return samples_;
    }

private:
    std::vector<std::uint8_t> carry_;
    std::vector<T> samples_;
};

class PulseInputStream final : public InputStream {
public:
    PulseInputStream(InputDataCallback on_data, StreamErrorCallback on_error)
        : on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}
    ~PulseInputStream() override {
        stream_.reset();      // no callback after this
        connection_.reset();  // the last holder stops the loop's thread
    }
    PulseInputStream(const PulseInputStream&) = delete;
    PulseInputStream& operator=(const PulseInputStream&) = delete;

    Result<void> open(const StreamConfig& config, const std::string& source) {
        pa_sample_spec spec{};
        spec.rate = config.sample_rate;
        spec.channels = static_cast<std::uint8_t>(config.channels);
        if (std::holds_alternative<std::function<void(std::span<const float>)>>(on_data_)) {
            spec.format = PA_SAMPLE_FLOAT32NE;
        } else if (std::holds_alternative<std::function<void(std::span<const std::int16_t>)>>(on_data_)) {
            spec.format = PA_SAMPLE_S16NE;
        } else {
            return fail("unsupported sample format: {}", sample_type_name(SampleType::U16));
        }
        if (config.channels == 0 || config.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec)) {
            return fail("invalid stream configuration: {} channels at {} Hz", config.channels, config.sample_rate);
        }
        auto connection = Connection::shared(kClientName);
        if (!connection) return std::unexpected(connection.error());
        connection_ = *connection;
        auto stream = RecordStream::connect(
            connection_, "microphone", spec, source, [this](pa_stream* s, std::size_t readable) { drain(s, readable); },
            [this](const Error& e) {
                if (on_error_) on_error_(e);
            });
        if (!stream) return std::unexpected(stream.error());
        stream_ = std::move(*stream);
        return {};
    }

    Result<void> play() override { return stream_->set_corked(false); }

private:
    // Loop thread, lock held. The server hands the fragment over in the pieces the device
    // rendered, often a few ms each; the callback gets the fragment as one buffer, so the
    // capture thread wakes once for it. Nothing arrives while this runs on the loop's thread:
    // `readable` is all there is.
    void drain(pa_stream* s, std::size_t readable) {
        std::visit(
            [&](auto& callback) {
                using T = typename SampleOf<std::decay_t<decltype(callback)>>::type;
                SampleCollector<T>& samples = collector<T>();
                // Each call into the library costs a system call (it checks the process id):
                // one peek and one drop per piece, and none to find out that nothing is left.
                for (std::size_t taken = 0; taken < readable;) {
                    const void* data = nullptr;
                    std::size_t n = 0;
                    if (pa_stream_peek(s, &data, &n) < 0) {
                        if (on_error_) on_error_(stream_->connection().failure("pa_stream_peek"));
                        break;
                    }
                    if (n == 0) break;
                    taken += n;
                    // A hole in the recording is heard as silence.
                    if (data == nullptr) {
                        samples.add_silence(n);
                    } else {
                        samples.add(static_cast<const std::uint8_t*>(data), n);
                    }
                    pa_stream_drop(s);
                }
                auto whole = samples.take();
                if (callback && !whole.empty()) callback(whole);
            },
            on_data_);
    }

    template <class T>
    SampleCollector<T>& collector() {
        if constexpr (std::is_same_v<T, float>) {
            return f32_;
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            return i16_;
        } else {
            return u16_;
        }
    }

    InputDataCallback on_data_;
    StreamErrorCallback on_error_;
    std::shared_ptr<Connection> connection_;
    std::unique_ptr<RecordStream> stream_;
    SampleCollector<float> f32_;
    SampleCollector<std::int16_t> i16_;
    SampleCollector<std::uint16_t> u16_;
};

class PulseDevice final : public AudioDevice {
public:
    PulseDevice(Direction direction, std::string pa_name, std::string description, pa_sample_spec spec)
        : direction_(direction), pa_name_(std::move(pa_name)), description_(std::move(description)), spec_(spec) {}

    Direction direction() const override { return direction_; }

    Result<std::string> name() const override { return description_.empty() ? pa_name_ : description_; }

    Result<std::vector<StreamFormat>> supported_formats() const override {
        if (!pa_sample_spec_valid(&spec_)) return std::vector<StreamFormat>{};
        return std::vector<StreamFormat>{native_format()};
    }

    Result<StreamFormat> default_input_format() const override {
        if (direction_ != Direction::Capture) return fail("'{}' is not a capture device", description_);
        if (!pa_sample_spec_valid(&spec_)) return fail("'{}' reports no valid sample format", description_);
        return native_format();
    }

    Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig& config, InputDataCallback on_data,
                                                            StreamErrorCallback on_error) override {
        if (direction_ != Direction::Capture) return fail("'{}' is not a capture device", description_);
        auto stream = std::make_unique<PulseInputStream>(std::move(on_data), std::move(on_error));
        if (auto r = stream->open(config, pa_name_); !r) return std::unexpected(r.error());
        return std::unique_ptr<InputStream>(std::move(stream));
    }

private:
    StreamFormat native_format() const {
        return StreamFormat{spec_.channels, spec_.rate, offered_sample_type(spec_.format)};
    }

    Direction direction_;
    std::string pa_name_;
    std::string description_;
    pa_sample_spec spec_;
};

}  // namespace

bool usable_as_microphone(const SourceInfo& source) { return !source.is_monitor && !source.unplugged; }

Result<DeviceListing> PulseAudioHost::listing() {
    // Calls from the main thread and a starting capture's thread take turns: one watch, one
    // connection for both.
    std::lock_guard guard(mu_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!watch_ || !watch_->good()) {
            watch_.reset();
            auto started = DeviceWatch::start(kClientName, timeout_);
            if (!started) return std::unexpected(started.error());
            watch_ = std::move(*started);
        }
        auto answer = watch_->listing(std::chrono::steady_clock::now() + timeout_);
        // A server that went away since the last call may be back already: once more, anew.
        if (answer || watch_->good()) return answer;
    }
    return fail("the sound server went away while it was asked for its devices");
}

Result<std::vector<DevicePtr>> PulseAudioHost::devices() {
    auto listing = this->listing();
    if (!listing) return std::unexpected(listing.error());
    // The first entry of a list is what the page shows as chosen while nothing is, and a capture
    // with no device named records from the server's default source: the two must be the same.
    put_default_first(listing->sinks, listing->server.default_sink);
    put_default_first(listing->sources, listing->server.default_source);
    std::vector<DevicePtr> out;
    // A device whose active port has nothing plugged in is not active.
    for (const auto& s : listing->sinks) {
        if (s.unplugged) continue;
        out.push_back(std::make_shared<PulseDevice>(Direction::Playback, s.name, s.description, s.spec));
    }
    for (const auto& s : listing->sources) {
        if (!usable_as_microphone(s)) continue;
        out.push_back(std::make_shared<PulseDevice>(Direction::Capture, s.name, s.description, s.spec));
    }
    return out;
}

DevicePtr PulseAudioHost::default_input_device() {
    auto listing = this->listing();
    if (!listing || listing->server.default_source.empty()) return nullptr;
    for (const auto& s : listing->sources) {
        if (s.name != listing->server.default_source) continue;
        if (!usable_as_microphone(s)) return nullptr;
        return std::make_shared<PulseDevice>(Direction::Capture, s.name, s.description, s.spec);
    }
    return nullptr;
}

}  // namespace corvane::platform::pulse
