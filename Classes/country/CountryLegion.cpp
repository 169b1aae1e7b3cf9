#include "country/CountryLegion.h"

#include <new>

#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenLayout.h"

CountryLegion* CountryLegion::create() {
    auto* dialog = new (std::nothrow) CountryLegion();
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool CountryLegion::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/countrylegion.json"));
    if (!imageBg) imageBg = g_layoutChild<eng::ui::ImageView>(this, "imageBg");
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    txtPage = g_layoutChild<eng::ui::Text>(imageBg, "txtPage");
    PagedListConfig config;
    config.command = "country.army";
    paging.setUp(this, reply_selector(CountryLegion::countryArmyCallBack), config, txtPage);
    paging.wireButtons(imageBg, this, toucheventselector(CountryLegion::btnEndTouchEvent));
    pageBox = g_makePageBox(imageBg, eng::Vec2(351, 90), this);
    paging.setPageBox(pageBox);
    rows.attach(listView1);
    isNested = true;
    getCountryLegion(1);
    return true;
}

void CountryLegion::getCountryLegion(int page) { paging.ask(page); }

void CountryLegion::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* button = dynamic_cast<eng::ui::Widget*>(sender)) paging.onButton(button->getTag());
}

bool CountryLegion::countryArmyCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "country.army");
    if (!params) return false;
    if (!paging.takeReply(*params)) return true;
    const eng::VariantList& groups = eng::vList(*params, "country_army_group_array");
    std::vector<eng::ui::Widget*> shown = rows.refill(groups.size());
    const std::string flag = g_formatString("new/public/flag_big%d.png", {UserInfo::getInstance()->country_id});
    for (size_t i = 0; i < shown.size(); ++i) {
        eng::ui::Widget* row = shown[i];
        const eng::VariantMap& group = groups[i].asMap();
        g_setRowString(row, "txtNum", std::to_string((paging.current - 1) * kPageSize + static_cast<int>(i) + 1));
        g_setRowText(row, "txtCorps", group, "army_group_name");
        g_setRowText(row, "txtPeople", group, "people_no");
        g_setRowText(row, "txtChief", group, "commander_name");
        g_setRowText(row, "txtCredit", group, "reputation");
        g_setRowText(row, "txtTroops", group, "sNum");
        auto* placeholder = g_layoutChild<eng::ui::Widget>(row, "imgCorps");
        placeholder->setVisible(false);
        auto* sprite = eng::Sprite::create(flag);
        sprite->setName("legionFlag");
        sprite->setPosition(placeholder->getPosition());
        sprite->setScale(0.5f);
        TemplateRows::madePart(row)->addChild(sprite);
    }
    return true;
}
