#pragma once
// Using a prop of the bag: what the use button does by the prop's catalogue type, and what a
// successful "user_pro.use_*" reply changes in the data cache and the player profile. The prop page
// asks, sends and shows; everything a reply changes is done here.
#include <string>

#include "platform/base/Variant.h"

enum class PropUseAction {
    AskNumber,   // the number picker, then the request
    UseAtOnce,   // one prop, sent at once
    OnAHero,     // "please_to_sw"
    CannotUse,   // "prop_is_not_use"
    Broadcast,   // the broadcast dialog
};

struct PropUsePlan {
    PropUseAction action;
    const char* command;   // "" when the page sends nothing itself
    bool onManorScreen;    // only while the manor screen is shown; sends its manor id
    bool startAtOne;       // the picker starts at 1 instead of the whole stack
};

// The use of a prop of that catalogue type and id.
PropUsePlan planPropUse(int catalogueType, int propId);

// Whether cmd is one of the eight use commands.
bool isPropUseCommand(const std::string& cmd);

// Applies a successful reply of cmd for useCount props of propId, used on manorId (0: none), and
// takes them off the stack. Returns the pop-up text.
std::string applyPropUse(const std::string& cmd, const eng::VariantMap& params, int propId, int useCount,
                         int manorId);
