#include "country/NationalList.h"

#include <new>

#include "core/Helpers.h"
#include "core/Formulas.h"
#include "country/CountryRows.h"
#include "login/CodeMaps.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;

NationalList* NationalList::create() {
    auto* dialog = new (std::nothrow) NationalList();
    if (dialog && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool NationalList::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/nationallist.json"));
    if (!imageBg) imageBg = g_layoutChild<eng::ui::ImageView>(this, "imageBg");
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    txtPage = g_layoutChild<eng::ui::Text>(imageBg, "txtPage");
    pageBox = g_makePageBox(imageBg, eng::Vec2(353, 88), this);
    rows.attach(listView1);
    PagedListConfig config;
    config.command = "country.people";
    config.fixedParams["by_rank"] = eng::Variant(false);
    paging.setUp(this, reply_selector(NationalList::countryPeopleCallBack), config, txtPage);
    paging.wireButtons(imageBg, this, toucheventselector(NationalList::btnEndTouchEvent));
    paging.setPageBox(pageBox);
    getNationalList(1);
    isNested = true;
    return true;
}

void NationalList::getNationalList(int page) { paging.ask(page); }

void NationalList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* button = dynamic_cast<Button*>(sender)) paging.onButton(button->getTag());
}

bool NationalList::countryPeopleCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "country.people");
    if (!params) return false;
    if (!paging.takeReply(*params)) return true;
    const eng::VariantList& people = eng::vList(*params, "country_people_array");
    const std::string channel = g_currentChannelId();
    std::vector<eng::ui::Widget*> shown = rows.refill(people.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        eng::ui::Widget* row = shown[i];
        const eng::VariantMap& person = people[i].asMap();
        g_setRowString(row, "txtNum", std::to_string((paging.current - 1) * kPageSize + static_cast<int>(i) + 1));
        g_setRowText(row, "txtName", person, "name");
        g_setRowText(row, "txtCredit", person, "reputation");
        g_setRowString(row, "txtKnighthood", g_codeText(g_rankMap, eng::vInt(person, "rank")));
        g_setRowString(row, "txtGrade", std::to_string(g_getUserLevel(eng::vInt(person, "experience"))));
        g_setRowString(row, "txtPosition", eng::vfind(person, "official_position")
                                               ? g_codeText(g_countryJobEnumMap, eng::vInt(person, "official_position"))
                                               : "");
        g_setRowText(row, "txtCorps", person, "army_group_name");
        auto* head = g_layoutChild<eng::ui::Widget>(row, "imgHead");
        TemplateRows::madePart(row);
        g_addRowNameBacking(row, head);
        g_addRowHead(row, head, g_smallHead(eng::vString(person, "head"), channel), this, toucheventselector(NationalList::nationalTouchEvent));
    }
    return true;
}

void NationalList::nationalTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    g_openPlayerOfRow(rows, dynamic_cast<eng::Node*>(sender));
}
