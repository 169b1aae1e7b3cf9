/*
 * Builds a camp page from its Kind, asks the server for one page of records and turns the reply
 * into list rows. A touch on a paging button goes through btnEndTouchEvent to request, which notes
 * the wanted page in askedPage; takeReply later makes it the current page and fills the rows. The
 * four totals are not requested here but read from the enclosing ArmyHouseTab once the page is in
 * the scene.
 */
#include "march/ArmyHousePage.h"

#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "march/ArmyHouseTab.h"
#include "platform/base/Log.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"
#include "ui/ScreenLayout.h"

ArmyHousePage::~ArmyHousePage() = default;

bool ArmyHousePage::initPage(SEL_ReplyHandler handler) {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, kind_->layout);
    tempLayer = g_layoutChild<eng::ui::Widget>(root, "tempLayer");
    const char* totals[4] = {"txtArmy1", "txtArmy12", "txtTroops1", "txtTroops2"};
    for (int i = 0; i < 4; ++i) totalLabels[i] = g_layoutChild<eng::ui::Text>(tempLayer, totals[i]);
    PagedListConfig config;
    config.command = kind_->command;
    config.listKey = kind_->listKey;
    config.fixedParams["city_id"] = g_currentSelectedCity.id();
    list = paging.build(this, handler, config, tempLayer, eng::Vec2(373, 179), this,
                        toucheventselector(ArmyHousePage::btnEndTouchEvent));
    paging.label()->setString("");
    rows_.attach(list, kind_->hiddenTick ? kind_->hiddenTick : "");
    request(1);
    return true;
}

void ArmyHousePage::onEnter() {
    eng::Layer::onEnter();
    // The page has no parent while init runs, so the window can be looked up only now. The climb
    // stops at the nearest ArmyHouseTab; without one the labels keep their layout text.
    for (eng::Node* n = getParent(); n; n = n->getParent()) {
        auto* window = dynamic_cast<ArmyHouseTab*>(n);
        if (!window) continue;
        const int values[4] = {window->totalSwordmanNum, window->totalSwordmanMandatedNum, window->totalTroopsNum,
                               window->totalTroopsMandatedNum};
        for (int i = 0; i < 4; ++i) totalLabels[i]->setString(std::to_string(values[i]));
        return;
    }
}

void ArmyHousePage::request(int page) {
    askedPage = page;
    paging.send(page, {});
}

bool ArmyHousePage::takeReply(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, kind_->command);
    if (!params) return false;
    // A reply that only carried a message counts as handled, and returns before paging.current
    // changes.
    if (BaseLayer::showReplyMessage(*params)) return true;
    paging.current = askedPage;
    const PagedList::Page page = paging.takePage(reply, rows_);
    if (!page.entries || page.entries->empty()) {
        // The template stays with rows_ for a later page with records.
        list->removeAllItems();
        return true;
    }
    for (size_t i = 0; i < page.rows.size(); ++i) {
        // The row is skipped, not removed, so that row i keeps matching entry i for the records
        // after it.
        if (page.entries->at(i).getType() != eng::Variant::Type::MAP) {
            eng::log("army camp: a row that is no record left empty");
            continue;
        }
        fillRow(page.rows[i], page.entry(i));
    }
    return true;
}

void ArmyHousePage::fillRow(eng::ui::Widget* row, const eng::VariantMap& entry) {
    row->setTag(eng::vInt(entry, "id"));
    for (const Field& f : kind_->texts) g_setRowText(row, f.widget, entry, f.key);
    if (kind_->colourKey)
        DataCacheManager::getInstance()->setHeroColor(eng::vInt(entry, kind_->colourKey),
                                                      g_layoutChild<eng::ui::Text>(row, "txtName"));
    if (kind_->timeKey) {
        const int s = eng::vInt(entry, kind_->timeKey);
        // 3725 seconds give 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, shown as 01:02:05.
        // Hours are not wrapped into days, so 360000 shows as 100:00:00.
        g_setRowString(row, "txtTime", g_formatString("%02d:%02d:%02d", {s / 3600, s % 3600 / 60, s % 60}));
    }
    if (kind_->hiddenTick)
        if (auto* tick = dynamic_cast<eng::ui::CheckBox*>(eng::ui::seekWidgetByName(row, kind_->hiddenTick)))
            tick->setVisible(false);
    auto* place = g_layoutChild<eng::ui::Widget>(row, "imgHead");
    // The imgHead widget only lends its position. When no picture can be made, the row simply
    // stays without one.
    if (auto* head = eng::ui::ImageView::create(gGetHeroHeadPath(eng::vString(entry, kind_->headKey), true))) {
        head->setName("rowHead");
        head->setPosition(place->getPosition());
        TemplateRows::madePart(row)->addChild(head);
    }
}

void ArmyHousePage::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    // Tags 1, 2 and 3 are previous, next and go. Other tags also come out as GO here, so the range
    // check below has to stay ahead of the request.
    const PageStep step = tag == 1 ? PageStep::PREVIOUS : tag == 2 ? PageStep::NEXT : PageStep::GO;
    if (tag < 1 || tag > 3) return;
    const std::string box = paging.box() ? paging.box()->getText() : "";
    // A result of 0 means there is no page to ask for, and nothing is sent.
    if (const int page = g_pageToAsk(step, paging.current, paging.total, box)) request(page);
}
