/*
 * Collects a title, a text and a post type, and sends them as a new forum post. Both buttons
 * report to btnEndTouchEvent(): the sort button opens a ChooseBox whose answer sets chosenType,
 * the publish button runs publish(). publish() checks the input and the stored account before it
 * sends, and postHttpCallBack() takes the reply. An accepted post closes the window and refreshes
 * the list behind it; the input lives in the two edit boxes until then.
 */
#include "messaging/PostLayer.h"

#include <map>

#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "messaging/AndroidUpload.h"
#include "messaging/ForumLayer.h"
#include "messaging/ForumWire.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "ui/ChooseBox.h"
#include "ui/Filter.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::VariantMap;
using eng::ui::Button;
using eng::ui::EditBox;

namespace {
// Read from the stored settings at each call, so an account saved while the window is open counts
// at the next publish.
std::string webAccount() { return eng::UserDefault::getInstance()->getStringForKey("email_account"); }
} // namespace

// Returns an autoreleased layer, or nullptr when init() fails.
PostLayer* PostLayer::create() {
    auto* layer = new PostLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PostLayer::~PostLayer() = default;

bool PostLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/post_layer.json");
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(imageBg, 50, 50);

    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setSwallowTouches(false);
    txtSort = g_layoutChild<eng::ui::Text>(imageBg, "txtSort");
    txtSort->setString(g_getText("forum_type10"));
    btnSort = g_layoutChild<Button>(imageBg, "btnSort");
    // Both buttons share one handler, which tells them apart by these tags.
    btnSort->setTag(kTypeButtonTag);
    btnPublish = g_layoutChild<Button>(imageBg, "btnPublish");
    btnPublish->setTag(kPublishButtonTag);
    for (Button* b : {btnSort, btnPublish}) {
        b->setTouchEnabled(true);
        b->addTouchEventListener(this, toucheventselector(PostLayer::btnEndTouchEvent));
    }

    titleBox = EditBox::create(eng::Size(370, 35), "new/public/inputbox.png");
    titleBox->setName("editTitle");
    titleBox->setInputMode(EditBox::InputMode::SINGLE_LINE);
    // Placed 50 units below the sort button, so it follows that button when the layout moves it.
    titleBox->setPosition(eng::Vec2(btnSort->getPositionX(), btnSort->getPositionY() - 50));
    titleBox->setDelegate(this);
    titleBox->setMaxLength(kTitleMaxLength);
    imageBg->addChild(titleBox, 10);

    // Takes the list's own size, so the text field fills the list's visible area.
    contentBox = EditBox::create(listView1->getContentSize(), "new/public/inputbox.png");
    contentBox->setName("editContent");
    contentBox->setDelegate(this);
    contentBox->setMaxLength(kContentMaxLength);
    contentBox->setFontSize(24);
    contentBox->setAnchorPoint(eng::Vec2(0, 1));
    contentBox->setPosition(eng::Vec2(0, 0));
    contentBox->setLocalZOrder(2000);
    contentBox->setPlaceHolder("");
    listView1->insertCustomItem(contentBox, 0);

    // Must match the "forum_type10" label set above: the label shows the type, chosenType is what
    // gets sent.
    chosenType = 10;
    // Just a notice: the window still opens and the player can write, but publish() refuses to
    // send until an account is stored.
    if (webAccount().empty()) g_addPopBox(g_getText("bind_email"), false);
    return true;
}

void PostLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kTypeButtonTag) {
        std::map<int, std::string> items;
        for (int i = 1; i <= 5; ++i)
            if (i != 4) items[i * 10] = g_getText(g_formatString("forum_type%d", {i * 10}));
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene) return;
        ChooseBox* box = ChooseBox::create();
        // The current type is preselected, so confirming without a touch keeps it.
        box->setParams(this, callfuncN_selector(PostLayer::chooseBoxCallBack), g_getText("select_forum_type"), items,
                       chosenType);
        scene->addChild(box, 1000);
    } else if (node->getTag() == kPublishButtonTag) {
        publish();
    }
}

// The chosen node's tag is the type, so 30 sets chosenType to 30 and shows "forum_type30". A null
// node leaves the earlier choice as it is.
void PostLayer::chooseBoxCallBack(eng::Node* chosen) {
    if (!chosen) return;
    chosenType = chosen->getTag();
    txtSort->setString(g_getText(g_formatString("forum_type%d", {chosenType})));
}

// The node callback given to forum::handleWriteReply(). It runs the whole of publish(), so the
// boxes are read and checked again instead of an old body being reused.
void PostLayer::httpConnect(eng::Node*) { publish(); }

void PostLayer::publish() {
    const std::string title = titleBox->getText();
    const std::string content = contentBox->getText();
    // Tested before the account, so a player lacking both is told about the empty fields first.
    // Either return leaves the typed text in place.
    if (forum::isBlank(title) || forum::isBlank(content)) {
        g_addPopBox(g_getText("forum_not_null"), true);
        return;
    }
    if (webAccount().empty()) {
        g_addPopBox(g_getText("bind_email"), true);
        return;
    }
    UserInfo* user = UserInfo::getInstance();
    forum::NewPost post;
    post.uuid = webAccount();
    post.poster = user->name;
    post.countryId = user->country_id;
    post.modelId = g_serverSerial;
    post.type = chosenType;
    // The filter runs on copies, after the blank test; the boxes keep what the player typed.
    post.title = Filter::wordFilter(title);
    post.content = Filter::wordFilter(content);
    const std::string body = forum::newPostBody(post);
    forum::sendAction(forum::writePostAddress(serverUrl), forum::kWritePostTag, &body, this,
                      reply_selector(PostLayer::postHttpCallBack));
}

bool PostLayer::postHttpCallBack(VariantMap* reply) {
    return forum::handleWriteReply(reply, forum::kWritePostTag, this, callfuncN_selector(PostLayer::httpConnect),
                                   "post_success", "post_fail", [this] {
                                       // The parent is fetched before the layer is removed,
                                       // because afterwards getParent() would no longer lead to
                                       // the list. The RefPtr holds the list through the removal,
                                       // and after it the lambda uses just that local, not this
                                       // layer's members, since the removal may free the layer.
                                       eng::Node* menu = getParent();
                                       eng::RefPtr<ForumLayer> list(
                                           menu ? dynamic_cast<ForumLayer*>(menu->getChildByTag(forum::kPostListTag))
                                                : nullptr);
                                       removeFromParentAndCleanup(true);
                                       if (list) list->showForumList();
                                   });
}

// Runs from a timer and puts the thumbnail at a fixed place in this layer.
void PostLayer::initTimerOnce(float) { AndroidUpload::getInstance()->addThumbnail(this, eng::Vec2(357, 240)); }
