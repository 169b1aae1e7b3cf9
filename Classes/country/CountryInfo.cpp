/*
 * Shows the country's data and its two notices, and leads to five dialogs. init builds the
 * controls and sends "country.info"; the reply fills the labels and stores both notices, of which
 * the one edit box shows one at a time. currentKind decides which: showKind changes it, and the
 * edit, confirm and save steps read it through isInternalShown. A changed text goes from
 * editBoxEditingDidEnd to a confirmation, then to sureSaveNotic, and modifyAnnoCallBack stores it
 * once the server accepts.
 */
#include "country/CountryInfo.h"

#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/BetrayCountry.h"
#include "country/ChoiceEmperor.h"
#include "country/CountryCommander.h"
#include "country/CountryLegion.h"
#include "country/CountryTab.h"
#include "country/NationalList.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;
using eng::ui::Text;

bool CountryInfo::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/countryinfo.json");
    temLayer = g_layoutChild<eng::ui::Layout>(root, "temLayer");
    imgCountry = g_layoutChild<eng::ui::ImageView>(temLayer, "imgCountry");
    txtName = g_layoutChild<Text>(temLayer, "txtName");
    txtEmperor = g_layoutChild<Text>(temLayer, "txtEmperor");
    txtCityNum = g_layoutChild<Text>(temLayer, "txtCityNum");
    txtScale = g_layoutChild<Text>(temLayer, "txtScale");
    txtPeople = g_layoutChild<Text>(temLayer, "txtPeople");
    txtStorage = g_layoutChild<Text>(temLayer, "txtStorage");
    fidNotice = g_layoutChild<eng::ui::TextField>(temLayer, "fidNotice");

    // The layout's image only marks the place: it is hidden, and a sprite with the flag of the
    // player's own country_id takes its position.
    imgCountry->setVisible(false);
    auto* flag = eng::Sprite::create(g_formatString("new/public/flag_big%d.png", {UserInfo::getInstance()->country_id}));
    flag->setName("countryFlag");
    flag->setPosition(imgCountry->getPosition());
    temLayer->addChild(flag);

    // The edit box takes its size from the layout's text field plus 5 each way, so a field of 300
    // by 100 gives a box of 305 by 105, set 10 to the right of the field's position.
    const eng::Size field = fidNotice->getContentSize();
    noticeBox = eng::ui::EditBox::create(eng::Size(field.width + 5, field.height + 5), "new/public/inputbox.png");
    noticeBox->setName("noticeBox");
    noticeBox->setFontSize(22);
    noticeBox->setMaxLength(500);
    noticeBox->setDelegate(this);
    noticeBox->setPosition(eng::Vec2(fidNotice->getPositionX() + 10, fidNotice->getPositionY()));
    temLayer->addChild(noticeBox, kNoticeBoxTag, kNoticeBoxTag);

    // Must stay in the order of ButtonTag, whose values start at 1: tag 1 (kInternal) takes
    // names[0] and tag 7 (kBetray) takes names[6]. A new button needs its entry at the same place
    // in both.
    const char* names[] = {"btnInternal", "btnExternal", "btnNational", "btnArmy", "btnGeneral", "btnElect", "btnBetray"};
    for (int tag = kInternal; tag <= kBetray; ++tag) {
        auto* button = g_layoutChild<Button>(temLayer, names[tag - 1]);
        button->setTag(tag);
        button->addTouchEventListener(this, toucheventselector(CountryInfo::btnEndTouchEvent));
        if (tag == kInternal) btnInternal = button;
        if (tag == kExternal) btnExternal = button;
    }
    // The page starts on the internal notice, the same one countryInfoCallBack puts in the box.
    currentKind = btnInternal;

    MyListener::getInstance()->sendExtensionMessage("country.info", nullptr, this,
                                                    reply_selector(CountryInfo::countryInfoCallBack), true);
    return true;
}

