/*
 * Shows one board's posts as a sliding window of rows over the web service's longer list.
 * showForumList schedules a fetch, fetchTimer sends it for the current page, and
 * forumListHttpCallBack adds the rows at the bottom or the top and moves first and end, the bounds
 * of the loaded stretch. scrollEvent works out the next page from those bounds and sets
 * directionNext, which tells the reply handler where the rows go. Touches on rows and buttons meet
 * in btnCallBack, which tells them apart by pointer and tag.
 */
#include "messaging/ForumLayer.h"

#include "core/Formulas.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "messaging/ForumContent.h"
#include "messaging/ForumModel.h"
#include "messaging/ForumPaging.h"
#include "messaging/ForumWire.h"
#include "messaging/PostLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::Variant;
using eng::VariantMap;
using eng::ui::Button;
using eng::ui::Text;
using eng::ui::TouchEventType;

ForumLayer* ForumLayer::create(int boardId) {
    auto* layer = new ForumLayer();
    if (layer->init(boardId)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// A fetch may still be waiting for its frame when the layer goes, so its timer is taken off too.
ForumLayer::~ForumLayer() { unschedule(schedule_selector(ForumLayer::fetchTimer)); }

bool ForumLayer::init(int board) {
    if (!BaseLayer::init()) return false;
    boardId = board;

    eng::ui::Widget* root = g_loadScreenLayout(this, "new/forum_layer.json");
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(imageBg, 50, 50);

    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setBounceEnabled(true);
    listView1->addEventListenerScrollView(this, scrollvieweventselector(ForumLayer::scrollEvent));

    btnAdd = g_layoutChild<Button>(imageBg, "btnAdd");
    btnAdd->setPressedActionEnabled(true);
    btnAdd->setTag(kBoardButtonTag);
    btnAdd->setTouchEnabled(true);
    btnAdd->addTouchEventListener(this, toucheventselector(ForumLayer::btnCallBack));
    btnFatx = g_layoutChild<Button>(imageBg, "btnFatx");
    if (boardId == g_serverSerial) {
        btnFatx->setVisible(true);
        btnFatx->setTag(kNewPostButtonTag);
        btnFatx->setTouchEnabled(true);
        btnFatx->addTouchEventListener(this, toucheventselector(ForumLayer::btnCallBack));
    } else {
        btnFatx->setVisible(false);
        btnFatx->setTouchEnabled(false);
    }

    pageLabel = Text::create("", "", 20);
    pageLabel->setName("txtPageLabel");
    pageLabel->setPosition(eng::Vec2(imageBg->getContentSize().width / 2, 80));
    imageBg->addChild(pageLabel);

    // first is the position in the board's list of the top row's post, end the position just after
    // the last row's. An empty window is 0 to 0, and a first page of ten posts makes it 0 to 10.
    page = 1;
    directionNext = true;
    first = 0;
    end = 0;
    firstLoad = true;
    reload = false;
    showForumList();
    return true;
}

// The timer reads page when it fires, not here, so a change made before that frame still counts.
void ForumLayer::showForumList() { scheduleOnce(schedule_selector(ForumLayer::fetchTimer), 0); }

void ForumLayer::fetchTimer(float) {
    forum::sendAction(forum::postsAddress(serverUrl, boardId, page), forum::kPostsTag, nullptr, this,
                      reply_selector(ForumLayer::forumListHttpCallBack));
}

// Handed to checkReply as its callback. A reply turned away does not alter page, so this asks for
// the current page again.
void ForumLayer::httpConnect(eng::Node*) { showForumList(); }

void ForumLayer::showPageLabel() { pageLabel->setString(forum::pageLabelText(page, pageCount)); }

// Returns false, before touching any row or counter, for a reply that is not this request's own or
// that failed in transport. For its own reply the order matters: make room, take the template,
// clear if needed, insert, then move the bounds.
bool ForumLayer::forumListHttpCallBack(VariantMap* reply) {
    switch (forum::checkReply(reply, forum::kPostsTag, this, callfuncN_selector(ForumLayer::httpConnect))) {
    case forum::ReplyKind::Other:
    case forum::ReplyKind::TransportFailure:
        return false;
    case forum::ReplyKind::Own:
        break;
    }
    const eng::VariantList& rows = eng::vList(*reply, "rows");
    const int n = static_cast<int>(rows.size());

    // Room is made at the end away from the new rows, and the bound on that side moves by the rows
    // dropped. With 40 rows, ten more and a limit of 49, paging on drops rows from the top; if ten
    // go, first rises from 0 to 10.
    if (listView1->getItemsCount() + n > forum::kMaxRows) {
        int gone = forum::dropFarEnd(listView1, directionNext);
        if (directionNext) first += gone;
        else end -= gone;
    }
    pageCount = forum::pageCount(eng::vInt(*reply, "totalCount"));
    if (pageCount == 0) page = 0;
    // The template is taken once, from the layout's sample row, so that no copy carries an
    // earlier post's flag or colour.
    if (!listView1->getItemModel() && listView1->getItemsCount() > 0) listView1->setItemModel(listView1->getItem(0));
    // Clearing must come after the template is taken, because the layout's sample row goes with
    // the rest. On the first load this also keeps the sample from standing among the posts.
    if (pageCount == 0) listView1->removeAllItems();
    if (firstLoad) {
        listView1->removeAllItems();
        firstLoad = false;
    }
    // Set by the new-post button together with page 1. The old rows do not join up with that page,
    // so the window restarts at 0 and fills downwards; directionNext must be right before
    // PageInsert receives it.
    if (reload) {
        reload = false;
        listView1->removeAllItems();
        first = 0;
        end = 0;
        directionNext = true;
    }
    showPageLabel();

    forum::PageInsert insert(listView1, directionNext);
    eng::ui::Widget* model = listView1->getItemModel();
    for (int k = 0; k < n && model; ++k) {
        auto* row = dynamic_cast<eng::ui::Widget*>(model->clone());
        if (!row) continue;
        insert.add(row, k);
        fillRow(row, rows[k].asMap());
    }
    // Paging on adds the rows received, since the last page may be short. Paging back moves by a
    // whole page, as a page with others after it is full.
    if (directionNext) end += n;
    else first -= forum::kPageSize;
    jumpRow = insert.jumpRow();
    insert.jump();
    return true;
}

// Besides the texts, the row stores what btnCallBack needs to open the post: the type in the
// title's tag, bbsmodelId in the time's tag and the post id in the row's own tag.
void ForumLayer::fillRow(eng::ui::Widget* row, const VariantMap& post) {
    const int type = eng::vInt(post, "type");
    auto* theme = g_layoutChild<Text>(row, "txtTheme");
    theme->setString(eng::vString(post, "title"));
    theme->setTag(type);
    g_layoutChild<Text>(row, "txtType")->setString(g_getText(g_formatString("forum_type%d", {type})));
    auto* writer = g_layoutChild<Text>(row, "txtWriter");
    const std::string user = eng::vString(post, "userName");
    writer->setString(user);
    writer->setColor(user == "GM" ? eng::Color3B(0, 255, 0) : eng::Color3B::WHITE);
    auto* time = g_layoutChild<Text>(row, "txtTime");
    time->setString(eng::vString(post, "postTime"));
    time->setTag(eng::vInt(post, "bbsmodelId"));
    g_layoutChild<Text>(row, "txtReply")->setString(std::to_string(eng::vInt(post, "replyTimes")));
    g_layoutChild<Text>(row, "txtClick")->setString(std::to_string(eng::vInt(post, "viewTimes")));

    // Added as long long because an id near the top of int would overflow: 2147483600 + 100 does
    // not fit. Normally id 57 gives tag 157, and btnCallBack subtracts the base to get 57 back.
    const long long tag = eng::vInt(post, "id") + static_cast<long long>(kRowTagBase);
    if (g_fitsInt(tag)) {
        row->setTag(static_cast<int>(tag));
        row->setTouchEnabled(true);
        if (auto* b = dynamic_cast<Button*>(row)) b->addTouchEventListener(this, toucheventselector(ForumLayer::btnCallBack));
    } else {
        // Shown, but it cannot name its post when tapped.
        eng::log("forum: post id %d cannot carry its row's tag, the row does not open", eng::vInt(post, "id"));
        row->setTag(0);
        row->setTouchEnabled(false);
    }

    row->removeChildByTag(kFlagTag);
    const int country = eng::vInt(post, "countryId");
    if (country >= 1) {
        eng::Sprite* flag = eng::Sprite::create(g_formatString("new/battle/country%d.png", {country}));
        flag->setPosition(eng::Vec2(writer->getPositionX() - 68, writer->getPositionY()));
        row->addChild(flag, 0, kFlagTag);
    }
}

void ForumLayer::scrollEvent(eng::Ref*, eng::ui::ScrollviewEventType type) {
    if (type == eng::ui::ScrollviewEventType::SCROLL_TO_BOTTOM) {
        directionNext = true;
        // end goes through the same conversion as the total, so the two page counts compare
        // directly. With ten to a page, end = 20 means two pages are loaded and page 3 is next, if
        // there is one.
        int p = forum::pageCount(end);
        if (p < pageCount) {
            page = p + 1;
            showForumList();
        } else {
            pageLabel->setString(g_getText("forum_last_page"));
        }
    } else if (type == eng::ui::ScrollviewEventType::SCROLL_TO_TOP) {
        directionNext = false;
        if (!forum::pulledPastTop(listView1, 40)) return;
        // With fewer than ten posts before the window there is no earlier page to fetch. Otherwise
        // first = 20 gives 20 / 10 = page 2, the posts at 10 to 19. If page is already 1, a
        // further pull sends no second request for it.
        if (first <= 9) {
            pageLabel->setString(g_formatString(g_getText("forum_cur_page"), {1}));
        } else if (page != 1) {
            page = first / forum::kPageSize;
            showForumList();
        }
    }
}

void ForumLayer::btnCallBack(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::ui::Widget*>(sender);
    if (!node || !getParent()) return;
    const int tag = node->getTag();
    if (node == btnFatx && tag == kNewPostButtonTag) {
        if (eng::UserDefault::getInstance()->getStringForKey("email_account").empty()) {
            g_addPopBox(g_getText("bind_email"), true);
            return;
        }
        if (UserInfo::getInstance()->rank < 20) {
            g_addPopBox(g_getText("post_limit_rank"), true);
            return;
        }
        // Nothing is fetched here; the list stays as it is until the next reply, which then
        // replaces it with page 1.
        reload = true;
        page = 1;
        PostLayer* post = PostLayer::create();
        if (!post) return;
        post->isNested = true;
        getParent()->addChild(post, 1000, forum::kNewPostTag);
    } else if (node == btnAdd) {
        // The chooser goes on the parent before this layer is removed, since afterwards
        // getParent() no longer leads there.
        ForumModel* chooser = ForumModel::create();
        if (chooser) getParent()->addChild(chooser, 1000);
        removeFromParentAndCleanup(true);
    } else if (tag >= kRowTagBase) {
        auto* theme = g_layoutChild<Text>(node, "txtTheme");
        auto* time = g_layoutChild<Text>(node, "txtTime");
        ForumContent* content = ForumContent::create(tag - kRowTagBase, 1, theme->getString(), theme->getTag(),
                                                     boardId, time->getTag());
        if (!content) return;
        content->isNested = true;
        getParent()->addChild(content, 1000, forum::kPostWindowTag);
    }
}
