/*
 * Lists the heroes as rows, lets them be ticked singly or all together, and sends the ticked ids
 * with the wanted mandate state in one request. The tick's tag links the steps: init stores the
 * hero id there, the button handler joins the tags into the request, and the reply handler reads
 * them again to find the cached heroes. It also needs lastButtonTag, set before sending. On
 * success the cached heroes change first, then the troops page is rebuilt and the pop-up closes.
 */
#include "hero/HeroInfoBatchMandate.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/TextTable.h"
#include "hero/HeroInfoMandateTip.h"
#include "hero/HeroInfoTab.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

HeroInfoBatchMandate* HeroInfoBatchMandate::create() { return g_createScreen<HeroInfoBatchMandate>(); }

HeroInfoBatchMandate::~HeroInfoBatchMandate() = default;

void HeroInfoBatchMandate::onEnter() { BaseLayer::onEnter(); }

bool HeroInfoBatchMandate::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/hero_info_batch_mandate.json");
    listView = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    allTick = g_layoutChild<eng::ui::CheckBox>(frame, "checkBox2");
    allTick->setTag(kAllTag);
    allTick->addEventListenerCheckBox(this, checkboxselectedeventselector(HeroInfoBatchMandate::checkBoxEvent));
    commitButton = g_layoutChild<eng::ui::Button>(frame, "btnCommit");
    commitButton->setTag(kCommitTag);
    commitButton->addTouchEventListener(this, toucheventselector(HeroInfoBatchMandate::btnEndTouchEvent));
    offButton = g_layoutChild<eng::ui::Button>(frame, "btnClose");
    offButton->setTag(kCloseTag);
    offButton->addTouchEventListener(this, toucheventselector(HeroInfoBatchMandate::btnEndTouchEvent));

    const std::vector<HeroPtr> heroes = DataCacheManager::getInstance()->getHerosCanBeMandated();
    // The layout's first item is the model for the rows, so without one nothing can be listed.
    // heroIds then stays empty and the buttons send no request.
    if (listView->getItemsCount() == 0) return true;
    if (heroes.empty()) {
        // Takes out the layout's own row, which would otherwise stay on show with no hero behind
        // it.
        listView->removeLastItem();
        return true;
    }
    listView->beginUpdate();
    // The rows are added before the loop below fills them, so no copy starts with another hero's
    // head. With 4 heroes and one row in the layout, three are added.
    listView->setItemModel(listView->getItem(0));
    while (listView->getItemsCount() < static_cast<ssize_t>(heroes.size())) listView->pushBackDefaultItem();
    for (size_t i = 0; i < heroes.size(); ++i) {
        const Hero& hero = *heroes[i];
        heroIds.push_back(hero.id);
        eng::ui::Widget* row = listView->getItem(static_cast<ssize_t>(i));
        auto* tick = g_layoutChild<eng::ui::CheckBox>(row, "checkBox1");
        tick->setTag(hero.id);
        tick->setSelected(false);
        auto* place = g_layoutChild<eng::ui::Widget>(row, "imgSoldier");
        auto* head = eng::ui::ImageView::create(gGetHeroHeadPath(hero.image, true));
        head->setName("heroHead");
        head->setPosition(place->getPosition());
        row->addChild(head, kHeadZOrder);
        // The head alone does not tell one hero from another.
        g_layoutChild<eng::ui::Text>(row, "txtName")->setString(hero.name);
        g_layoutChild<eng::ui::Text>(row, "txtSoldierNum")
            ->setString(std::to_string(hero.soilder_num) + "/" + std::to_string(hero.getMaxSolidersNum()));
        g_layoutChild<eng::ui::Text>(row, "txtFoodNum")->setString(std::to_string(hero.food));
        g_layoutChild<eng::ui::Text>(row, "txtRound")->setString(std::to_string(hero.getHitTimes()));
        auto* status = g_layoutChild<eng::ui::Text>(row, "txtStatus");
        auto* time = g_layoutChild<eng::ui::Text>(row, "txtTime");
        g_layoutChild<eng::ui::Widget>(row, "lblTime")->setVisible(hero.mandated);
        if (hero.mandated) {
            const int left = g_secondsUntil(hero.mandate_end);
            status->setString(g_getText("mandate_opened"));
            status->setColor(eng::Color3B::GREEN);
            time->setString(g_getTimeDiffString(left));
            // 7200 seconds left still shows white, 7199 shows yellow.
            time->setColor(left >= kWhiteFromSeconds ? eng::Color3B::WHITE : eng::Color3B::YELLOW);
        } else {
            status->setString(g_getText("mandate_closed"));
            status->setColor(eng::Color3B::WHITE);
            time->setString("");
            // Two fights tick the row, one leaves it clear. Mandated rows keep the clear tick set
            // above.
            tick->setSelected(hero.getHitTimes() > 1);
        }
    }
    listView->endUpdate();
    return true;
}

// A row without a tick box is left out, so a position in the result need not match one in heroIds;
// callers go by the tick's tag.
std::vector<eng::ui::CheckBox*> HeroInfoBatchMandate::rowTicks() const {
    std::vector<eng::ui::CheckBox*> ticks;
    for (size_t i = 0; i < heroIds.size(); ++i)
        if (eng::ui::Widget* row = listView->getItem(static_cast<ssize_t>(i)))
            if (auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1")) ticks.push_back(tick);
    return ticks;
}

void HeroInfoBatchMandate::checkBoxEvent(eng::Ref*, eng::ui::CheckBoxEventType type) {
    const bool on = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    for (eng::ui::CheckBox* tick : rowTicks()) tick->setSelected(on);
}

void HeroInfoBatchMandate::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    // The reply handler takes the direction of the switch from this tag. The kCloseTag button
    // means "mandate off" for the ticked heroes; it does not just close the pop-up.
    lastButtonTag = button->getTag();
    std::string ids;
    for (eng::ui::CheckBox* tick : rowTicks())
        if (tick->isSelected()) ids += (ids.empty() ? "" : ",") + std::to_string(tick->getTag());
    if (ids.empty()) return;
    eng::VariantMap params;
    params["sw_ids"] = ids;
    params["mandated"] = lastButtonTag == kCommitTag;
    sendRequest("user_swordman.mandated_batch", params, reply_selector(HeroInfoBatchMandate::mandateServerCallBack));
}

bool HeroInfoBatchMandate::mandateServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.mandated_batch");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    const bool on = lastButtonTag == kCommitTag;
    int switchedOn = 0;
    for (eng::ui::CheckBox* tick : rowTicks()) {
        if (!tick->isSelected()) continue;
        HeroPtr hero = cache->getHeroById(tick->getTag());
        // A hero that has left the cache since the request is skipped and costs no prop.
        if (!hero) continue;
        hero->mandated = on;
        hero->mandate_end = on ? g_serverTimePlus(HeroInfoMandateTip::kMandateSeconds) : 0;
        if (on) ++switchedOn;
    }
    // When switching off, switchedOn is 0 and nothing is taken. A ticked hero that was already
    // mandated counts too, as its end time was set anew.
    HeroInfoMandateTip::takeMandateProps(switchedOn);
    if (HeroInfoTab* window = HeroInfoTab::of(this)) window->rebuildTab(2);
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}
