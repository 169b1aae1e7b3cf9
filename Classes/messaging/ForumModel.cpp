/*
 * Lets the player pick a board in two steps, each a request to the web service and a reply that
 * builds buttons. init asks for the zones and ForumZoneCallBack makes their rows; zoneCallBack
 * keeps the touched zone in selectedZone and asks for its boards, and ForumModelCallBack puts them
 * in a panel below that row. Zone and board numbers travel in the buttons' tags. boardCallBack
 * ends the path by opening the post list and removing the chooser.
 */
#include "messaging/ForumModel.h"

#include <algorithm>

#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "messaging/ForumLayer.h"
#include "messaging/ForumWire.h"
#include "platform/base/Log.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "ui/ScreenLayout.h"

using eng::VariantMap;
using eng::ui::Button;

ForumModel* ForumModel::create() {
    auto* layer = new ForumModel();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ForumModel::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/forum_model.json");
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(imageBg, 50, 50);
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    for (const char* name : {"btnLeft", "btnRight", "btnGo"}) g_layoutChild<Button>(imageBg, name)->setVisible(false);
    g_layoutChild<eng::ui::Text>(imageBg, "txtPage")->setVisible(false);

    // rowModel_ holds its own reference, so the row outlives removeAllItems in ForumZoneCallBack.
    // The empty layout stands in so that there is something to clone even when the list has no
    // row.
    rowModel_ = listView1->getItem(0);
    if (!rowModel_) {
        eng::log("layout new/forum_model.json: listView1 has no row");
        rowModel_ = eng::ui::Layout::create();
    }
    showZone();
    return true;
}

void ForumModel::showZone() {
    forum::sendAction(forum::zoneListAddress(serverUrl), forum::kZoneListTag, nullptr, this,
                      reply_selector(ForumModel::ForumZoneCallBack));
}

// Both requests hand this to checkReply, so after a boards request too it starts again from the
// zone list.
void ForumModel::httpConnect(eng::Node*) { showZone(); }

bool ForumModel::ForumZoneCallBack(VariantMap* reply) {
    if (forum::checkReply(reply, forum::kZoneListTag, this, callfuncN_selector(ForumModel::httpConnect)) !=
        forum::ReplyKind::Own)
        return false;
    zones = forum::parseZones(eng::vString(*reply, "result"));

    // The layout's row stays the first row as long as there is one zone to show.
    listView1->removeAllItems();
    // For zones 1, 2 and 3 the first row is the model itself and the other two are clones of it.
    // The clones are made after the model's button has been filled in, so title and tag are set
    // anew on every row.
    for (size_t i = 0; i < zones.size(); ++i) {
        auto* row = dynamic_cast<eng::ui::Widget*>(i == 0 ? rowModel_.get() : rowModel_->clone());
        if (!row) continue;
        listView1->pushBackCustomItem(row);
        auto* btn = g_layoutChild<Button>(row, "btnFwq");
        btn->setTitleText(g_formatString(g_getText("server_tab"), {zones[i]}));
        btn->setTitleFontSize(24);
        btn->setTitleColor(eng::Color3B(64, 224, 208));
        btn->setTag(zones[i]);
        btn->setPressedActionEnabled(true);
        btn->setTouchEnabled(true);
        btn->addTouchEventListener(this, toucheventselector(ForumModel::zoneCallBack));
    }
    return true;
}

void ForumModel::zoneCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Kept for the reply, where ForumModelCallBack uses it to find the row the panel belongs
    // under.
    selectedZone = node->getTag();
    forum::sendAction(forum::boardsAddress(serverUrl, selectedZone), forum::kBoardsTag, nullptr, this,
                      reply_selector(ForumModel::ForumModelCallBack));
}

bool ForumModel::ForumModelCallBack(VariantMap* reply) {
    if (forum::checkReply(reply, forum::kBoardsTag, this, callfuncN_selector(ForumModel::httpConnect)) !=
        forum::ReplyKind::Own)
        return false;
    const eng::VariantList& boards = eng::vList(*reply, "array");
    const int n = static_cast<int>(boards.size());

    // The earlier panel goes first, so that one panel at most is open and list positions match
    // positions in zones again; the insert position below relies on that.
    for (ssize_t i = 0; i < listView1->getItemsCount(); ++i) {
        if (listView1->getItem(i)->getTag() == kBoardsPanelTag) {
            listView1->removeItem(i);
            break;
        }
    }
    auto* panel = eng::ui::Layout::create();
    panel->setName("panelBoards");
    panel->setTag(kBoardsPanelTag);
    panel->setContentSize(eng::Size(listView1->getContentSize().width, 50.f * (n / 2 + n % 2)));
    // Directly below the touched zone's row (zone z's row is z - 1 when the zones are 1 to n).
    auto row = std::find(zones.begin(), zones.end(), selectedZone);
    // With zones 1, 2, 3 and zone 2 touched, the index is 1 and the panel goes in at 2, before
    // zone 3. A zone no longer in the list puts it after the last row.
    ssize_t at = row == zones.end() ? static_cast<ssize_t>(zones.size()) : (row - zones.begin()) + 1;
    listView1->insertCustomItem(panel, at);

    for (int k = 0; k < n; ++k) {
        const VariantMap& board = boards[k].asMap();
        Button* btn = Button::create("new/public/lowerLine1.png", "new/public/lowerLine2.png");
        btn->setTitleText(eng::vString(board, "name"));
        btn->setTitleFontSize(24);
        btn->setTag(eng::vInt(board, "id"));
        btn->setPressedActionEnabled(true);
        btn->setTouchEnabled(true);
        // k % 2 picks the column and k / 2 the line, so the fourth board, k = 3, sits at x 350, y
        // 80.
        btn->setPosition(eng::Vec2(130.f + 220.f * (k % 2), 30.f + 50.f * (k / 2)));
        btn->addTouchEventListener(this, toucheventselector(ForumModel::boardCallBack));
        panel->addChild(btn);
    }
    return true;
}

// The button's tag is the board id. The post list is added to the parent while this layer still
// has one, and the removal comes last because it may release the chooser.
void ForumModel::boardCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || !getParent()) return;
    ForumLayer* list = ForumLayer::create(node->getTag());
    if (list) getParent()->addChild(list, 1000, forum::kPostListTag);
    removeFromParentAndCleanup(true);
}
