#include "platform/audio_device.hpp"

namespace corvane::platform {

std::string_view sample_type_name(SampleType type) {
    switch (type) {
        case SampleType::I8: return "i8";
        case SampleType::I16: return "i16";
        case SampleType::I32: return "i32";
        case SampleType::I64: return "i64";
        case SampleType::U8: return "u8";
        case SampleType::U16: return "u16";
        case SampleType::U32: return "u32";
        case SampleType::U64: return "u64";
        case SampleType::F32: return "f32";
        case SampleType::F64: return "f64";
    }
    return "unknown";
}

namespace {

Result<std::vector<DevicePtr>> devices_of(AudioHost& host, Direction wanted) {
    auto all = host.devices();
    if (!all) return std::unexpected(all.error());
    std::vector<DevicePtr> kept;
    for (auto& device : *all) {
        if (device->direction() != wanted) continue;
        auto formats = device->supported_formats();
        if (!formats || formats->empty()) continue;
        kept.push_back(std::move(device));
    }
    return kept;
}

}  // namespace

Result<std::vector<DevicePtr>> input_devices(AudioHost& host) { return devices_of(host, Direction::Capture); }
Result<std::vector<DevicePtr>> output_devices(AudioHost& host) { return devices_of(host, Direction::Playback); }

}  // namespace corvane::platform
