/*
 * Shows the button unless SDK login is on and the channel is one of two.
 */
#include "messaging/PlusButton.h"

#include <string>

#include "core/Helpers.h"
#include "core/TextTable.h"

bool g_showsPlusButton() {
    if (g_getText("is_use_sdk_login") != "true") return true;
    const std::string channel = g_currentChannelId();
    return channel != "000550" && channel != "160136";
}
