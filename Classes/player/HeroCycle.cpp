/*
 * Builds a page that shows the player's heroes from other servers as a row of boxes and lets the
 * player take or unbind the selected one. After the page is built, a one-shot timer adds the boxes
 * and asks the server for the list, and the reply fills the boxes from the left. Tapping a filled
 * box makes it the selection, held in a weak reference, which the two action buttons and the later
 * callbacks read again instead of carrying values along. An action goes from question to request
 * to reply, and a successful reply moves the enclosing window to its storage tab. The reply
 * handlers return false only when no parameters can be read from the reply.
 */
#include "player/HeroCycle.h"

#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/RecordFields.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/ImageView.h"
#include "player/StoreCycle.h"
#include "ui/BaseLayer.h"
#include "ui/CommonTab.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace herocycle {

// Reads three comma-separated fields by position: 2 is the template id, 5 the hero id, 6 the
// label. For example "a,b,31,c,d,905,S2" gives 31, 905 and "S2". Fields past the seventh are
// ignored.
std::optional<HeroEntry> readHeroEntry(std::string_view csStr) {
    RecordFields f(csStr, ',');
    if (f.size() < 7 || !storecycle::isIntegerField(f.text(2)) || !storecycle::isIntegerField(f.text(5))) {
        // The view need not end in a null character, so its length is passed along with the
        // pointer.
        eng::log("heroes across servers: unreadable hero entry: %.*s", static_cast<int>(csStr.size()), csStr.data());
        return std::nullopt;
    }
    return HeroEntry{f.integer(2), f.integer(5), std::string(f.text(6))};
}

}  // namespace herocycle

HeroCycle* HeroCycle::create() { return g_createScreen<HeroCycle>(); }

HeroCycle::~HeroCycle() = default;

void HeroCycle::onEnter() { eng::Layer::onEnter(); }

bool HeroCycle::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_cycle.json");
    auto* tempLayer = g_layoutChild<eng::ui::Widget>(root, "tempLayer");
    heroRow = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    explainArea = g_layoutChild<eng::ui::ScrollView>(tempLayer, "scrollView1");
    explainText = g_layoutChild<eng::ui::Text>(explainArea, "txtExplain");
    takeButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnGet");
    unbindButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnUnbind");
    takeButton->setTag(kTakeTag);
    takeButton->addTouchEventListener(this, toucheventselector(HeroCycle::btnCallBackEvent));
    unbindButton->setTag(kUnbindTag);
    unbindButton->addTouchEventListener(this, toucheventselector(HeroCycle::btnCallBackEvent));
    selectedBox.reset();
    // The list request waits for the timer, so it is not sent while the page is still being built.
    scheduleOnce(schedule_selector(HeroCycle::initTimerOnce), 0.f);
    return true;
}

void HeroCycle::initTimerOnce(float) { showBindHero(); }

void HeroCycle::showBindHero() {
    auto* model = eng::ui::Button::create("new/package/propBox1.png", "new/package/propBox2.png");
    // The model must be set before the default items are pushed, because each pushed item is a
    // copy of it.
    heroRow->setItemModel(model);
    heroRow->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    eng::VariantMap none;
    MyListener::getInstance()->sendExtensionMessage("equipment_product.recycle_swordmans", &none, this,
                                                    reply_selector(HeroCycle::recycleSwordmansCallBack), true);
    // The boxes are made at once, without waiting for the reply. The reply handler only looks them
    // up by index, so they must be in place before it runs.
    for (int i = 0; i < herocycle::kBoxes; ++i) heroRow->pushBackDefaultItem();
}

// Puts each usable entry in the next free box. An entry that is unreadable or not in the catalogue
// uses up no box, so the row has no gaps: with four entries of which the second is unknown,
// entries 0, 2 and 3 land in boxes 0, 1 and 2.
bool HeroCycle::recycleSwordmansCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.recycle_swordmans");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    int box = 0;
    const eng::VariantList& entries = eng::vList(*params, "sfsa");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (box >= herocycle::kBoxes) {
            eng::log("heroes across servers: entry %zu has no box and is left out", i);
            continue;
        }
        if (entries[i].getType() != eng::Variant::Type::MAP) continue;
        auto entry = herocycle::readHeroEntry(eng::vString(entries[i].asMap(), "csStr"));
        if (!entry) continue;
        auto kind = cache->swordmanMap.find(entry->templateId);
        if (kind == cache->swordmanMap.end() || !kind->second) {
            eng::log("heroes across servers: hero template %d is not in the catalogue", entry->templateId);
            continue;
        }
        auto* button = dynamic_cast<eng::ui::Button*>(heroRow->getItem(box++));
        if (!button) continue;
        const eng::Size size = button->getContentSize();
        auto* head = eng::ui::ImageView::create(gGetHeroHeadPath(kind->second->image, true));
        head->setName("head");
        head->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        const float w = head->getContentSize().width;
        // Scales the picture to 80 wide: one of 160 gets 0.5. A picture without width keeps its
        // scale, which avoids a division by zero.
        if (w > 0) head->setScale(80.f / w);
        button->addChild(head);
        auto* name = eng::ui::Text::create(kind->second->name, "", 20);
        name->setName("name");
        name->setPosition(eng::Vec2(size.width / 2, 15));
        cache->setHeroColor(entry->templateId, name);
        button->addChild(name, 1, kNameTag);
        auto* top = eng::ui::Text::create(entry->topLabel, "", 20);
        top->setName("topLabel");
        top->setColor(eng::Color3B(255, 255, 0));
        top->setPosition(eng::Vec2(size.width / 2, size.height - 15));
        button->addChild(top, 1);
        auto* id = eng::ui::Text::create(std::to_string(entry->heroId), "", 20);
        id->setName("heroId");
        // The hero id travels with the box as an invisible text, since the box's own tag already
        // holds the template id. selectedHeroId() finds it by its tag and turns it back into a
        // number.
        id->setVisible(false);
        button->addChild(id, 1, kHeroIdTag);
        button->setTag(entry->templateId);
        // Only filled boxes get a listener, so an empty box can never become the selection.
        button->addTouchEventListener(this, toucheventselector(HeroCycle::btnCallBackEvent));
    }
    return true;
}

