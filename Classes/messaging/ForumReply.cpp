/*
 * Builds the reply window from a layout plus widgets made in code, then turns the typed text into
 * a web request. The button and the retry after a transport failure both end in send(), which
 * reads the edit box afresh, so nothing has to be stored between attempts. The answer comes back
 * to replyHttpCallBack, which leaves the sorting of replies to the shared forum handler and
 * supplies only what happens on acceptance. The post id given at creation is the one link to the
 * post being answered.
 */
#include "messaging/ForumReply.h"

#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "messaging/AndroidUpload.h"
#include "messaging/ForumContent.h"
#include "messaging/ForumWire.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/Filter.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::VariantMap;
using eng::ui::Button;
using eng::ui::EditBox;
using eng::ui::Text;

ForumReply* ForumReply::create(int post, const std::string& title, int postType, const std::string& writer,
                               int writerCountry, const std::string& time) {
    // The window starts with one reference owned here. On success autorelease hands it over, so
    // the caller must add it to a parent or retain it; on failure it is deleted directly and the
    // caller gets null.
    auto* layer = new ForumReply();
    if (layer->init(post, title, postType, writer, writerCountry, time)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

ForumReply::~ForumReply() = default;

bool ForumReply::init(int post, const std::string& title, int postType, const std::string& writer, int writerCountry,
                      const std::string& time) {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/forum_reply.json");
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(imageBg, 50, 50);
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    btnReply = g_layoutChild<Button>(imageBg, "btnReply");
    btnReply->setTag(kReplyButtonTag);
    btnReply->setTouchEnabled(true);
    btnReply->addTouchEventListener(this, toucheventselector(ForumReply::btnEndTouchEvent));

    const eng::Size frame = imageBg->getContentSize();
    Text* titleText = Text::create(title, "", 22);
    titleText->setName("txtTitle");
    titleText->setColor(eng::Color3B(64, 224, 208));
    titleText->setPosition(eng::Vec2(frame.width / 2, frame.height - 110));
    imageBg->addChild(titleText);

    postHeader = eng::ui::ImageView::create("new/menu/louzhu.png");
    postHeader->setName("imgHeader");
    listView1->insertCustomItem(postHeader, 0);
    const float headerHeight = postHeader->getContentSize().height;
    // The type number picks the text key: postType 2 looks up "forum_type2".
    Text* typeText = Text::create(g_getText(g_formatString("forum_type%d", {postType})), "", 20);
    typeText->setName("txtType");
    typeText->setPosition(eng::Vec2(135, 42));
    postHeader->addChild(typeText);
    Text* writerText = Text::create(writer, "", 24);
    writerText->setName("txtWriter");
    writerText->setAnchorPoint(eng::Vec2(0, 1));
    writerText->setPosition(eng::Vec2(70, headerHeight - 3));
    postHeader->addChild(writerText);
    // Country 0 has no numbered flag and uses the gm picture; country 7, say, loads
    // "new/battle/country7.png".
    eng::Sprite* flag = eng::Sprite::create(writerCountry == 0 ? std::string("new/battle/gm.png")
                                                               : g_formatString("new/battle/country%d.png", {writerCountry}));
    flag->setName("imgFlag");
    flag->setPosition(eng::Vec2(410, 42));
    postHeader->addChild(flag);
    Text* timeText = Text::create(time, "", 20);
    timeText->setName("txtTime");
    timeText->setPosition(eng::Vec2(390, 15));
    postHeader->addChild(timeText);

    // The box takes the list's full size, so together with the header above it the content is
    // taller than the list.
    replyBox = EditBox::create(listView1->getContentSize(), "new/public/inputbox.png");
    replyBox->setName("editReply");
    replyBox->setDelegate(this);
    replyBox->setMaxLength(kReplyMaxLength);
    replyBox->setFontSize(24);
    replyBox->setAnchorPoint(eng::Vec2(0, 1));
    replyBox->setPosition(eng::Vec2(0, 0));
    replyBox->setLocalZOrder(2000);
    replyBox->setPlaceHolder("");
    listView1->pushBackCustomItem(replyBox);

    postId = post;
    return true;
}

void ForumReply::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    // A single tap also delivers other touch phases; acting on the end alone keeps one tap from
    // sending more than once.
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    send();
}

void ForumReply::httpConnect(eng::Node*) { send(); }

void ForumReply::send() {
    const std::string text = replyBox->getText();
    // Both checks return before any request is built, leaving the window open with the text still
    // in the box. The text check comes first, so a player with neither text nor account is told
    // about the text.
    if (forum::isBlank(text)) {
        g_addPopBox(g_getText("reply_not_null"), true);
        return;
    }
    const std::string account = eng::UserDefault::getInstance()->getStringForKey("email_account");
    if (account.empty()) {
        g_addPopBox(g_getText("bind_email"), true);
        return;
    }
    UserInfo* user = UserInfo::getInstance();
    forum::NewReply reply;
    reply.uuid = account;
    reply.replier = user->name;
    reply.countryId = user->country_id;
    // The filtered text goes into the request only; the edit box is not rewritten, so a retry
    // filters the player's own words again.
    reply.content = Filter::wordFilter(text);
    reply.postId = postId;
    const std::string body = forum::newReplyBody(reply);
    forum::sendAction(forum::writeReplyAddress(serverUrl), forum::kWriteReplyTag, &body, this,
                      reply_selector(ForumReply::replyHttpCallBack));
}

bool ForumReply::replyHttpCallBack(VariantMap* reply) {
    // The retry callback is httpConnect, so a resend passes through the checks in send() again.
    return forum::handleWriteReply(reply, forum::kWriteReplyTag, this, callfuncN_selector(ForumReply::httpConnect),
                                   "reply_success", "reply_fail", [this] {
                                       // The parent has to be read before this window is removed,
                                       // since afterwards there is no way from here to its
                                       // sibling.
                                       eng::Node* menu = getParent();
                                       // The RefPtr holds the post window while this one goes
                                       // away. Removal may destroy this object, so the code after
                                       // it uses only the local pointer and no member.
                                       eng::RefPtr<ForumContent> post(
                                           menu ? dynamic_cast<ForumContent*>(menu->getChildByTag(forum::kPostWindowTag))
                                                : nullptr);
                                       // The old entries are cleared before showContent asks for
                                       // them again, so the refreshed ones do not land below stale
                                       // rows.
                                       if (post) post->listView1->removeAllItems();
                                       removeFromParentAndCleanup(true);
                                       if (post) post->showContent();
                                   });
}

void ForumReply::initTimerOnce(float) { AndroidUpload::getInstance()->addThumbnail(this, eng::Vec2(357, 210)); }
