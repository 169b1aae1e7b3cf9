#pragma once
// Small shared helpers: display texts of city and equipment types, hero head pictures.
#include <string>

std::string g_getCityTypeStr(int type);       // "" for a type outside the table
std::string g_getEquipmentTypeStr(int kind);  // 10 weapon, 20 book, 30 horse, else ""
// "new/pic/hero_head[/small]/%s.png"; channel "600001" shows its own pictures for its head list.
std::string gGetHeroHeadPath(const std::string& head, bool small, const std::string& channelId);
bool g_isChannelHead(const std::string& head);
