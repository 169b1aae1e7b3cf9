/*
 * Runs the chooser from the list request to the change itself. The list reply fills the countries
 * and the fee and selects the first entry; tapping a country button selects another. Confirm asks
 * a question first, and only its acceptance sends the request, whose success updates the cache and
 * swaps the scene. Button order, list order and tags are tied together: list entry i belongs to
 * button i, which carries tag i + 1. A country id of 0 means nothing is chosen and keeps Confirm
 * from doing anything.
 */
#include "country/ChoiceCountry.h"

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/WorldMap2.h"

namespace {
// The order matters: entry i of the server's list is shown by button i, so moving a name here
// would offer a different country under it.
const char* const kButtonNames[ChoiceCountry::kCountries] = {"btnLiang", "btnYou", "btnXu", "btnYi", "btnJing", "btnYang"};
}

bool ChoiceCountry::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/choicecountry.json"));
    if (!imageBg) return false;
    for (int i = 0; i < kCountries; ++i) {
        eng::ui::Button* b = g_layoutChild<eng::ui::Button>(imageBg, kButtonNames[i]);
        b->setPressedActionEnabled(true);
        // Tags 1 to 6 stay clear of kConfirm (7) and kCancel (8), since one handler serves all
        // eight buttons.
        b->setTag(i + 1);
        b->addTouchEventListener(this, toucheventselector(ChoiceCountry::btnEndTouchEvent));
        countryButtons[i] = b;
    }
    const std::pair<const char*, int> buttons[] = {{"btnConfirm", kConfirm}, {"btnCancel", kCancel}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(imageBg, b.first);
        button->setTag(b.second);
        button->addTouchEventListener(this, toucheventselector(ChoiceCountry::btnEndTouchEvent));
    }
    txtCountry = g_layoutChild<eng::ui::Text>(imageBg, "txtCountry");
    txtPeople = g_layoutChild<eng::ui::Text>(imageBg, "txtPeople");
    fidNotice = g_layoutChild<eng::ui::TextField>(imageBg, "fidNotice");
    isNested = true;
    fee = 0;
    MyListener::getInstance()->sendExtensionMessage("country.betray_select", nullptr, this,
                                                    reply_selector(ChoiceCountry::betraySelectCallBack), true);
    return true;
}

// A reply that only carries a message counts as handled but leaves the list empty, so the country
// id stays 0.
bool ChoiceCountry::betraySelectCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "country.betray_select");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    countries = eng::vList(*params, "countries");
    // Without the key the fee keeps the 0 set in init, and question() then uses the wording that
    // names no fee.
    if (eng::vfind(*params, "need_fee")) fee = eng::vInt(*params, "need_fee");
    if (countries.size() != static_cast<size_t>(kCountries))
        eng::log("country chooser: %zu countries in the list, six buttons", countries.size());
    for (int i = 0; i < kCountries; ++i) {
        eng::ui::Button* b = countryButtons[i];
        const bool listed = static_cast<size_t>(i) < countries.size() && countries[i].getType() == eng::Variant::Type::MAP;
        // A button without an entry has no country to offer.
        if (!listed) {
            b->setVisible(false);
            b->setTouchEnabled(false);
            continue;
        }
        b->setVisible(true);
        b->setTouchEnabled(true);
        // Status 1 hides the button and puts the mark at its position; the button is hidden even
        // when the mark's picture can't be loaded.
        if (eng::vInt(countries[i].asMap(), "status") == 1) {
            b->setVisible(false);
            if (eng::Sprite* mark = eng::Sprite::create(kUnavailableMark)) {
                mark->setName(kMarkName);
                mark->setScale(0.7f);
                mark->setPosition(b->getPosition());
                imageBg->addChild(mark);
            }
        }
    }
    showSelectedCountry(1);
    return true;
}

// Undoes the offset of the tags: tag 3 reads countries[2]. The id taken here is the one later sent
// and written to the cache.
void ChoiceCountry::showSelectedCountry(int tag) {
    const int i = tag - 1;
    if (i < 0 || static_cast<size_t>(i) >= countries.size() || countries[i].getType() != eng::Variant::Type::MAP) {
        // Nothing listed for that button: no country is chosen.
        countryId = 0;
        return;
    }
    const eng::VariantMap& entry = countries[i].asMap();
    countryId = eng::vInt(entry, "id");
    txtCountry->setString(eng::vString(entry, "name"));
    // Looks up in two steps: the size completes a text key, so size 2 gives "country_people2", and
    // that key is then read from the text table.
    txtPeople->setString(g_getText(g_formatString("country_people%d", {eng::vInt(entry, "size")})));
    fidNotice->setString(eng::vString(entry, "outside_anno"));
}

std::string ChoiceCountry::question() const {
    if (fee >= 1) return g_formatString(g_getText("sure_betray_gold"), {fee, txtCountry->getString()});
    return g_formatString(g_getText("sure_betray"), {txtCountry->getString()});
}

void ChoiceCountry::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    for (eng::ui::Button* b : countryButtons) b->setHighlighted(false);
    const int tag = button->getTag();
    if (tag == kConfirm) {
        if (countryId == 0) return;  // nothing listed to change to
        g_addWarnBox(question(), this, callfuncN_selector(ChoiceCountry::sureBetrayCountry), 0);
    } else if (tag == kCancel) {
        btnCloseCallBack(button, eng::ui::TOUCH_EVENT_ENDED);
    } else if (tag >= 1 && tag <= kCountries) {
        showSelectedCountry(tag);
    }
}

// Runs once the warning box is accepted, and sends the country id held at that moment.
void ChoiceCountry::sureBetrayCountry(eng::Node*) {
    eng::VariantMap params;
    params["country_id"] = eng::Variant(countryId);
    params["if_wxcd"] = eng::Variant(false);
    MyListener::getInstance()->sendExtensionMessage("country.betray", &params, this,
                                                    reply_selector(ChoiceCountry::betrayCallBack), true);
}

bool ChoiceCountry::betrayCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "country.betray");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("betray_success"), true);
    // The reply supplies only the manor; the country is the one selected here. The cache is
    // updated before the map scene is created, so whatever that scene reads from it is already the
    // new state.
    DataCacheManager::getInstance()->betrayCountry(countryId, eng::vInt(*params, "manor_id"));
    if (eng::Scene* map = WorldMap2::createScene(0)) eng::Director::getInstance()->replaceScene(map);
    return true;
}
