/*
 * Shows the selected city's values and sends changes of its two rights to the server. Both rights
 * take one path, told apart by a see flag: btnCallBack opens a chooser, its result reaches
 * askRight, which notes the wanted rank as pending and sends the request, and
 * cityAuthModifyServerCallback writes that rank into the cached city once the server accepts. A
 * refresh instead lets the status reply update the city and then redraws the texts. The selection
 * is looked up again at each step rather than kept, as it may be gone.
 */
#include "worldmap/CityInfoLayer.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "platform/base/Log.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace {

const char* const kSeeCmd = "city.see_auth";
const char* const kCreateCmd = "city.create_auth";

void setNumber(eng::ui::Text* text, int value) { text->setString(std::to_string(value)); }

}  // namespace

CityInfoLayer* CityInfoLayer::create(int value) { return g_createScreen<CityInfoLayer>(value); }

bool CityInfoLayer::init(int value) {
    if (!BaseLayer::init()) return false;
    cityId = value;
    imageBg = loadFramedLayout("new/city_info.json");
    txtName = g_layoutChild<eng::ui::Text>(imageBg, "txtName");
    txtResources = g_layoutChild<eng::ui::Text>(imageBg, "txtResources");
    txtCopper = g_layoutChild<eng::ui::Text>(imageBg, "txtCopper");
    txtRecruit = g_layoutChild<eng::ui::Text>(imageBg, "txtRecruit");
    txtLand = g_layoutChild<eng::ui::Text>(imageBg, "txtLand");
    txtStable = g_layoutChild<eng::ui::Text>(imageBg, "txtStable");
    txtDefence = g_layoutChild<eng::ui::Text>(imageBg, "txtDefence");
    txtTraffic = g_layoutChild<eng::ui::Text>(imageBg, "txtTraffic");
    txtHeart = g_layoutChild<eng::ui::Text>(imageBg, "txtHeart");
    txtcheck = g_layoutChild<eng::ui::Text>(imageBg, "txtcheck");
    txtBuild = g_layoutChild<eng::ui::Text>(imageBg, "txtBuild");
    btncheck = g_layoutChild<eng::ui::Button>(imageBg, "btncheck");
    btnBuild = g_layoutChild<eng::ui::Button>(imageBg, "btnBuild");
    btnRefresh = g_layoutChild<eng::ui::Button>(imageBg, "btnRefresh");
    btnConfirm = g_layoutChild<eng::ui::Button>(imageBg, "btnConfirm");

    // Rank 59 hides both rights buttons, rank 60 shows them. A hidden button also gets no tag and
    // no listener, so it cannot open a chooser.
    const bool mayChange = UserInfo::getInstance()->rank > kRightsRank;
    const std::pair<eng::ui::Button*, int> rights[] = {{btncheck, kSeeTag}, {btnBuild, kCreateTag}};
    for (const auto& right : rights) {
        right.first->setVisible(mayChange);
        if (!mayChange) continue;
        right.first->setTag(right.second);
        right.first->addTouchEventListener(this, toucheventselector(CityInfoLayer::btnCallBack));
    }
    // The three buttons share btnCallBack, which knows them only by tag, so the tags must stay
    // distinct.
    btnRefresh->setTag(kRefreshTag);
    btnRefresh->addTouchEventListener(this, toucheventselector(CityInfoLayer::btnCallBack));
    // A rank picked in the chooser is sent at once, so no choice waits on this button.
    btnConfirm->setVisible(false);
    return true;
}

void CityInfoLayer::onEnter() {
    BaseLayer::onEnter();
    showCityInfoData();
}

void CityInfoLayer::showCityInfoData() {
    CityPtr city = g_currentSelectedCity.get();
    if (!city) {
        eng::log("city details: no selected city");
        return;
    }
    txtName->setString(city->name);
    setNumber(txtResources, city->resource_addition);
    setNumber(txtCopper, city->copper_addition);
    setNumber(txtRecruit, city->recru_addition);
    // Manors built against the limit, such as "3/10".
    txtLand->setString(std::to_string(city->created) + "/" + std::to_string(city->limit_no));
    setNumber(txtStable, city->safe);
    setNumber(txtDefence, city->defence);
    setNumber(txtTraffic, city->traffic);
    // The sum is formed in 64 bits before it is clamped, because two large ints could overflow
    // while being added.
    setNumber(txtHeart, g_clampedInt(static_cast<long long>(city->safe) + city->defence));
    txtcheck->setString(g_codeText(g_rankMap, city->see_auth));
    txtBuild->setString(g_codeText(g_rankMap, city->create_auth));
}

void CityInfoLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    switch (node->getTag()) {
    case kRefreshTag:
        // Without a selected city there is no id to ask about, so no request is sent.
        if (!g_currentSelectedCity) return;
        sendRequest("city.status", {{"id", eng::Variant(g_currentSelectedCity.id())}},
                    reply_selector(CityInfoLayer::cityInfoServerCallback));
        break;
    case kSeeTag: openChooser(true); break;
    case kCreateTag: openChooser(false); break;
    default: break;
    }
}

void CityInfoLayer::openChooser(bool see) {
    CityPtr city = g_currentSelectedCity.get();
    if (!city) return;
    ChooseBox* chooser = ChooseBox::create();
    if (!chooser) return;
    // The flag picks the callback, the title and the current rank together. They have to agree, or
    // a chosen rank would be sent as the other right.
    chooser->setParams(this,
                       see ? callfuncN_selector(CityInfoLayer::chooseBoxSeeCallBack)
                           : callfuncN_selector(CityInfoLayer::chooseBoxCreateCallBack),
                       g_getText(see ? "city_see_auth" : "city_create_auth"), g_rankMap,
                       see ? city->see_auth : city->create_auth);
    addNestedScreen(chooser, kChooserZ);
}

void CityInfoLayer::chooseBoxSeeCallBack(eng::Node* sender) {
    if (sender) askRight(true, sender->getTag());
}

void CityInfoLayer::chooseBoxCreateCallBack(eng::Node* sender) {
    if (sender) askRight(false, sender->getTag());
}

void CityInfoLayer::askRight(bool see, int rank) {
    CityPtr city = g_currentSelectedCity.get();
    // Choosing the rank already in force sends nothing. Otherwise the wish is stored with its
    // city's id before the request goes out, since the reply handler takes both from there. Each
    // right has its own slot, so a see and a create request can be under way together.
    if (!city || rank == (see ? city->see_auth : city->create_auth)) return;
    (see ? pendingSee_ : pendingCreate_) = PendingRight{city->id, rank};
    sendRequest(see ? kSeeCmd : kCreateCmd, {{"rank", eng::Variant(rank)}, {"id", eng::Variant(city->id)}},
                reply_selector(CityInfoLayer::cityAuthModifyServerCallback));
}

bool CityInfoLayer::cityAuthModifyServerCallback(eng::VariantMap* reply) {
    // One handler serves both commands: the see command is tried first, then the create command,
    // and a reply that fits neither returns false.
    const bool see = replyParams(reply, kSeeCmd) != nullptr;
    const eng::VariantMap* params = see ? replyParams(reply, kSeeCmd) : replyParams(reply, kCreateCmd);
    if (!params) return false;
    // The slot is copied and emptied before the error check, so a refused request leaves no
    // pending rank behind.
    PendingRight asked = see ? pendingSee_ : pendingCreate_;
    (see ? pendingSee_ : pendingCreate_) = PendingRight{};
    // A refused change leaves the city and the screen as they were.
    if (showReplyMessage(*params)) return true;
    // The city comes from the remembered id, not from the selection, which may have moved on since
    // the request. Rank 0 marks an empty slot.
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(asked.cityId);
    if (!city || asked.rank == 0) {
        eng::log("%s: no change of a known city under way", see ? kSeeCmd : kCreateCmd);
        return true;
    }
    (see ? city->see_auth : city->create_auth) = asked.rank;
    // The cached city changes in either case, the text only if that city is still selected. If
    // city 5 was asked for and city 8 is now shown, the text of 8 stays.
    if (g_currentSelectedCity.is(city->id))
        (see ? txtcheck : txtBuild)->setString(g_codeText(g_rankMap, asked.rank));
    g_addPopBox(g_getText("public_modify_succ"), true);
    return true;
}

bool CityInfoLayer::cityInfoServerCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "city.status");
    if (!params) return false;
    // An error reply changes nothing.
    if (showReplyMessage(*params)) return true;
    CityPtr city = g_currentSelectedCity.get();
    if (!city) {
        eng::log("city.status: the selected city is no longer cached");
        return true;
    }
    city->applyStatus(*params);
    // The present limit is the fallback, so a reply without this field does not reset it to zero.
    city->limit_no = eng::vInt(*params, "limit_no", city->limit_no);
    showCityInfoData();
    return true;
}
