// Web reply bodies are outside input: any bytes must give a defined result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SFS/jsonconverter/JsonConverter.h"
#include "libhttp/RequestParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::Variant out;
    JsonConverter::Kind kind = JsonConverter::getInstance()->parse(text, out);
    if (kind == JsonConverter::Kind::OBJECT) (void)out.asMap().size();
    (void)out.description();
    RequestParam p;
    p.addParam("content", text);
    std::string body = p.toString("&");
    // Encoded values never carry the separators of the body.
    if (body.find('&') != std::string::npos || body.find('=', 8) != std::string::npos) __builtin_trap();
    return 0;
}
