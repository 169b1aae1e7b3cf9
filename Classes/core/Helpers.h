#pragma once
// Small shared helpers: display texts of city and equipment types, hero head pictures.
#include <functional>
#include <string>

std::string g_getCityTypeStr(int type);       // "" for a type outside the table
std::string g_getEquipmentTypeStr(int kind);  // 10 weapon, 20 book, 30 horse, else ""
// "new/pic/hero_head[/small]/%s.png"; channel "600001" shows its own pictures for its head list.
// A head name that is not a plain file name (g_isSafeFileName) gives the folder's "default.png".
std::string gGetHeroHeadPath(const std::string& head, bool small, const std::string& channelId);
bool g_isChannelHead(const std::string& head);
// A name from the server that may become part of a picture path: letters, digits, "_" and "-"
// only, not empty, so it stays inside the folder it is put in.
bool g_isSafeFileName(const std::string& name);
// The same with the running channel's id.
std::string gGetHeroHeadPath(const std::string& head, bool small);

// The distribution channel's id as the channel SDK reports it; "" until the SDK bridge sets a source.
void g_setChannelIdSource(std::function<std::string()> source);
std::string g_currentChannelId();

// The channel-switch code: the setting "channel_switch" when set, else the string table's "zfchannel".
std::string gGetZfchannel();

// Ends the application with status 0: the director stops and the main loop returns. Tests put an
// observer in its place.
void g_endApplication();
void g_setEndApplicationHook(std::function<void()> hook);  // an empty hook restores the director's end
