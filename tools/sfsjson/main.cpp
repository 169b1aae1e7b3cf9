// sfsjson: converts between the binary form of the game-server protocol and typed JSON.
//   sfsjson to-json   [--hex] [--compact] [FILE]    binary (raw object/array or packets) -> JSON
//   sfsjson to-binary [--hex] [--packet] [FILE]     JSON -> binary (raw, or one framed packet)
// Reads standard input without FILE; --hex reads (to-json) or writes (to-binary) hex text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/sfsjson/SfsJson.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: sfsjson to-json [--hex] [--compact] [FILE]\n"
                 "       sfsjson to-binary [--hex] [--packet] [FILE]\n");
    return 2;
}

bool readAll(const char* file, std::string& out) {
    if (!file) {
        out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    bool hex = false, packet = false, compact = false;
    const char* file = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hex")) hex = true;
        else if (!std::strcmp(argv[i], "--packet")) packet = true;
        else if (!std::strcmp(argv[i], "--compact")) compact = true;
        else if (argv[i][0] == '-' && argv[i][1]) return usage();
        else if (!file) file = argv[i];
        else return usage();
    }
    std::string input;
    if (!readAll(file, input)) {
        std::fprintf(stderr, "sfsjson: cannot read %s\n", file);
        return 1;
    }
    std::string out, error;
    if (mode == "to-json") {
        if (hex) {
            std::string bytes;
            if (!sfs::json::hexToBytes(input, bytes)) {
                std::fprintf(stderr, "sfsjson: bad hex input\n");
                return 1;
            }
            input.swap(bytes);
        }
        if (!sfs::json::binaryToJson(input, out, &error, !compact)) {
            std::fprintf(stderr, "sfsjson: %s\n", error.c_str());
            return 1;
        }
        std::cout << out << "\n";
        return 0;
    }
    if (mode == "to-binary") {
        if (!sfs::json::jsonToBinary(input, packet, out, &error)) {
            std::fprintf(stderr, "sfsjson: %s\n", error.c_str());
            return 1;
        }
        if (hex) std::cout << sfs::json::bytesToHex(out) << "\n";
        else std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        return 0;
    }
    return usage();
}