// Returns false when replyParams yields no parameters for "country.info", and true once the reply
// is used up, which includes one that only carried a message to show; in that case the labels and
// notices stay as they were.
bool CountryInfo::countryInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.info");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    txtName->setString(eng::vString(*params, "name"));
    txtCityNum->setString(eng::vString(*params, "city_no"));
    txtScale->setString(g_getText(g_formatString("country_size%d", {eng::vInt(*params, "country_size")})));
    // Without a "king_name" in the reply the label keeps the text it already has.
    if (eng::vfind(*params, "king_name")) txtEmperor->setString(eng::vString(*params, "king_name"));
    txtPeople->setString(g_getText(g_formatString("country_people%d", {eng::vInt(*params, "country_pepole_size")})));
    const int depot = eng::vInt(*params, "depot");
    txtStorage->setString(std::to_string(depot));
    // The allotment page reads the depot from the page container's tag.
    if (CountryTab* window = CountryTab::windowOf(this)) window->contentLayer->setTag(depot);
    else eng::log("country info: not in a country window, depot %d not shared", depot);
    insideNotice = eng::vString(*params, "inside_anno");
    outsideNotice = eng::vString(*params, "outside_anno");
    noticeBox->setText(insideNotice);
    return true;
}

// Switches the box to the stored text of the given kind, so typing that was not saved is replaced.
// Any button other than btnInternal counts as external.
void CountryInfo::showKind(Button* kind) {
    btnInternal->setSelected(kind == btnInternal);
    btnExternal->setSelected(kind == btnExternal);
    currentKind = kind;
    noticeBox->setText(kind == btnInternal ? insideNotice : outsideNotice);
}

void CountryInfo::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kInternal: showKind(btnInternal); break;
    case kExternal: showKind(btnExternal); break;
    case kNational:
    case kArmy:
    case kGeneral:
    case kElect:
    case kBetray: openDialog(button->getTag()); break;
    default: break;
    }
}

// Hangs the dialog on the window's parent rather than in the page, so it isn't a child of the
// tab's contents. The parent is looked up before anything is created; without one the tap is
// logged and no dialog is made.
void CountryInfo::openDialog(int tag) {
    CountryTab* window = CountryTab::windowOf(this);
    eng::Node* menu = window ? window->getParent() : nullptr;
    if (!menu) {
        eng::log("country info: no country window parent for dialog %d", tag);
        return;
    }
    BaseLayer* dialog = nullptr;
    switch (tag) {
    case kNational: dialog = NationalList::create(); break;
    case kArmy: dialog = CountryLegion::create(); break;
    case kGeneral: dialog = CountryCommander::create(); break;
    case kElect: dialog = ChoiceEmperor::create(); break;
    case kBetray: dialog = BetrayCountry::create(); break;
    default: break;
    }
    if (!dialog) return;
    // Set before addChild, so the dialog is already marked as stacked when it enters the tree.
    dialog->isNested = true;
    menu->addChild(dialog, kDialogZOrder);
}

// Asks for confirmation only when the box is the notice box, the rank is at least 65 (64 is still
// turned away) and the text differs from the stored notice of the kind shown. Nothing is sent
// here; sureSaveNotic does that after the player agrees.
void CountryInfo::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    if (box != noticeBox || UserInfo::getInstance()->rank <= 64) return;
    const bool inside = isInternalShown();
    if (box->getText() == (inside ? insideNotice : outsideNotice)) return;
    g_addWarnBox(g_getText(inside ? "save_inside_anno" : "save_outside_anno"), this,
                 callfuncN_selector(CountryInfo::sureSaveNotic), 0);
}

// Reads text and kind when the confirmation is pressed, not when editing ended; "is_inside" tells
// the server which of the two notices "anno" replaces.
void CountryInfo::sureSaveNotic(eng::Node*) {
    eng::VariantMap params;
    params["anno"] = eng::Variant(noticeBox->getText());
    params["is_inside"] = eng::Variant(isInternalShown());
    MyListener::getInstance()->sendExtensionMessage("country.modify_anno", &params, this,
                                                    reply_selector(CountryInfo::modifyAnnoCallBack), true);
}

bool CountryInfo::modifyAnnoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.modify_anno");
    if (!params) return false;
    // A refused save keeps the notice the country has.
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The accepted text becomes the stored one, which the next edit is compared with and which
    // showKind puts back after a switch.
    const bool inside = isInternalShown();
    (inside ? insideNotice : outsideNotice) = noticeBox->getText();
    g_addPopBox(g_getText(inside ? "modify_inside_anno" : "modify_outside_anno"), true);
    return true;
}
