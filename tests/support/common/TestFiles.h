#pragma once
// Files the fixtures lay out for a test: pictures of known sizes, scratch files, the shipped resources.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// The first bytes of a PNG: signature and the IHDR chunk, enough for its size to be read.
inline std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

// Writes bytes to root/rel, making the folders on the way.
inline void writeFileUnder(const std::string& root, const std::string& rel, const std::string& bytes) {
    auto path = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The shipped resources folder (tests run with the repository as working folder).
inline std::string repoResources() { return (std::filesystem::current_path() / "Resources").string(); }

} // namespace testsupport
