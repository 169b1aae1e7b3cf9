/*
 * Keeps the player's choices in the widgets and chosenThreshold, and the server's last known
 * values in remembered, and compares the two when the page is destroyed. init takes the layout's
 * values as a first baseline and asks for the settings. The reply overwrites both sides and sets
 * settingsArrived, without which the destructor sends nothing. Gift codes take a separate path:
 * they are sent at a tap and do not touch the settings.
 */
#include "player/PushSet.h"

#include <cstdio>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/ui/Scale9Sprite.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace pushset {

std::string hourText(int hour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, hour <= 9 ? "0%d:00" : "%d:00", hour);
    return buf;
}

int thresholdOf(int key) {
    static const int kThresholds[] = {1, 10000, 50000, 100000};
    return key >= 1 && key <= 4 ? kThresholds[key - 1] : 0;
}

} // namespace pushset

namespace {

constexpr const char* kBox = "new/gui/selected01.png";
constexpr const char* kTicked = "new/gui/selected02.png";
// These keys run in the same order as kBoxNames, boxes and Settings::flags, and one index serves
// all four, so a change of order has to be made in each of them.
const char* const kFlagKeys[] = {"is_receive", "army_mail", "private_mail", "warning"};
const char* const kBoxNames[] = {"cbxPush", "cbxArmy", "cbxPerson", "cbxAttack"};

} // namespace

PushSet* PushSet::create() { return g_createScreen<PushSet>(); }

void PushSet::onEnter() { eng::Layer::onEnter(); }

bool PushSet::init() {
    if (!eng::Layer::init()) return false;
    remembered.threshold = 1;
    chosenThreshold = 1;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/push_set.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    auto* panel = g_layoutChild<eng::ui::Layout>(tempLayer, "layPush");
    // The fourth box gets no tag and no listener; its state is simply read when the page goes. The
    // army and private mail boxes do have the listener, but selectedEvent acts for the master tag
    // alone.
    const int tags[] = {kMasterTag, kArmyTag, kPersonTag, 0};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = g_layoutChild<eng::ui::CheckBox>(panel, kBoxNames[i]);
        boxes[i]->loadTextures(kBox, kTicked, kTicked, kBox, kBox);
        if (tags[i]) {
            boxes[i]->setTag(tags[i]);
            boxes[i]->addEventListenerCheckBox(this, checkboxselectedeventselector(PushSet::selectedEvent));
        }
        // A baseline from the layout: a setting that the reply leaves out keeps this value and so
        // does not count as changed.
        remembered.flags[i] = boxes[i]->isSelected();
    }
    const auto button = [this](eng::Node* parent, const char* name, int tag) {
        auto* b = g_layoutChild<eng::ui::Button>(parent, name);
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(PushSet::btnEndTouchEvent));
        return b;
    };
    beginButton = button(panel, "btnTime", kBeginTag);
    endButton = button(panel, "btnTime2", kEndTag);
    thresholdButton = button(panel, "btnPush", kThresholdTag);
    giftButton = button(tempLayer, "btnGetGift", kGiftTag);
    remembered.begin = beginButton->getTitleText();
    remembered.end = endButton->getTitleText();

    codeField = eng::ui::EditBox::create(eng::Size(200, 42), eng::ui::Scale9Sprite::create("new/public/inputbox.png"));
    codeField->setName("codeField");
    codeField->setPosition(eng::Vec2(giftButton->getPositionX() - 170, giftButton->getPositionY()));
    codeField->setFontSize(20);
    codeField->setMaxLength(kMaxCode);
    codeField->setPlaceHolder(g_getText("input_gift_code"));
    codeField->setDelegate(this);
    tempLayer->addChild(codeField, 10);

    // Asked last, when every widget that the reply handler fills has been made.
    MyListener::getInstance()->sendExtensionMessage("push.get_push", nullptr, this,
                                                    reply_selector(PushSet::pushInfoCallBack), true);
    return true;
}

// Saving happens here, so the page needs no save button. The boxes and buttons are read in this
// body and must still be alive at that point. The first check also covers a page whose init failed
// early, with its widget pointers still null.
PushSet::~PushSet() {
    if (!settingsArrived) return;
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        if (boxes[i]->isSelected() != remembered.flags[i]) {
            changed = true;
            remembered.flags[i] = boxes[i]->isSelected();
        }
    }
    // The number is compared rather than the button's title, which shows only the form made by
    // g_simplifyDigital.
    if (chosenThreshold != remembered.threshold) {
        changed = true;
        remembered.threshold = chosenThreshold;
    }
    // Each button is paired with the address of its remembered text, so the assignment in the loop
    // updates remembered itself, from which the request is filled.
    for (auto [button, text] : {std::make_pair(beginButton, &remembered.begin), std::make_pair(endButton, &remembered.end)}) {
        if (button->getTitleText() != *text) {
            changed = true;
            *text = button->getTitleText();
        }
    }
    if (!changed) return;
    // One change is enough to send the full set, unchanged values included.
    eng::VariantMap params;
    for (int i = 0; i < 4; ++i) params[kFlagKeys[i]] = eng::Variant(remembered.flags[i]);
    params["warning_condi"] = eng::Variant(remembered.threshold);
    params["time_begin"] = eng::Variant(remembered.begin);
    params["time_end"] = eng::Variant(remembered.end);
    params["token"] = eng::Variant(UserInfo::getInstance()->push_token);
    // No reply is awaited, and whatever reply another screen waits for stays pending.
    MyListener::getInstance()->sendExtensionMessage("push.set_push", &params, false);
}

