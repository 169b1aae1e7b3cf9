#pragma once
// Build settings shipped with the application data in "config/build.json" (one flat JSON object
// of texts). Keys:
//   "web_base_published"   production web-service base address (https, ends in "/VeskManager/")
//   "web_base_test"        second production address, chosen by a channel-switch code whose
//                          third character is "3"
//   "web_base_local"       development address (http, port 8080)
//   "website"              operator's website (policy texts)
//   "game_login_password"  password of the game-server login
//   "review_role_name"     role name that selects the review city and road catalogues
//   "texture_archive_key"  key of the encrypted texture archives
// Read by the development build only (a missing one switches its tool off):
//   "developer_account"    web account whose gold page offers the channel-code switch
//   "chat_cmd_gm", "chat_cmd_local", "chat_cmd_clear_account", "chat_cmd_account_list",
//   "chat_cmd_pay_way", "chat_cmd_channel"
//                          the chat window's command words
// A missing file or key leaves that setting empty (with a log line); nothing here is built in.
#include <cstdint>
#include <string>

class BuildSettings {
public:
    static BuildSettings* getInstance();

    // Reads the settings file through the file utilities; false when it is missing or malformed.
    bool load(const std::string& file = "config/build.json");
    // Parses settings text; false (settings left empty) when it is not a JSON object.
    bool loadFromText(const std::string& json);
    void clear();

    // The texture-archive key as the engine takes it: 32 hex digits, part 0 the first eight.
    // False (parts untouched) for any other text.
    bool textureKeyParts(uint32_t parts[4]) const;

    std::string web_base_published;
    std::string web_base_test;
    std::string web_base_local;
    std::string website;
    std::string game_login_password;
    std::string review_role_name;
    std::string texture_archive_key;
    std::string developer_account;
    std::string chat_cmd_gm;
    std::string chat_cmd_local;
    std::string chat_cmd_clear_account;
    std::string chat_cmd_account_list;
    std::string chat_cmd_pay_way;
    std::string chat_cmd_channel;

private:
    BuildSettings() = default;
};
