/*
 * Builds the broadcast dialog, lets the player choose a kind and type words, and sends them as one
 * request. The chooser calls back with a kind, which is kept in radioType until the confirm button
 * reads it together with the edit box. The reply then lowers the stack in the data cache, has the
 * prop page behind the dialog redrawn and closes the dialog, in that order. Cancelling closes it
 * without a request.
 */
#include "equipment/RadioProp.h"

#include <map>

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "equipment/PackageProp.h"
#include "platform/base/Log.h"
#include "ui/ChooseBox.h"
#include "ui/ScreenLayout.h"

namespace {
// propPage looks for the root among the children of the dialog's parent, then for the content
// inside that root.
constexpr int kWindowRootTag = 2442;
constexpr int kWindowContentTag = 2488;
constexpr int kChooserZOrder = 10000;
}  // namespace

RadioProp::RadioProp() = default;
RadioProp::~RadioProp() = default;


const char* RadioProp::kindKey(int kind) {
    switch (kind) {
    case 80: return "radio_wish";
    case 90: return "radio_confession";
    default: return "radio_common";
    }
}

bool RadioProp::init() {
    if (!BaseLayer::init()) return false;
    // When the loaded root is not an image view, the frame is looked up by name instead, since the
    // edit box and the buttons below hang on it.
    frame = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/radio_prop.json"));
    if (!frame) frame = g_layoutChild<eng::ui::ImageView>(this, "imageBg");

    const eng::Size& size = frame->getContentSize();
    wordsBox = eng::ui::EditBox::create(eng::Size(450, 36), "new/public/inputbox.png");
    wordsBox->setName("wordsBox");
    wordsBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    wordsBox->setMaxLength(kMaxWords);
    // Centred across the frame and 30 below its middle: a frame of 600 by 400 puts the box at
    // (300, 170).
    wordsBox->setPosition(eng::Vec2(size.width / 2, size.height / 2 - 30));
    wordsBox->setDelegate(this);
    frame->addChild(wordsBox);

    typeButton = g_layoutChild<eng::ui::Button>(frame, "btnType");
    confirmButton = g_layoutChild<eng::ui::Button>(frame, "btnConfirm");
    cancelButton = g_layoutChild<eng::ui::Button>(frame, "btnCannel");
    typeButton->setTag(kTypeTag);
    confirmButton->setTag(kConfirmTag);
    cancelButton->setTag(kCancelTag);
    for (eng::ui::Button* b : {typeButton, confirmButton, cancelButton})
        b->addTouchEventListener(this, toucheventselector(RadioProp::btnEndTouchEvent));
    radioType = 20;
    typeButton->setTitleText(g_getText(kindKey(radioType)));
    return true;
}

void RadioProp::onEnter() { BaseLayer::onEnter(); }

// One handler serves the three buttons and tells them apart by pointer, so the tags set in init
// play no part here.
void RadioProp::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (sender == typeButton) {
        ChooseBox* chooser = ChooseBox::create();
        if (!chooser) return;
        const std::map<int, std::string> kinds = {
            {20, g_getText("radio_common")}, {80, g_getText("radio_wish")}, {90, g_getText("radio_confession")}};
        chooser->setParams(this, callfuncN_selector(RadioProp::selectRadioTypeCallBack), g_getText("select_radio_type"),
                           kinds, 0);
        addChild(chooser, kChooserZOrder);
    } else if (sender == confirmButton) {
        eng::VariantMap params;
        params["pro_id"] = kPropId;
        params["type"] = radioType;
        params["words"] = wordsBox->getText();
        sendRequest("user_pro.use_broad", params, reply_selector(RadioProp::useBroadCallBack));
    } else if (sender == cancelButton) {
        btnCloseCallBack(cancelButton, eng::ui::TOUCH_EVENT_ENDED);
    }
}

void RadioProp::selectRadioTypeCallBack(eng::Node* sender) {
    if (!sender) return;
    // Confirming without picking a row reports 0: the common kind, as the chooser's first row.
    const int kind = sender->getTag();
    // Anything but 80 or 90 becomes 20, so the request carries one of the three known kinds.
    radioType = kind == 80 || kind == 90 ? kind : 20;
    typeButton->setTitleText(g_getText(kindKey(radioType)));
}

// The page is expected to be the first child of the content node; another type there gives
// nullptr, just as a missing node does.
PackageProp* RadioProp::propPage() const {
    eng::Node* window = getParent();
    eng::Node* root = window ? window->getChildByTag(kWindowRootTag) : nullptr;
    eng::Node* content = root ? root->getChildByTag(kWindowContentTag) : nullptr;
    PackageProp* page = nullptr;
    if (content && !content->getChildren().empty()) page = dynamic_cast<PackageProp*>(content->getChildren().front());
    if (!page) eng::log("broadcast: no prop page in the bag window to rebuild");
    return page;
}

bool RadioProp::useBroadCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_pro.use_broad");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    // A stack of 3 becomes 2 and stays; a stack of 1 becomes 0 and is removed, so no empty stack
    // is left for the page to show.
    if (UserProPtr stack = cache->getUserPropertyByProId(kPropId)) {
        stack->count -= 1;
        if (stack->count < 1) cache->removeFromUserPropertys(kPropId);
    }
    // This has to come after the count is lowered and before the dialog closes, because propPage
    // finds the page through the dialog's parent.
    if (PackageProp* page = propPage()) page->rebuild();
    btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}
