/*
 * Shows a paged list of notices and opens the text of a tapped one beneath its row. Setup builds
 * the widgets and schedules the first list request; after that the paging buttons change
 * currentPage and ask again, while a tap on a row asks for that notice's content. Each reply
 * handler accepts just the replies carrying its own request tag. lastTag links a tap to the row
 * that receives the text, and a date kept in the user defaults decides whether the "new" badge
 * appears.
 */
#include "login/NoticeLayer.h"

#include <cstdio>

#include "core/MyListener.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "country/PagedList.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/ChineseText.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::Variant;
using eng::VariantMap;
using eng::ui::Button;
using eng::ui::TouchEventType;

namespace {
constexpr const char* kPageTag = "NoticeAction_pageNoticeTitle.action?";
// The notice id is appended to the URL but not to this tag, so content replies match it whatever
// the id.
constexpr const char* kContentTag = "NoticeAction_findById.action?id=";

// 0 stands for "nothing stored yet"; both callers treat it as older than any notice.
int storedNoticeDate() { return eng::UserDefault::getInstance()->getIntegerForKey("noticeNewDate", 0); }
} // namespace

NoticeLayer* NoticeLayer::create(int newestDate) {
    auto* layer = new NoticeLayer();
    if (layer->init(newestDate)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

NoticeLayer::~NoticeLayer() = default;

bool NoticeLayer::init(int newestDate) {
    if (!BaseLayer::init()) return false;
    newestNoticeDate = newestDate;

    eng::ui::Widget* root = g_loadScreenLayout(this, "new/notice.json");
    root->setTouchEnabled(true);
    // Keeps touches on this screen from reaching what lies beneath it.
    root->setSwallowTouches(true);

    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(imageBg, 0, static_cast<int>(40 - imageBg->getContentSize().height));

    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    btnLeft = g_layoutChild<Button>(imageBg, "btnLeft");
    btnRight = g_layoutChild<Button>(imageBg, "btnRight");
    btnGo = g_layoutChild<Button>(imageBg, "btnGo");
    txtPage = g_layoutChild<eng::ui::Text>(imageBg, "txtPage");

    // Rows are copies of the layout's first row; the model itself never shows, so an empty page
    // shows no row.
    rowModel_ = dynamic_cast<Button*>(listView1->getItem(0));
    if (!rowModel_) {
        eng::log("layout new/notice.json: listView1 has no row");
        rowModel_ = Button::create();
    }
    // Must come after rowModel_ is fetched, because the list has no item 0 afterwards.
    listView1->removeAllItems();

    btnLeft->setPressedActionEnabled(true);
    btnLeft->setTag(0);
    btnRight->setTag(1);
    btnRight->setPressedActionEnabled(true);
    btnGo->setTag(2);
    for (Button* b : {btnLeft, btnRight, btnGo}) {
        b->setTouchEnabled(true);
        b->addTouchEventListener(this, toucheventselector(NoticeLayer::btnCallBack));
    }

    pageBox = eng::ui::EditBox::create(eng::Size(90, 35), "new/public/inputbox.png");
    pageBox->setName("editPage");
    pageBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    pageBox->setMaxLength(10);
    pageBox->setDelegate(this);
    pageBox->setPosition(eng::Vec2(btnGo->getPositionX() - 100, btnGo->getPositionY()));
    imageBg->addChild(pageBox, 10);
    pageBox->setText("1");

    // Until the first reply sets pageCount, these values keep the right button idle and let Go
    // accept page 1 alone.
    currentPage = 1;
    pageCount = 1;
    // A delay of 0 leaves the first request to a later scheduler update, so init has returned
    // before it is sent.
    scheduleOnce(schedule_selector(NoticeLayer::initTimerOnce), 0);
    return true;
}

void NoticeLayer::initTimerOnce(float) { showNoticeList(); }

// Both reply handlers hand this to their reconnect pop-up. It asks for the list at currentPage,
// even when the failed request was for a notice's content.
void NoticeLayer::httpConnect(eng::Node*) { showNoticeList(); }

void NoticeLayer::showNoticeList() {
    char query[64];
    // start carries the page number, counted from 1, not a row offset.
    std::snprintf(query, sizeof query, "start=%d&&limit=%d", currentPage, kPageSize);
    MyListener::getInstance()->sendHttpRequest(serverUrl + kPageTag + query, kPageTag, true, nullptr, this,
                                               reply_selector(NoticeLayer::noticeListHttpCallBack));
}

bool NoticeLayer::noticeListHttpCallBack(VariantMap* reply) {
    if (!reply || eng::vString(*reply, "http_char_tag") != kPageTag) return false;
    // Returns before the list is cleared, so the rows already on screen stay.
    if (eng::vInt(*reply, "kestra_local_error") == 10) {
        g_addPopBox(g_getText("http_reconnect_ask"), this, callfuncN_selector(NoticeLayer::httpConnect), 0, false);
        return false;
    }
    listView1->removeAllItems();

    int total = eng::vInt(*reply, "totalCount");
    // Without this, a total of -3 would leave a non-zero remainder and count as one page.
    if (total < 0) total = 0;
    // Rounds up: with a page size of 10, 20 notices give 2 pages and 21 give 2 + 1 = 3.
    pageCount = total / kPageSize + (total % kPageSize != 0 ? 1 : 0);
    char page[32];
    std::snprintf(page, sizeof page, "%d/%d", currentPage, pageCount);
    txtPage->setString(page);

    for (const Variant& entry : eng::vList(*reply, "rows")) {
        const VariantMap& row = entry.asMap();
        // Hidden notices are dropped after paging, so a page may show fewer than kPageSize rows.
        if (eng::vInt(row, "isShow") == 0) continue;
        auto* item = dynamic_cast<Button*>(rowModel_->clone());
        if (!item) continue;
        item->setPressedActionEnabled(true);
        // The notice id travels in the tag: btnCallBack puts it in the content URL, and the
        // content handler finds the row by it.
        item->setTag(eng::vInt(row, "id"));
        item->setTouchEnabled(true);
        item->addTouchEventListener(this, toucheventselector(NoticeLayer::btnCallBack));
        g_layoutChild<eng::ui::Text>(item, "txtTitle")->setString(eng::vString(row, "title"));
        g_layoutChild<eng::ui::Text>(item, "txtTime")->setString(eng::vString(row, "createDate"));
        listView1->pushBackCustomItem(item);
    }

    int seen = storedNoticeDate();
    Button* first = dynamic_cast<Button*>(listView1->getItem(0));
    // Only the first row shown on page 1 can get the badge. With 20 stored, a newest date of 30
    // shows it; with 30 stored it does not.
    if (first && currentPage == 1 && (seen == 0 || seen < newestNoticeDate) && !first->getChildByTag(kBadgeTag)) {
        eng::Sprite* badge = eng::Sprite::create("new/login/new.png");
        badge->setPosition(eng::Vec2(20, 20));
        badge->setScale(0.4f);
        first->addChild(badge, 0, kBadgeTag);
    }
    return true;
}

void NoticeLayer::btnCallBack(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    lastTag = node->getTag();
    // The paging buttons are told apart from rows by who they are, not by tag: notice ids 0, 1
    // and 2 are the paging buttons' tags.
    if (node == btnLeft) {
        if (currentPage != 1) {
            --currentPage;
            showNoticeList();
        }
    } else if (node == btnRight) {
        if (currentPage < pageCount) {
            ++currentPage;
            showNoticeList();
        }
    } else if (node == btnGo) {
        const int page = g_pageBoxNumber(pageBox->getText());
        // Also refuses every number while pageCount is 0, as after an empty list.
        if (page >= 1 && page <= pageCount) {
            currentPage = page;
            showNoticeList();
        }
    } else {
        MyListener::getInstance()->sendHttpRequest(serverUrl + kContentTag + std::to_string(lastTag), kContentTag,
                                                   true, nullptr, this,
                                                   reply_selector(NoticeLayer::noticeContentHttpCallBack));
    }
}

bool NoticeLayer::noticeContentHttpCallBack(VariantMap* reply) {
    if (!reply || eng::vString(*reply, "http_char_tag") != kContentTag) return false;
    if (eng::vInt(*reply, "kestra_local_error") == 10) {
        g_addPopBox(g_getText("http_reconnect_ask"), this, callfuncN_selector(NoticeLayer::httpConnect), 0, false);
        return false;
    }
    // Runs from the end because removing an item shifts the ones after it.
    for (ssize_t i = listView1->getItemsCount() - 1; i >= 0; --i)
        if (dynamic_cast<eng::ui::Text*>(listView1->getItem(i))) listView1->removeItem(i);

    int updated = eng::vInt(*reply, "updateDate");
    int seen = storedNoticeDate();
    // The stored date never moves back: with 20 stored, 30 replaces it and 10 is ignored.
    if (seen == 0 || seen < updated) {
        eng::UserDefault::getInstance()->setIntegerForKey("noticeNewDate", updated);
        eng::UserDefault::getInstance()->flush();
    }

    ChineseText* text =
        ChineseText::create(eng::vString(*reply, "content"), static_cast<int>(listView1->getContentSize().width), 18, 24);
    if (!text) return true;
    text->setName("txtContent");
    for (ssize_t i = 0; i < listView1->getItemsCount(); ++i) {
        eng::ui::Widget* row = listView1->getItem(i);
        // If the tapped row is no longer in the list, no row matches and the text is not inserted.
        if (!dynamic_cast<Button*>(row) || row->getTag() != lastTag) continue;
        // i + 1 puts the text directly below its row; the loop then stops, as the list has
        // changed.
        listView1->insertCustomItem(text, i + 1);
        row->removeChildByTag(kBadgeTag);
        break;
    }
    return true;
}
