#pragma once
// JSON text to variants, for web replies. Numbers become doubles (also whole ones), null becomes an
// empty Variant, and when an object names a member twice the first one wins.
#include <string>

#include "platform/base/Variant.h"

struct cJSON;

class JsonConverter {
public:
    enum class Kind { INVALID, OBJECT, ARRAY, OTHER };

    static JsonConverter* getInstance();

    // The members of a JSON object text; empty for anything else.
    eng::VariantMap dictionaryFrom(const std::string& text) const;
    // The elements of a JSON array text; empty for anything else.
    eng::VariantList arrayFrom(const std::string& text) const;

    // Parses once and tells what the top-level value is: INVALID (not JSON, or trailing bytes after
    // the value), OBJECT, ARRAY or OTHER (a bare number, string, boolean or null). `out` gets the
    // converted value for OBJECT (a map) and ARRAY (a list).
    Kind parse(const std::string& text, eng::Variant& out) const;

    static eng::Variant convert(const cJSON* item);

private:
    JsonConverter() = default;
};
