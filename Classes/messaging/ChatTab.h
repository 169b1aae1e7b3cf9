#pragma once
// The chat window (tag 109 of the running scene). For now only the line hand-over from the
// dispatcher.
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class ChatTab : public eng::Layer {
public:
    ENG_CREATE_FUNC(ChatTab)
    // With a private-chat partner ("" and -1 for none), as the main menu opens it.
    static ChatTab* create(const std::string& partnerName, int partnerId);
    bool init() override;

    // A new chat line; shown when its "type" is the open channel.
    void onMessageSeverCallBack(eng::VariantMap* line);

    int openChannel = 1;  // 1 world, 2 country, 3 army group, 4 private
    std::vector<eng::VariantMap> shownLines;
    std::string partnerName;
    int partnerId = -1;

    std::string getTypeName() const override { return "ChatTab"; }
};
