#include "messaging/ChatTab.h"

bool ChatTab::init() { return eng::Layer::init(); }

void ChatTab::onMessageSeverCallBack(eng::VariantMap* line) {
    if (!line) return;
    const eng::Variant* type = eng::vfind(*line, "type");
    if (type && type->asInt() == openChannel) shownLines.push_back(*line);
}
