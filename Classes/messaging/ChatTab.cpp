#include "messaging/ChatTab.h"

bool ChatTab::init() { return eng::Layer::init(); }

ChatTab* ChatTab::create(const std::string& name, int id) {
    ChatTab* tab = ChatTab::create();
    if (tab) {
        tab->partnerName = name;
        tab->partnerId = id;
    }
    return tab;
}

void ChatTab::onMessageSeverCallBack(eng::VariantMap* line) {
    if (!line) return;
    const eng::Variant* type = eng::vfind(*line, "type");
    if (type && type->asInt() == openChannel) shownLines.push_back(*line);
}
