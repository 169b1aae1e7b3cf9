/*
 * Lists the country's people and gives a rank to those ticked. One touch handler serves the pager,
 * the search and the set button, told apart by tag. Each row carries its person's id as its tag,
 * which links the two halves: countryPeopleCallBack writes it, and chooseBoxSeeCallBack collects
 * it from the ticked rows and sends the ids with the chosen rank. After a successful assignment
 * the current page is asked for again, so the list shows the server's new state.
 */
#include "country/CountryRank.h"

#include "core/Helpers.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "country/CountryRows.h"
#include "login/CodeMaps.h"
#include "platform/engine/Director.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;

bool CountryRank::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/countryrank.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    checkBox2 = g_layoutChild<eng::ui::CheckBox>(tempLayer, "checkBox2");
    checkBox2->addEventListenerCheckBox(this, checkboxselectedeventselector(CountryRank::selectedEvent));
    PagedListConfig config;
    config.command = "country.people";
    config.listKey = "country_people_array";
    // Part of the pager's configuration rather than of one request, unlike the name condition
    // added by the find button.
    config.fixedParams["by_rank"] = eng::Variant(true);
    listView1 = paging.build(this, reply_selector(CountryRank::countryPeopleCallBack), config, tempLayer,
                             eng::Vec2(373, 179), this, toucheventselector(CountryRank::btnEndTouchEvent));
    txtPage = paging.label();
    pageBox = paging.box();
    auto* btnSet = g_layoutChild<Button>(tempLayer, "btnSet");
    auto* btnFind = g_layoutChild<Button>(tempLayer, "btnFind");
    // Tags 4 and 6 keep these two apart from the pager's 1 to 3, since all of them report to
    // btnEndTouchEvent. A new button here needs a number of its own, or it would be taken for a
    // paging button.
    btnSet->setTag(kSet);
    btnFind->setTag(kFind);
    for (Button* b : {btnSet, btnFind}) b->addTouchEventListener(this, toucheventselector(CountryRank::btnEndTouchEvent));

    nameBox = eng::ui::EditBox::create(eng::Size(150, 35), "new/public/inputbox.png");
    nameBox->setName("nameBox");
    nameBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    nameBox->setMaxLength(10);
    nameBox->setPlaceHolder(g_getText("user_name_rank"));
    nameBox->setPosition(eng::Vec2(btnFind->getPositionX() - 130, btnFind->getPositionY()));
    tempLayer->addChild(nameBox, 10);

    // The template's tick box is named here; the same name "checkBox1" is used to tick all rows
    // and to gather the ticked ones, so the three must agree with the layout.
    rows.attach(listView1, "checkBox1", TemplateRows::MadeParts::KEPT);
    getRankInfo(1);
    return true;
}

void CountryRank::getRankInfo(int page) { paging.ask(page); }

void CountryRank::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    if (button->getTag() == kSet) {
        ChooseBox* chooser = ChooseBox::create();
        // The chooser reports to chooseBoxSeeCallBack. Whether anyone is ticked is checked only
        // there, so it opens even with no one selected.
        chooser->setParams(this, callfuncN_selector(CountryRank::chooseBoxSeeCallBack), g_getText("choose_rank"),
                           g_rankMap, 0);
        eng::Director::getInstance()->getRunningScene()->addChild(chooser, kChooserZOrder);
    } else if (button->getTag() == kFind) {
        // A search starts at page 1, because the page being shown says nothing about where the
        // matches lie. The text is sent as typed, an empty one included.
        eng::VariantMap search;
        search["name_condi"] = eng::Variant(nameBox->getText());
        paging.send(1, search);
    } else {
        paging.onButton(button->getTag());
    }
}

bool CountryRank::countryPeopleCallBack(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    const std::string channel = g_currentChannelId();
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& person = page.entry(i);
        // The id that chooseBoxSeeCallBack sends for this row when it is ticked.
        row->setTag(eng::vInt(person, "id"));
        g_setRowText(row, "txtName", person, "name");
        g_setRowText(row, "txtFame", person, "reputation");
        // The reply has no level, only experience, from which g_getUserLevel works it out.
        g_setRowString(row, "txtGrade", std::to_string(g_getUserLevel(eng::vInt(person, "experience"))));
        g_setRowString(row, "txtKnighthood", g_codeText(g_rankMap, eng::vInt(person, "rank")));
        g_setRowText(row, "txtArmy", person, "army_group_name");
        g_addRowHead(row, g_layoutChild<eng::ui::Widget>(row, "imgKnighthood"), g_smallHead(eng::vString(person, "image"), channel), this,
                     toucheventselector(CountryRank::rankTouchEvent));
    }
    return true;
}

void CountryRank::rankTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    g_openPlayerOfRow(rows, dynamic_cast<eng::Node*>(sender));
}

// Sets every row now in the list to the state of the common tick box; only the rows of the page on
// show are reached.
void CountryRank::selectedEvent(eng::Ref*, eng::ui::CheckBoxEventType type) {
    const bool ticked = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    for (eng::ui::Widget* row : listView1->getItems())
        if (auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1")) tick->setSelectedState(ticked);
}


int CountryRank::countSelected() const { return static_cast<int>(g_tickedRows(listView1, "checkBox1").size()); }

void CountryRank::chooseBoxSeeCallBack(eng::Node* confirmButton) {
    // Collected when the choice is confirmed, so it reflects the ticks as they stand then, not
    // when the chooser was opened.
    const std::vector<eng::ui::Widget*> ticked = g_tickedRows(listView1, "checkBox1");
    if (ticked.empty()) {
        g_addPopBox(g_getText("selected_rank"), true);
        return;
    }
    // The chosen rank travels as the node's tag; a null node counts as 0 and ends in the same
    // message as no choice.
    const int rank = confirmButton ? confirmButton->getTag() : 0;
    // Confirmed without a choice: there is no rank 0 to give.
    if (rank == 0) {
        g_addPopBox(g_getText("choose_rank"), true);
        return;
    }
    std::string ids;
    // Joins the ids with commas and none at the front: rows tagged 12 and 40 give "12", then
    // "12,40".
    for (eng::ui::Widget* row : ticked) ids += (ids.empty() ? "" : ",") + std::to_string(row->getTag());
    eng::VariantMap params;
    params["assignee_ids"] = eng::Variant(ids);
    params["rank_id"] = eng::Variant(rank);
    MyListener::getInstance()->sendExtensionMessage("country.rank_assign", &params, this,
                                                    reply_selector(CountryRank::rankAssignCallBack), true);
}

// A refusal shows its message and ends there, leaving the list and its ticks untouched; only
// success asks for the page again.
bool CountryRank::rankAssignCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.rank_assign");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("rank_success"), true);
    getRankInfo(paging.current);
    // The page request just set the pending handler; true would empty it.
    return false;
}
