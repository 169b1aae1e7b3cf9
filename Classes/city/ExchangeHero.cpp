/*
 * Swaps soul points for a hero out of a server-made offer. The opening reply fills a map from hero
 * id to name and sets the price; the chooser picks from that map, and the change button asks for
 * confirmation before the request goes out. The map is the single authority: the chosen id is
 * looked up in it again at each later step, so an id that has left the offer cannot be sent. The
 * points are deducted locally only after the server has accepted.
 */
#include "city/ExchangeHero.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/ui/ImageView.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

bool ExchangeHero::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/hero_change.json");
    auto* title = eng::ui::ImageView::create("new/city_in/hero_change.png");
    title->setPosition(eng::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height - 30));
    frame->addChild(title);
    soulText = g_layoutChild<eng::ui::Text>(frame, "txtCurrSoul");
    dayText = g_layoutChild<eng::ui::Text>(frame, "txtDay");
    heroText = g_layoutChild<eng::ui::Text>(frame, "txtHero");
    text1 = g_layoutChild<eng::ui::Text>(frame, "txt1");
    text2 = g_layoutChild<eng::ui::Text>(frame, "txt2");
    chooseButton = g_layoutChild<eng::ui::Button>(frame, "btnChoose");
    chooseButton->setTag(kChooseTag);
    changeButton = g_layoutChild<eng::ui::Button>(frame, "btnChange");
    changeButton->setTag(kChangeTag);
    // Both buttons share one handler, which tells them apart by the tags set above.
    for (eng::ui::Button* b : {chooseButton, changeButton})
        b->addTouchEventListener(this, toucheventselector(ExchangeHero::btnEndTouchEvent));
    sendRequest("user_swordman.exchange_base", {}, reply_selector(ExchangeHero::exchangeBaseCallBack));
    return true;
}

void ExchangeHero::onEnter() { BaseLayer::onEnter(); }

bool ExchangeHero::exchangeBaseCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.exchange_base");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    price = eng::vInt(*params, "need_soul");
    // A new offer replaces the old one, but chosenId is left alone. That is why later steps test
    // it against the map instead of testing it for 0.
    offered.clear();
    DataCacheManager* cache = DataCacheManager::getInstance();
    // The ids come as one comma-separated text. In "5,,7" the empty piece is skipped silently,
    // while an id that is not positive or has no template is logged and left out.
    for (const std::string& piece : g_splitString(eng::vString(*params, "base_ids"), ',')) {
        if (piece.empty()) continue;
        const int id = g_strToInt(piece);
        SwordmanPtr templ = id > 0 ? cache->getSwordman(id) : nullptr;
        if (!templ) {
            eng::log("user_swordman.exchange_base: no hero template %s", piece.c_str());
            continue;
        }
        // Keyed by id, so an id listed twice appears once in the chooser.
        offered[id] = templ->name;
    }
    dayText->setString(eng::vString(*params, "open_day"));
    soulText->setString(std::to_string(UserInfo::getInstance()->soul));
    text1->setString(eng::vString(*params, "txt1"));
    text2->setString(eng::vString(*params, "txt2"));
    return true;
}

void ExchangeHero::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (node->getTag() == kChooseTag) {
        ChooseBox* chooser = ChooseBox::create();
        if (!chooser) return;
        chooser->setParams(this, callfuncN_selector(ExchangeHero::chooseBoxCallBack), g_getText("hero_change_select"),
                           offered, 1);
        addChild(chooser, kChooserZOrder);
    } else if (node->getTag() == kChangeTag) {
        // Also catches the initial 0, because only positive ids enter the map.
        if (!offered.count(chosenId)) {
            g_addPopBox(g_getText("change_hero_none"), true);
            return;
        }
        // The name on screen is set together with chosenId, so the question names the hero that
        // will be sent.
        g_addWarnBox(g_formatString(g_getText("sure_change_hero"), {heroText->getString()}), this,
                     callfuncN_selector(ExchangeHero::sureExchange), kChangeTag);
    }
}

void ExchangeHero::chooseBoxCallBack(eng::Node* node) {
    // The chooser reports its preselected key when confirmed untouched; only an offered hero counts.
    const auto found = node ? offered.find(node->getTag()) : offered.end();
    if (found == offered.end()) return;
    // Id and name are taken from the same map entry and cannot drift apart.
    chosenId = found->first;
    heroText->setString(found->second);
}

void ExchangeHero::sureExchange(eng::Node*) {
    // Checked again because the offer may have been replaced while the question was open.
    if (!offered.count(chosenId)) return;
    eng::VariantMap p;
    p["id"] = chosenId;
    sendRequest("user_swordman.confirm_exchange", p, reply_selector(ExchangeHero::confirmExchangeCallBack));
}

bool ExchangeHero::confirmExchangeCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.confirm_exchange");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("success_change_hero"), {heroText->getString()}), true);
    UserInfo* user = UserInfo::getInstance();
    // Widened before the subtraction so that it cannot overflow an int, then brought back into
    // range. The price is the one from the opening reply.
    user->soul = g_clampedInt(static_cast<long long>(user->soul) - price);
    soulText->setString(std::to_string(user->soul));
    return true;
}
