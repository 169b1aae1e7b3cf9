/*
 * Parses JSON text with cJSON and copies the tree into variants that no longer depend on it. parse
 * does the work: it clears the output, checks the whole text, and converts when the top value is
 * an object or an array. dictionaryFrom and arrayFrom call it and keep one kind each.
 */
#include "SFS/jsonconverter/JsonConverter.h"

#include <cjson/cJSON.h>

#include <memory>

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;

JsonConverter* JsonConverter::getInstance() {
    static JsonConverter instance;
    return &instance;
}

namespace {
struct JsonDeleter {
    void operator()(cJSON* p) const { cJSON_Delete(p); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

JsonPtr parseStrict(const std::string& text) {
    // The length includes the terminating zero so that the parser can insist that nothing but
    // white space follows the value.
    return JsonPtr(cJSON_ParseWithLengthOpts(text.c_str(), text.size() + 1, nullptr, 1));
}
} // namespace

Variant JsonConverter::convert(const cJSON* item) {
    if (!item) return Variant();
    if (cJSON_IsBool(item)) return Variant(cJSON_IsTrue(item) != 0);
    if (cJSON_IsNumber(item)) return Variant(item->valuedouble);
    if (cJSON_IsString(item)) return Variant(std::string(item->valuestring ? item->valuestring : ""));
    if (cJSON_IsArray(item)) {
        Variant v;
        // The reference points into v, so elements are appended straight to the value returned.
        VariantList& list = v.list();
        for (const cJSON* e = item->child; e; e = e->next) list.push_back(convert(e));
        return v;
    }
    if (cJSON_IsObject(item)) {
        Variant v;
        VariantMap& map = v.map();
        for (const cJSON* e = item->child; e; e = e->next) {
            std::string name = e->string ? e->string : "";
            // For {"a":1,"a":2} the map keeps 1, and the second value is not converted at all.
            if (map.count(name)) continue;  // the first occurrence wins
            map.emplace(std::move(name), convert(e));
        }
        return v;
    }
    return Variant();  // null (and cJSON's raw/invalid kinds)
}

JsonConverter::Kind JsonConverter::parse(const std::string& text, Variant& out) const {
    // Cleared first, so INVALID and OTHER leave out empty whatever it held before.
    out = Variant();
    JsonPtr root = parseStrict(text);
    if (!root) return Kind::INVALID;
    if (cJSON_IsObject(root.get())) {
        out = convert(root.get());
        return Kind::OBJECT;
    }
    if (cJSON_IsArray(root.get())) {
        out = convert(root.get());
        return Kind::ARRAY;
    }
    return Kind::OTHER;
}

VariantMap JsonConverter::dictionaryFrom(const std::string& text) const {
    Variant v;
    // An empty map can mean "{}", an array or broken text; a caller that must tell these apart
    // uses parse.
    if (parse(text, v) != Kind::OBJECT) return VariantMap();
    return v.asMap();
}

VariantList JsonConverter::arrayFrom(const std::string& text) const {
    Variant v;
    if (parse(text, v) != Kind::ARRAY) return VariantList();
    return v.asList();
}
