/*
 * Shows the election's candidates a page at a time and casts the player's vote for one of them. A
 * list reply fills the rows and stores the number of tickets. A row's vote button opens a
 * question, its confirmation sends the request, and a successful reply raises the count on screen.
 * The candidate's id travels through tags, from the row to the confirm button and then into
 * votedFor.
 */
#include "country/EmperorVote.h"

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "country/CountryRows.h"
#include "platform/ui/Button.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

// Fails when the layout's root is not an image view, since the other widgets are looked up under
// it. The first page is requested after paging and rows are ready, as the reply needs both.
bool EmperorVote::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/emperorvote.json"));
    if (!imageBg) return false;
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setBounceEnabled(true);
    PagedListConfig config;
    config.command = "election.list";
    config.listKey = "candidate_array";
    config.previousTag = kLeft;
    config.nextTag = kRight;
    config.goTag = kGo;
    config.labelFormat = "%d";
    txtPage = g_layoutChild<eng::ui::Text>(imageBg, "txtPage");
    paging.setUp(this, reply_selector(EmperorVote::electionListCallBack), config, txtPage);
    paging.wireButtons(imageBg, this, toucheventselector(EmperorVote::btnEndTouchEvent));
    TextFldPage = g_layoutChild<eng::ui::TextField>(imageBg, "TextFldPage");
    paging.setPageField(TextFldPage);
    rows.attach(listView1);
    getCandidateList(1);
    isNested = true;
    return true;
}

void EmperorVote::getCandidateList(int page) {
    paging.ask(page);
    txtPage->setString(paging.labelText());
}

bool EmperorVote::electionListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "election.list");
    if (!params) return false;
    // A reply with a message leaves the rows and the ticket count as they are.
    if (showReplyMessage(*params)) return true;
    // Used twice later: in the question before a vote and as the amount added to the count after
    // it.
    ticketsNum = eng::vInt(*params, "tickets_num");
    PagedList::Page page = paging.takePage(reply, rows);
    const std::string channel = g_currentChannelId();
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& candidate = page.entry(i);
        row->setTag(eng::vInt(candidate, "user_id"));
        g_setRowText(row, "txtName", candidate, "name");
        g_setRowText(row, "txtArmy", candidate, "army_group_name");
        g_setRowString(row, "txtGrade", g_formatString("%d", {g_getUserLevel(eng::vInt(candidate, "experience"))}));
        g_setRowText(row, "txtCredit", candidate, "reputation");
        g_setRowText(row, "txtVotes", candidate, "poll");
        g_layoutChild<eng::ui::Text>(row, "txtVotes")->setTag(kVotesTag);
        g_setRowString(row, "txtNum", std::to_string(paging.placeOf(i, kPageSize)));
        // The vote buttons share one tag; which candidate is meant follows from the row that holds
        // the button.
        auto* voteButton = g_layoutChild<eng::ui::Button>(row, "btnVote");
        voteButton->setTag(kRowVote);
        voteButton->addTouchEventListener(this, toucheventselector(EmperorVote::btnEndTouchEvent));
        // The layout's head image is hidden and lends its position to the frame and the portrait.
        // The portrait is added at z-order 1 to lie above the frame.
        auto* placeholder = g_layoutChild<eng::ui::Widget>(row, "imgHead");
        placeholder->setVisible(false);
        eng::Node* part = TemplateRows::madePart(row);
        auto* frame = eng::ui::ImageView::create("new/public/herobg.png");
        frame->setPosition(placeholder->getPosition());
        part->addChild(frame);
        auto* head = eng::ui::ImageView::create(g_smallHead(eng::vString(candidate, "image"), channel));
        head->setName("imgHeadPicture");
        head->setPosition(placeholder->getPosition());
        part->addChild(head, 1);
    }
    return true;
}

void EmperorVote::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    // Other tags are offered to the paging, and the label changes when the paging accepts one.
    if (button->getTag() != kRowVote) {
        if (paging.onButton(button->getTag())) txtPage->setString(paging.labelText());
        return;
    }
    eng::ui::Widget* row = rows.rowOf(button);
    if (!row) return;
    // Nothing is sent yet. The row's tag is passed along so that vote can read the candidate's id
    // from the confirm button.
    g_addWarnBox(g_formatString(g_getText("vote_ask"), {ticketsNum}), this, callfuncN_selector(EmperorVote::vote),
                 row->getTag());
}

void EmperorVote::vote(eng::Node* confirmButton) {
    if (!confirmButton) return;
    // Remembered because the reply handler needs it to find the row again.
    votedFor = confirmButton->getTag();
    eng::VariantMap params;
    params["candidate_id"] = eng::Variant(votedFor);
    MyListener::getInstance()->sendExtensionMessage("election.vote", &params, this,
                                                    reply_selector(EmperorVote::electionVoteCallBack), true);
}

bool EmperorVote::electionVoteCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "election.vote");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("vote_success"), true);
    // The list is not requested again; the tickets are added to the number on screen, so 120 votes
    // and 5 tickets show 125. If the player has moved to a page without that candidate, no row
    // matches and nothing changes.
    for (eng::ui::Widget* row : listView1->getItems()) {
        if (!row->isVisible() || row->getTag() != votedFor) continue;
        auto* votes = g_layoutChild<eng::ui::Text>(row, "txtVotes");
        votes->setString(g_formatString("%d", {wideSum(g_pageBoxNumber(votes->getString()), ticketsNum)}));
    }
    return true;
}
