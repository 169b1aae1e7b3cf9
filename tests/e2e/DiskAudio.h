#pragma once
// The file SDL's disk audio driver writes the mixed output to, at the pace of real time: 16-bit
// stereo at 44.1 kHz (the format the audio engine opens), so a stretch of bytes is a stretch of time.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

struct DiskAudio {
    static constexpr size_t kBytesPerSecond = 44100 * 2 * 2;

    // Bytes written so far.
    size_t written() const {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return in ? static_cast<size_t>(in.tellg()) : 0;
    }
    // Samples well above the noise floor between two byte offsets.
    size_t loudSamples(size_t from, size_t to) const {
        std::ifstream in(path, std::ios::binary);
        from &= ~size_t(1);
        if (!in || to <= from) return 0;
        std::vector<char> bytes(to - from);
        in.seekg(static_cast<std::streamoff>(from));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        size_t loud = 0;
        for (size_t i = 0; i + 1 < static_cast<size_t>(in.gcount()); i += 2) {
            auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
            loud += v > 300 || v < -300;
        }
        return loud;
    }

    std::string path;
};

} // namespace e2e