bool PushSet::pushInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "push.get_push");
    if (!params) return false;
    // A reply without this field is taken to carry no settings. It is consumed, but
    // settingsArrived stays false, so closing the page cannot write the layout's defaults over the
    // server's values.
    if (!eng::vfind(*params, "army_mail")) return true;
    for (int i = 0; i < 4; ++i) {
        if (!eng::vfind(*params, kFlagKeys[i])) continue;
        remembered.flags[i] = eng::vBool(*params, kFlagKeys[i]);
        boxes[i]->setSelected(remembered.flags[i]);
    }
    if (eng::vfind(*params, "warning_condi")) {
        // Both copies are set from the one value, so what the server sent does not look like a
        // change by the player. The flags and times below and above follow the same rule.
        remembered.threshold = chosenThreshold = eng::vInt(*params, "warning_condi");
        thresholdButton->setTitleText(g_simplifyDigital(chosenThreshold));
    }
    if (eng::vfind(*params, "time_begin")) {
        remembered.begin = eng::vString(*params, "time_begin");
        beginButton->setTitleText(remembered.begin);
    }
    if (eng::vfind(*params, "time_end")) {
        remembered.end = eng::vString(*params, "time_end");
        endButton->setTitleText(remembered.end);
    }
    settingsArrived = true;
    return true;
}

// Ticking the master box fills in a daily window if both times read "00:00", and a threshold of 1
// if the title reads "0". These values go into the widgets and chosenThreshold but not into
// remembered, so the destructor treats them like the player's own choices.
void PushSet::selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* box = dynamic_cast<eng::Node*>(sender);
    if (!box || box->getTag() != kMasterTag || type != eng::ui::CHECKBOX_STATE_EVENT_SELECTED) return;
    if (beginButton->getTitleText() == "00:00" && endButton->getTitleText() == "00:00") {
        beginButton->setTitleText("8:00");
        endButton->setTitleText("22:00");
    }
    if (thresholdButton->getTitleText() == "0") {
        thresholdButton->setTitleText("1");
        chosenThreshold = 1;
    }
}

// The callbacks read the chosen entry's key from the node's tag, so the keys of items must suit
// the callback: hours 0 to 23, or threshold keys 1 to 4.
void PushSet::openChooser(const std::string& titleKey, const std::map<int, std::string>& items, int initialKey,
                          eng::SEL_CallFuncN callback) {
    ChooseBox* chooser = ChooseBox::create();
    if (!chooser) return;
    chooser->setParams(this, callback, g_getText(titleKey), items, initialKey);
    addChild(chooser, kChooserZOrder);
}

// One handler for four buttons, told apart by the tags given in init. Three of them open a
// chooser, whose callback makes the change; the gift button sends its request directly.
void PushSet::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    std::map<int, std::string> hours;
    for (int h = 0; h < 24; ++h) hours[h] = pushset::hourText(h);
    switch (button->getTag()) {
    case kThresholdTag: {
        std::map<int, std::string> choices;
        for (int key = 1; key <= 4; ++key) choices[key] = g_simplifyDigital(pushset::thresholdOf(key));
        openChooser("push_attack", choices, 0, callfuncN_selector(PushSet::chooseAttackCallBack));
        break;
    }
    case kBeginTag: openChooser("push_start_time", hours, 0, callfuncN_selector(PushSet::chooseBeginTimeCallBack)); break;
    case kEndTag: openChooser("push_end_time", hours, 0, callfuncN_selector(PushSet::chooseEndTimeCallBack)); break;
    case kGiftTag: {
        eng::VariantMap params{{"code", eng::Variant(codeField->getText())}};
        MyListener::getInstance()->sendExtensionMessage("activity.channel_gift", &params, this,
                                                        reply_selector(PushSet::channelGiftCallBack), true);
        break;
    }
    default: break;
    }
}

void PushSet::chooseBeginTimeCallBack(eng::Node* chosen) {
    if (chosen) beginButton->setTitleText(pushset::hourText(chosen->getTag()));
}

void PushSet::chooseEndTimeCallBack(eng::Node* chosen) {
    if (chosen) endButton->setTitleText(pushset::hourText(chosen->getTag()));
}

// A null node or a key outside 1 to 4 gives 0, and the old threshold stays. Key 3 gives 50000,
// which is set both as title and as the number to be sent.
void PushSet::chooseAttackCallBack(eng::Node* chosen) {
    const int threshold = chosen ? pushset::thresholdOf(chosen->getTag()) : 0;
    if (threshold == 0) return;
    thresholdButton->setTitleText(g_simplifyDigital(threshold));
    chosenThreshold = threshold;
}

bool PushSet::channelGiftCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "activity.channel_gift");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // Cleared only on success, so a code that was answered with a message stays in the field to be
    // corrected.
    codeField->setText("");
    // getGiftByArray takes a pointer to a list it could change, so it gets a copy and the reply
    // stays as it is.
    eng::VariantList gifts = eng::vList(*params, "giftArray");
    const std::string summary = UserInfo::getInstance()->getGiftByArray(&gifts);
    g_addPopBox(g_getText("success_get") + summary, false);
    return true;
}
