/*
 * Shows a forum post and its replies as list rows, fetched a page at a time while the player
 * scrolls. Scrolling, a change of order or a retry settles page and directionNext and then calls
 * showContent; the fetch runs a frame later and its reply turns entries into rows at the matching
 * end of the list. Each row's tag is its 1-based position in the whole thread, and both the paging
 * and the arriving pictures rely on it. A row with a picture first gets only its header, then
 * picture and text together once the download is there.
 */
#include "messaging/ForumContent.h"

#include <cstdlib>

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "messaging/ForumImageLayer.h"
#include "messaging/ForumPaging.h"
#include "messaging/ForumReply.h"
#include "messaging/ForumWire.h"
#include "messaging/PlusButton.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Layout.h"
#include "ui/ChineseText.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::VariantMap;
using eng::ui::Button;
using eng::ui::Text;
using eng::ui::Widget;

ForumContent* ForumContent::create(int post, int pageNo, const std::string& title, int type, int board,
                                   int postBoard) {
    auto* layer = new ForumContent();
    if (layer->init(post, pageNo, title, type, board, postBoard)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// A fetch may still be scheduled when the window goes; without this the timer could call into a
// destroyed object.
ForumContent::~ForumContent() { unschedule(schedule_selector(ForumContent::fetchTimer)); }

bool ForumContent::init(int post, int pageNo, const std::string& title, int type, int board, int postBoard) {
    if (!BaseLayer::init()) return false;
    Widget* root = g_loadScreenLayout(this, "new/forum_content.json");
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(imageBg, 50, 50);

    checkBox1 = g_layoutChild<eng::ui::CheckBox>(imageBg, "checkBox1");
    checkBox1->addEventListenerCheckBox(this, checkboxselectedeventselector(ForumContent::orderEvent));
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->addEventListenerScrollView(this, scrollvieweventselector(ForumContent::scrollEvent));
    // The layout's sample rows only show the look.
    listView1->removeAllItems();

    txtTheme = g_layoutChild<Text>(imageBg, "txtTheme");
    txtTheme->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    txtTheme->setString(title);

    btnReply = g_layoutChild<Button>(imageBg, "btnReply");
    btnReply->setTag(kReplyButtonTag);
    btnReply->setTouchEnabled(true);
    btnReply->addTouchEventListener(this, toucheventselector(ForumContent::btnCallBack));
    // Replying needs both: the board must be this server's own and postBoard must not be 0.
    // Otherwise the button is hidden and takes no touch.
    const bool canReply = board == g_serverSerial && postBoard != 0;
    btnReply->setVisible(canReply);
    btnReply->setTouchEnabled(canReply);

    pageLabel = Text::create("", "", 20);
    pageLabel->setName("txtPageLabel");
    pageLabel->setPosition(eng::Vec2(imageBg->getContentSize().width / 2, 80));
    imageBg->addChild(pageLabel);

    // The fetch and its reply read these fields, so they are set before the first request is
    // scheduled. The first page counts as a downward step.
    directionNext = true;
    postId = post;
    page = pageNo;
    postType = type;
    showContent();
    return true;
}

// Runs the fetch on the next frame, so the request uses the page and order that hold then, not
// those at the time of the call.
void ForumContent::showContent() { scheduleOnce(schedule_selector(ForumContent::fetchTimer), 0); }

void ForumContent::fetchTimer(float) {
    forum::sendAction(forum::entriesAddress(serverUrl, postId, page, order()), forum::kEntriesTag, nullptr, this,
                      reply_selector(ForumContent::forumContentHttpCallBack));
}

// Handed to checkReply as its callback; page is unchanged, so this asks for the same page again.
void ForumContent::httpConnect(eng::Node*) { showContent(); }

void ForumContent::showPageLabel() { pageLabel->setString(forum::pageLabelText(page, pageCount)); }

bool ForumContent::forumContentHttpCallBack(VariantMap* reply) {
    if (forum::checkReply(reply, forum::kEntriesTag, this, callfuncN_selector(ForumContent::httpConnect)) !=
        forum::ReplyKind::Own)
        return false;
    // A "fail" entry means that the post is gone: the player is told and the window closes, before
    // any row is touched.
    if (eng::vfind(*reply, "fail")) {
        g_addPopBox(g_getText("forum_already_del"), true);
        btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
        return false;
    }
    const int total = eng::vInt(*reply, "totalCount");
    pageCount = forum::pageCount(total);
    // Trimmed before the new rows go in, and only above kMaxRows. The direction decides which end
    // loses rows, so that those next to the new page stay.
    if (listView1->getItemsCount() > forum::kMaxRows) forum::dropFarEnd(listView1, directionNext);

    forum::PageInsert insert(listView1, directionNext);
    const eng::VariantList& rows = eng::vList(*reply, "rows");
    // k is the entry's place within this page; makeRow needs it for the position and the insert
    // for the order of the rows. An empty page adds nothing and leaves the label as it was.
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        Widget* row = makeRow(rows[k].asMap(), k, total);
        insert.add(row, k);
        showPageLabel();
    }
    jumpRow = insert.jumpRow();
    insert.jump();
    return true;
}

Widget* ForumContent::makeRow(const VariantMap& entry, int k, int total) {
    const std::string content = eng::vString(entry, "content");
    const float width = listView1->getContentSize().width;
    // The height is an estimate from the byte count, with whole-number division: 100 bytes give
    // 100 / 35 = 2 lines, so 2 * 24 + 200 = 248. A Chinese character counts as three bytes in
    // UTF-8. The height stays fixed when a picture arrives later.
    const float height = static_cast<float>(static_cast<int>(content.size()) / 35 * 24 + 200);
    auto* row = eng::ui::Layout::create();
    row->setContentSize(eng::Size(width, height));
    // Zero-based position in the thread. The 1LL makes the product 64 bits wide, so a huge page
    // number is clamped instead of overflowing. With a page size of 10, entry 3 of page 2 gets
    // position 13 and tag 14.
    const int position = g_clampedInt((page - 1LL) * forum::kPageSize + k);
    row->setTag(wideSum(position, 1));

    // The first entry of page 1 is the post itself: it gets its own header picture and no floor
    // number.
    const bool isPost = page == 1 && k == 0;
    const std::string user = eng::vString(entry, "userName");
    const int country = eng::vInt(entry, "countryId");
    auto* header = eng::ui::ImageView::create(isPost ? "new/menu/louzhu.png" : "new/menu/zuozhe.png");
    header->setName("imgHeader");
    header->setAnchorPoint(eng::Vec2(0, 1));
    header->setPosition(eng::Vec2(0, height));
    row->addChild(header, 0, kHeaderTag);
    if (isPost) {
        // Kept for the reply window, which btnCallBack opens with them. They are set only here,
        // when the row of the post is built.
        authorName = user;
        authorCountry = country;
        authorTime = eng::vString(entry, "replyTime");
    } else {
        // With the box ticked the floors count down, else they follow the position. For a total of
        // 25, position 1 shows 25 when ticked and 2 when not; position 24 shows 2 or 25.
        const int floor = checkBox1->isSelected() ? g_clampedInt(total + 1LL - (page - 1LL) * forum::kPageSize - k)
                                                  : wideSum(position, 1);
        Text* floorText = Text::create(std::to_string(floor), "", 20);
        floorText->setName("txtFloor");
        floorText->setPosition(eng::Vec2(25, 15));
        gMakeMoreClear(floorText);
        header->addChild(floorText);
    }
    const float headerHeight = header->getContentSize().height;
    Text* writer = Text::create(user, "", 22);
    writer->setName("txtWriter");
    writer->setAnchorPoint(eng::Vec2(0, 1));
    writer->setTextHorizontalAlignment(eng::ui::TextHAlignment::LEFT);
    gMakeMoreClear(writer);
    writer->setPosition(eng::Vec2(75, headerHeight));
    writer->setColor(user == "GM" ? eng::Color3B(0, 255, 0) : eng::Color3B::WHITE);
    header->addChild(writer);
    Text* time = Text::create(eng::vString(entry, "replyTime"), "", 20);
    time->setName("txtTime");
    time->setPosition(eng::Vec2(390, 15));
    header->addChild(time);
    // A negative country id names no country: no badge.
    if (country >= 0) {
        // Country 0 takes the GM picture; country 3, for example, loads "new/battle/country3.png".
        eng::Sprite* badge = eng::Sprite::create(country == 0 ? std::string("new/battle/gm.png")
                                                             : g_formatString("new/battle/country%d.png", {country}));
        badge->setName("imgBadge");
        badge->setPosition(eng::Vec2(250, 15));
        header->addChild(badge);
    }
    if (g_showsPlusButton()) {
        Button* plus = Button::create("new/public/plus.png");
        plus->setName("btnPlus");
        plus->setPosition(eng::Vec2(477, 15));
        plus->setPressedActionEnabled(true);
        plus->setTag(kPlusButtonTag);
        plus->setTouchEnabled(true);
        plus->addTouchEventListener(this, toucheventselector(ForumContent::btnCallBack));
        header->addChild(plus);
    }

    const std::string image = eng::vString(entry, "image");
    // A row without a picture, or with a name that isSafePictureName refuses, gets its text at
    // once, 30 below the top. A refused name is logged and not requested.
    if (image.empty() || !forum::isSafePictureName(image)) {
        if (!image.empty()) eng::log("forum: picture name not fetched: %s", image.c_str());
        addBodyText(row, content, height - 30);
        return row;
    }
    // Where the text goes depends on the height of the picture, unknown until it arrives. Until
    // then the row carries the text in a hidden child, from which picGetCallBack takes it.
    Text* hiddenContent = Text::create(content, "", 24);
    hiddenContent->setVisible(false);
    row->addChild(hiddenContent, 0, kContentTextTag);
    // The picture's name stays on the row for good: a later touch on the picture reads it here to
    // request the full size.
    Text* hiddenImage = Text::create(image, "", 20);
    hiddenImage->setVisible(false);
    row->addChild(hiddenImage, 0, kImageNameTag);
    // The position goes along as the request's tag, the only link from the download back to its
    // row.
    requestPicture(image, std::to_string(position), false);
    return row;
}

void ForumContent::addBodyText(Widget* row, const std::string& content, float y) {
    ChineseText* body =
        ChineseText::create(content, static_cast<int>(listView1->getContentSize().width - 20), 18, 24);
    // Without a text node the row simply stays without a body.
    if (!body) return;
    // A body up to the over-sampling limit is laid out at twice its size; drawn at half, it wraps at
    // the list's width less 20 as a longer one, laid out at its size, does.
    if (body->getContentSize().width > listView1->getContentSize().width - 20) gMakeMoreClear(body);
    body->setName("txtContent");
    body->setAnchorPoint(eng::Vec2(0, 1));
    body->setPosition(eng::Vec2(10, y));
    row->addChild(body, 0, kBodyTag);
}

// Serves both sizes. The tag tells picGetCallBack what arrived: "13" is the small picture for
// position 13, "B13" the full-size one.
void ForumContent::requestPicture(const std::string& name, const std::string& tag, bool fullSize) {
    auto* request = new eng::HttpRequest();
    request->setUrl(forum::pictureAddress(serverUrl, name, fullSize));
    request->setRequestType(eng::HttpRequest::Type::POST);
    request->setTag(tag);
    request->setResponseCallback(this, httpresponse_selector(ForumContent::picGetCallBack));
    eng::HttpClient::getInstance()->send(request);
    // Gives up this method's own reference; the client keeps the request alive while it is being
    // sent.
    request->release();
}

void ForumContent::picGetCallBack(eng::HttpClient*, eng::HttpResponse* response) {
    // Row pictures have tags of digits only, so a leading B is enough to tell a full-size
    // download.
    const bool fullSize = response && response->getHttpRequest() && response->getHttpRequest()->getTag()[0] == 'B';
    if (!response || !response->isSucceed() || !response->getHttpRequest()) {
        // Nothing else would take the overlay of a failed full-size download away.
        if (fullSize || !response) MyListener::getInstance()->removeWaitingLayer();
        return;
    }
    const std::string tag = response->getHttpRequest()->getTag();
    // The file is named after the tag, not after the picture, so a later picture for the same
    // position goes to the same path.
    const std::string path = forum::picturePath(tag);
    if (!eng::FileUtils::getInstance()->writeStringToFile(response->getResponseDataString(), path)) {
        eng::log("forum: picture not saved: %s", path.c_str());
        if (fullSize) MyListener::getInstance()->removeWaitingLayer();
        return;
    }
    if (fullSize) {
        ForumImageLayer* viewer = ForumImageLayer::create(path);
        if (viewer) addChild(viewer, kViewerZOrder);
        MyListener::getInstance()->removeWaitingLayer();
        return;
    }
    const int position = std::atoi(tag.c_str());
    Widget* row = nullptr;
    // The row is looked up afresh, as it may have been trimmed or the list cleared while the
    // download ran. In that case the picture is not shown.
    for (Widget* item : listView1->getItems())
        if (item->getTag() == wideSum(position, 1)) {
            row = item;
            break;
        }
    // Must come before the button below loads the path, which an earlier picture may have used.
    forum::dropPicture(path);
    if (!row) return;
    const eng::Size rowSize = row->getContentSize();
    Button* picture = Button::create(path);
    picture->setName("btnPicture");
    picture->setAnchorPoint(eng::Vec2(0.5f, 1));
    picture->setPosition(eng::Vec2(rowSize.width / 2, rowSize.height - 65));
    picture->setPressedActionEnabled(true);
    // Adding the base keeps picture buttons apart from the other tags; btnCallBack subtracts it to
    // get the position back.
    picture->setTag(wideSum(position, kPictureButtonBase));
    picture->setTouchEnabled(true);
    picture->addTouchEventListener(this, toucheventselector(ForumContent::btnCallBack));
    row->addChild(picture);
    std::string content;
    // The text moves from the hidden child to a visible body, so the child is no longer needed.
    if (auto* hidden = dynamic_cast<Text*>(row->getChildByTag(kContentTextTag))) {
        content = hidden->getString();
        row->removeChild(hidden, true);
    }
    // The body starts right under the picture, whose top is 65 below the row's. In a row 248 high,
    // a picture of 100 puts the text at 83.
    addBodyText(row, content, rowSize.height - picture->getContentSize().height - 65);
}

void ForumContent::scrollEvent(eng::Ref*, eng::ui::ScrollviewEventType type) {
    if (type == eng::ui::ScrollviewEventType::SCROLL_TO_BOTTOM) {
        directionNext = true;
        if (listView1->getItemsCount() == 0) return;
        // The page to load comes from the last row's tag, not from page, which an earlier scroll
        // upwards may have lowered. With a page size of 10, a last tag of 20 lies on page 2, so
        // page 3 is next if there is one.
        const int last = listView1->getItem(listView1->getItemsCount() - 1)->getTag();
        const int p = forum::pageCount(last);
        if (p < pageCount) {
            page = p + 1;
            showContent();
        } else {
            pageLabel->setString(g_getText("forum_last_page"));
        }
    } else if (type == eng::ui::ScrollviewEventType::SCROLL_TO_TOP) {
        directionNext = false;
        // Merely reaching the top loads nothing; the list has to be pulled 50 beyond it.
        if (!forum::pulledPastTop(listView1, 50)) return;
        if (listView1->getItemsCount() == 0) return;
        const int firstTag = listView1->getItem(0)->getTag();
        if (firstTag < 10) {
            pageLabel->setString(g_formatString(g_getText("forum_cur_page"), {1}));
        } else if (page != 1) {
            // The first row of a page has tag (page - 1) * size + 1, so the division gives the
            // page before it: with a size of 10, tag 21 gives page 2. Once page is 1, the test
            // above keeps a second pull from asking for page 1 again.
            page = firstTag / forum::kPageSize;
            showContent();
        }
    }
}

// Positions and floors mean something else in the other order, so all rows go and reading starts
// again at page 1.
void ForumContent::orderEvent(eng::Ref*, eng::ui::CheckBoxEventType) {
    listView1->removeAllItems();
    page = 1;
    showContent();
}

void ForumContent::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<Widget*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    if (node == btnReply) {
        if (!getParent()) return;
        // Turns to the page where the newest entry stands: the first when the floors count down,
        // else the last.
        page = checkBox1->isSelected() ? 1 : pageCount;
        ForumReply* reply =
            ForumReply::create(postId, txtTheme->getString(), postType, authorName, authorCountry, authorTime);
        if (!reply) return;
        reply->isNested = true;
        // The reply window becomes a sibling of this one, under the shared parent, and
        // forum::kReplyWindowTag makes it findable there.
        getParent()->addChild(reply, 1100, forum::kReplyWindowTag);
    } else if (tag == kPlusButtonTag) {
        // Nothing is built on the plus button yet.
        return;
    } else if (tag >= kPictureButtonBase) {
        auto* row = node->getParent();
        // Only rows with a picture have this child; without it there is no name to request.
        auto* image = row ? dynamic_cast<Text*>(row->getChildByTag(kImageNameTag)) : nullptr;
        if (!image) return;
        // The overlay stays up during the download; picGetCallBack takes it away after showing the
        // picture, and also when the download or the saving fails.
        MyListener::getInstance()->addWaitingLayer();
        requestPicture(image->getString(), "B" + std::to_string(tag - kPictureButtonBase), true);
    }
}