// Empty when nothing is selected or the selected box no longer exists.
std::string HeroCycle::selectedName() const {
    eng::ui::Button* box = selectedBox.get();
    auto* name = box ? dynamic_cast<eng::ui::Text*>(box->getChildByTag(kNameTag)) : nullptr;
    return name ? name->getString() : std::string();
}

// 0 stands for no selection, under the same conditions that make selectedName() empty.
int HeroCycle::selectedHeroId() const {
    eng::ui::Button* box = selectedBox.get();
    auto* id = box ? dynamic_cast<eng::ui::Text*>(box->getChildByTag(kHeroIdTag)) : nullptr;
    return id ? g_strToInt(id->getString()) : 0;
}

void HeroCycle::btnCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // By the button itself: a box's tag is a hero template id, and any id may equal a button's tag.
    if (button == takeButton) {
        // Without a selection there is no hero to ask about, so the tap does nothing.
        if (!selectedBox.get()) return;
        g_addWarnBox(g_formatString(g_getText("get_hero_ask"), {selectedName()}), this,
                     callfuncN_selector(HeroCycle::getHeroAskCallBack), kTakeTag);
        return;
    }
    if (button == unbindButton) {
        if (!selectedBox.get()) return;
        g_addWarnBox(g_getText("sure_unbind_hero"), this, callfuncN_selector(HeroCycle::sureUnbindCallBack),
                     kUnbindTag);
        return;
    }
    DataCacheManager* cache = DataCacheManager::getInstance();
    auto kind = cache->swordmanMap.find(button->getTag());
    // The box's tag leads back to the catalogue entry. If that is missing, the text is cleared so
    // the previous hero's description does not stay.
    explainText->setString(kind != cache->swordmanMap.end() && kind->second ? kind->second->comment : "");
    // At most one box stays marked. Tapping the selected box again skips the unmarking and leaves
    // it selected.
    if (eng::ui::Button* before = selectedBox.get(); before && before != button) before->setSelected(false);
    button->setSelected(true);
    selectedBox.reset(button);
}

// The hero id is read when the question's callback runs, not when the question is put.
void HeroCycle::getHeroAskCallBack(eng::Node*) {
    eng::VariantMap params{{"sc_id", eng::Variant(selectedHeroId())}};
    MyListener::getInstance()->sendExtensionMessage("equipment_product.get_recycle_swordman", &params, this,
                                                    reply_selector(HeroCycle::getSwordmanCallBack), true);
}

void HeroCycle::sureUnbindCallBack(eng::Node*) {
    const int host = eng::UserDefault::getInstance()->getIntegerForKey("server_serial", 0);
    eng::VariantMap params{{"original_cs_id", eng::Variant(selectedHeroId())}, {"host_id", eng::Variant(host)}};
    MyListener::getInstance()->sendExtensionMessage("user_pro.unbindSwordman", &params, this,
                                                    reply_selector(HeroCycle::unBindSwordmanCallBack), true);
}

bool HeroCycle::getSwordmanCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.get_recycle_swordman");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The name comes from the selected box, so it has to be read while this page still exists.
    // openStorageTab() only schedules the switch.
    g_addPopBox(g_formatString(g_getText("success_get_hero"), {selectedName()}), true);
    openStorageTab();
    return true;
}

bool HeroCycle::unBindSwordmanCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_pro.unbindSwordman");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("success_unbind_hero"), {selectedName()}), true);
    // Clears the mark on the locally held hero as well, so the client agrees with the server
    // without loading it again. A hero not held here is skipped.
    if (HeroPtr hero = DataCacheManager::getInstance()->getHeroById(selectedHeroId())) hero->bound = 0;
    openStorageTab();
    return true;
}

// Climbs three parents, from page to content to layout root to window. A change in how the page is
// nested breaks this, which then shows as the log line and no switch.
void HeroCycle::openStorageTab() {
    eng::Node* content = getParent();
    eng::Node* root = content ? content->getParent() : nullptr;
    auto* window = dynamic_cast<CommonTab*>(root ? root->getParent() : nullptr);
    if (!window) {
        eng::log("heroes across servers: the page is not inside a tab window");
        return;
    }
    // The window holds the timer: this page is gone once the tab switch has run.
    window->scheduleOnce(
        [window](float) {
            if (eng::ui::Button* tab = window->getTabButton(kStorageTab))
                window->tabEndTouchEvent(tab, eng::ui::TOUCH_EVENT_ENDED);
        },
        0.f, "hero_cycle_to_storage");
}
