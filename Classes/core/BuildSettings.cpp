/*
 * Fills the settings object from a JSON text by walking tables that pair each key with a member
 * pointer. Each load starts by emptying the fields, so values from an earlier load never mix with
 * new ones. The texture key is kept as text and converted to numbers only on request.
 */
#include "core/BuildSettings.h"

#include <cjson/cJSON.h>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"

BuildSettings* BuildSettings::getInstance() {
    static BuildSettings instance;
    return &instance;
}

// Assigning a fresh object resets every field, including ones added later.
void BuildSettings::clear() { *this = BuildSettings(); }

bool BuildSettings::load(const std::string& file) {
    auto* fu = eng::FileUtils::getInstance();
    std::string path = fu->fullPathForFilename(file);
    if (path.empty()) {
        clear();
        eng::log("build settings %s: not found", file.c_str());
        return false;
    }
    return loadFromText(fu->getDataFromFile(path));
}

bool BuildSettings::loadFromText(const std::string& json) {
    clear();
    cJSON* root = cJSON_ParseWithLength(json.data(), json.size());
    if (!root || !cJSON_IsObject(root)) {
        // Reached both with a null root and with valid JSON of another kind, such as an array.
        // cJSON_Delete accepts null, so one call covers both.
        cJSON_Delete(root);
        eng::log("build settings: not a JSON object");
        return false;
    }
    struct Key {
        const char* name;
        std::string BuildSettings::*field;
    };
    // Keys whose absence is logged. A new setting needs a line here or in devKeys, or it stays
    // empty.
    static const Key keys[] = {
        {"web_base_published", &BuildSettings::web_base_published},
        {"web_base_test", &BuildSettings::web_base_test},
        {"web_base_local", &BuildSettings::web_base_local},
        {"website", &BuildSettings::website},
        {"game_login_password", &BuildSettings::game_login_password},
        {"review_role_name", &BuildSettings::review_role_name},
        {"texture_archive_key", &BuildSettings::texture_archive_key},
    };
    // Kept apart from the other table because these may be absent without a log line.
    static const Key devKeys[] = {
        {"developer_account", &BuildSettings::developer_account},
        {"chat_cmd_gm", &BuildSettings::chat_cmd_gm},
        {"chat_cmd_local", &BuildSettings::chat_cmd_local},
        {"chat_cmd_clear_account", &BuildSettings::chat_cmd_clear_account},
        {"chat_cmd_account_list", &BuildSettings::chat_cmd_account_list},
        {"chat_cmd_pay_way", &BuildSettings::chat_cmd_pay_way},
        {"chat_cmd_channel", &BuildSettings::chat_cmd_channel},
    };
    for (const Key& k : devKeys) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, k.name);
        // The text is copied into the std::string, so it outlives the cJSON_Delete below.
        if (cJSON_IsString(item) && item->valuestring) this->*(k.field) = item->valuestring;
    }
    for (const Key& k : keys) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, k.name);
        if (cJSON_IsString(item) && item->valuestring)
            this->*(k.field) = item->valuestring;
        else
            eng::log("build settings: \"%s\" missing or not a text", k.name);  // never the value
    }
    cJSON_Delete(root);
    return true;
}

bool BuildSettings::textureKeyParts(uint32_t parts[4]) const {
    const std::string& k = texture_archive_key;
    if (k.size() != 32) return false;
    // The parts are built in a local array and copied out only after all 32 digits have passed,
    // which leaves the caller's array untouched on failure.
    uint32_t out[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 32; ++i) {
        char c = k[i];
        uint32_t v;
        if (c >= '0' && c <= '9') v = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v = static_cast<uint32_t>(c - 'A' + 10);
        else return false;
        // Each digit pushes the earlier ones up by four bits, so the first of eight is the most
        // significant: "0000001f" becomes 1 * 16 + 15 = 31. Index i / 8 moves to the next part
        // after every eighth digit.
        out[i / 8] = (out[i / 8] << 4) | v;
    }
    for (int i = 0; i < 4; ++i) parts[i] = out[i];
    return true;
}
