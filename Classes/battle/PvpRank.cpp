#include "battle/PvpRank.h"

#include "core/Helpers.h"
#include "hero/HeroInfoTab.h"
#include "login/CodeMaps.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenLayout.h"

PvpRank::~PvpRank() = default;

void PvpRank::onEnter() { BaseLayer::onEnter(); }

bool PvpRank::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/pvp_rank.json");
    imageBg = dynamic_cast<eng::ui::ImageView*>(frame);
    listView1 = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    rows.attach(listView1);
    getPvpRankInfo();
    return true;
}

void PvpRank::getPvpRankInfo() { sendRequest("compete.top_list", {}, reply_selector(PvpRank::getListCallBack)); }

bool PvpRank::getListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.top_list");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const eng::VariantList& list = eng::vList(*params, "user_list");
    std::vector<eng::ui::Widget*> made = rows.refill(list.size());
    for (size_t i = 0; i < made.size() && i < list.size(); ++i) {
        eng::ui::Widget* row = made[i];
        if (list[i].getType() != eng::Variant::Type::MAP) {
            eng::log("compete.top_list: entry %zu is not a record", i);
            continue;
        }
        const eng::VariantMap& record = list[i].asMap();
        eng::Node* part = TemplateRows::madePart(row);
        auto* bg = eng::ui::ImageView::create("new/public/herobg.png");
        bg->setPosition(eng::Vec2(110, row->getContentSize().height / 2));
        part->addChild(bg);
        auto* shade = eng::Sprite::create("new/public/wenzibeijing3.png");
        shade->setAnchorPoint(eng::Vec2(0, 0));
        shade->setPosition(eng::Vec2(0, 0));
        bg->addChild(shade, 5);
        auto* head = eng::Sprite::create(gGetHeroHeadPath(eng::vString(record, "head"), true));
        head->setPosition(eng::Vec2(bg->getContentSize().width / 2, bg->getContentSize().height / 2));
        bg->addChild(head);

        txtNum = g_layoutChild<eng::ui::Text>(row, "txtNum");
        txtName = g_layoutChild<eng::ui::Text>(row, "txtName");
        txtCountry = g_layoutChild<eng::ui::Text>(row, "txtCountry");
        txtKnighthood = g_layoutChild<eng::ui::Text>(row, "txtKnighthood");
        txtLevel = g_layoutChild<eng::ui::Text>(row, "txtLevel");
        txtArmy = g_layoutChild<eng::ui::Text>(row, "txtArmy");
        txtFame = g_layoutChild<eng::ui::Text>(row, "txtFame");
        txtName->setString(eng::vString(record, "name"));
        txtCountry->setString(g_codeText(g_countryStrMap, eng::vInt(record, "country_id")));
        txtNum->setString(std::to_string(i + 1));
        txtKnighthood->setString(g_codeText(g_rankMap, eng::vInt(record, "rank")));
        txtFame->setString(eng::vString(record, "reputation"));
        txtLevel->setString(eng::vString(record, "level"));
        if (eng::vfind(record, "army_group_name")) txtArmy->setString(eng::vString(record, "army_group_name"));

        auto* power = eng::ui::Button::create("new/public/lowerLine3.png", "new/public/lowerLine4.png");
        power->setName("btnPower");
        power->setTitleText(eng::vString(record, "power"));
        power->setTitleFontSize(21);
        power->setAnchorPoint(eng::Vec2(0, 0));
        power->setPosition(eng::Vec2(380, 15));
        power->setTag(eng::vInt(record, "id"));
        power->addTouchEventListener(this, toucheventselector(PvpRank::competeInfoCallBack));
        part->addChild(power);
    }
    return true;
}

void PvpRank::competeInfoCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    HeroInfoTab* info = HeroInfoTab::create(0, node->getTag(), 1);
    if (!info) return;
    info->isNested = true;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Size size = info->getContentSize();
    info->setPosition(eng::Vec2((win.width - size.width) / 2, (win.height - size.height) / 2));
    eng::Director::getInstance()->getRunningScene()->addChild(info, kHeroInfoZOrder);
}
