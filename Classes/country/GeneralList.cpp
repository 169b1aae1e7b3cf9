/*
 * Shows a server log page by page, each entry in a row copied from the layout's first list row.
 * init chooses the command from the kind, sets up paging and rows, then asks for page 1; later
 * requests start from the paging buttons. Replies come to generalListCallBack, which stores the
 * page total, refills the rows and has fillRow draw each entry. A donation row also gets a name
 * button, whose title the touch handler later uses to open the player window.
 */
#include "country/GeneralList.h"

#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "country/CountryRows.h"
#include "platform/engine/Sprite.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace {
constexpr const char* kDonateCommand = "user_log.donate_rec";
constexpr const char* kGeneralCommand = "user_log.general_rec";
} // namespace

GeneralList* GeneralList::create(int kind) { return g_createScreen<GeneralList>(kind); }

bool GeneralList::init(int listKind) {
    if (!eng::Layer::init()) return false;
    kind = listKind;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/general_list.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    PagedListConfig config;
    config.command = kind == kKindCountryDonations ? kDonateCommand : kGeneralCommand;
    config.listKey = "array";
    // Kinds 70 and 620 share one command, so the kind travels as "type" to tell them apart; 610
    // has its own command and sends none.
    if (kind != kKindCountryDonations) config.fixedParams["type"] = eng::Variant(kind);
    config.showWaiting = false;
    listView1 = paging.build(this, reply_selector(GeneralList::generalListCallBack), config, tempLayer,
                             eng::Vec2(379, 174), this, toucheventselector(GeneralList::btnEndTouchEvent));
    listView1->setBounceEnabled(true);
    txtPage = paging.label();
    pageBox = paging.box();
    // Must come before the first request: a refill gives no rows until the list is attached.
    rows.attach(listView1);
    getGeneralList(1);
    return true;
}

void GeneralList::getGeneralList(int page) { paging.ask(page); }

void GeneralList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* button = dynamic_cast<eng::ui::Widget*>(sender)) paging.onButton(button->getTag());
}

bool GeneralList::generalListCallBack(eng::VariantMap* reply) {
    // Either log's reply is taken, whatever this page's kind.
    bool donation = true;
    const eng::VariantMap* params = BaseLayer::replyParams(reply, kDonateCommand);
    if (!params) {
        donation = false;
        params = BaseLayer::replyParams(reply, kGeneralCommand);
    }
    if (!params) return false;
    // A message ends the handling with the old rows and label kept; true still marks the reply as
    // taken.
    if (BaseLayer::showReplyMessage(*params)) return true;
    const eng::Variant* array = eng::vfind(*params, "array");
    if (!array) return true;
    // The total and label are updated even if "array" turns out not to be a list; the rows then
    // stay as they were.
    paging.takeReply(*params);
    if (array->getType() != eng::Variant::Type::VECTOR) return true;
    const eng::VariantList& entries = array->asList();
    std::vector<eng::ui::Widget*> shown = rows.refill(entries.size());
    // The bound is the rows, not the entries: without a list view there are none.
    for (size_t i = 0; i < shown.size(); ++i) {
        if (entries[i].getType() != eng::Variant::Type::MAP) continue;
        fillRow(shown[i], entries[i].asMap(), donation);
    }
    return true;
}

void GeneralList::fillRow(eng::ui::Widget* row, const eng::VariantMap& entry, bool donation) {
    // Starts from an empty holder, so filling a reused row never doubles its widgets.
    eng::Node* made = TemplateRows::madePart(row);
    const eng::Size size = row->getContentSize();
    if (donation) {
        eng::Sprite* flag =
            eng::Sprite::create(g_formatString("new/battle/country%d.png", {eng::vInt(entry, "country_id")}));
        // When no sprite can be made for this country id, the row goes without a flag.
        if (flag) {
            flag->setPosition(eng::Vec2(40, size.height - 35));
            made->addChild(flag);
        }
        auto* name = eng::ui::Button::create("new/public/lowerLine3.png", "new/public/lowerLine4.png");
        name->setName(kNameButton);
        name->setTitleText(eng::vString(entry, "operater_name"));
        name->setTitleFontSize(21);
        name->setAnchorPoint(eng::Vec2(0, 0));
        name->setPosition(eng::Vec2(90, size.height - 50));
        name->addTouchEventListener(this, toucheventselector(GeneralList::btnPersonTouchCallBack));
        made->addChild(name);
    }
    g_addLogRowTexts(made, size, eng::vString(entry, "log"), eng::vInt(entry, "operate_time"), "txtTime");
}

void GeneralList::btnPersonTouchCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* name = dynamic_cast<eng::ui::Button*>(sender);
    if (!name) return;
    g_openOverMainMenu(UserTab::create(name->getTitleText()));
}
