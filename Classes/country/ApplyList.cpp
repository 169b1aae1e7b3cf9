/*
 * Shows applicants in a paged list and sends the player's verdict on each. PagedList does the
 * asking, the page label and the page buttons; this class fills the rows it hands back and handles
 * the two verdict buttons. A row's tag carries the applicant's id from the list reply to the
 * approve request, so nothing else links a row to its player. After a successful verdict a timer
 * asks for a page again, which brings the list up to date.
 */
#include "country/ApplyList.h"

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "login/CodeMaps.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

// Page 3 with one row left gives 2, page 3 with two rows stays 3, and page 1 stays 1 even when it
// is empty, so the result never drops below the first page.
int g_applicantReloadPage(int current, int shownRows) {
    return current >= 2 && shownRows <= 1 ? current - 1 : current;
}

bool ApplyList::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/applylist.json");
    temLayer = g_layoutChild<eng::ui::Layout>(root, "temLayer");
    PagedListConfig config;
    config.command = "army_group.applicantlist";
    config.listKey = "army_group_applicants_array";
    config.previousTag = kLeft;
    config.nextTag = kRight;
    config.goTag = kGo;
    listView1 = paging.build(this, reply_selector(ApplyList::applicantListCallBack), config, temLayer,
                             eng::Vec2(373, 155), this, toucheventselector(ApplyList::btnEndTouchEvent));
    txtPage = paging.label();
    pageBox = paging.box();
    // The rows can attach only after build has returned the list, and the first page is asked for
    // last, once the widgets its reply fills exist.
    rows.attach(listView1);
    getApplyInfo(1);
    return true;
}

void ApplyList::getApplyInfo(int page) { paging.ask(page); }

// Rows and entries run in parallel: row i shows entry i. False means that paging did not take the
// reply as an answer to its own request.
bool ApplyList::applicantListCallBack(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& applicant = page.entry(i);
        // btnEndTouchEvent reads this tag back as the applicant_id of its request.
        row->setTag(eng::vInt(applicant, "applicant_id"));
        g_setRowText(row, "txtName", applicant, "name");
        g_setRowString(row, "txtGrade", std::to_string(g_getUserLevel(eng::vInt(applicant, "experience"))));
        g_setRowString(row, "txtFame", std::to_string(eng::vInt(applicant, "reputation")));
        const int post = eng::vInt(applicant, "job");
        // Post 0 shows an empty text instead of a looked-up name.
        g_setRowString(row, "txtPosition", post != 0 ? g_codeText(g_countryJobEnumMap, post) : "");
        g_setRowString(row, "txtKnighthood", g_codeText(g_rankMap, eng::vInt(applicant, "rank")));
        const std::pair<const char*, int> buttons[] = {{"btnAgree", kAgree}, {"btnRefuse", kRefuse}};
        for (const auto& b : buttons) {
            auto* button = g_layoutChild<eng::ui::Button>(row, b.first);
            button->setTag(b.second);
            button->addTouchEventListener(this, toucheventselector(ApplyList::btnEndTouchEvent));
        }
    }
    return true;
}

void ApplyList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    // Tags other than the two verdicts belong to the page controls, so paging decides what they
    // do.
    if (tag != kAgree && tag != kRefuse) {
        paging.onButton(tag);
        return;
    }
    eng::ui::Widget* row = rows.rowOf(button);
    if (!row) return;
    eng::VariantMap params;
    params["applicant_id"] = eng::Variant(row->getTag());
    params["result"] = eng::Variant(tag == kAgree);
    MyListener::getInstance()->sendExtensionMessage(
        "army_group.approve", &params, this,
        tag == kAgree ? reply_selector(ApplyList::approveAgreeCallBack) : reply_selector(ApplyList::approveRefuseCallBack),
        true);
}

// Both verdicts end here and differ only in the success text. A reply that brings a message of its
// own counts as handled, but gives no success box and no reload.
bool ApplyList::decided(eng::VariantMap* reply, const char* successKey) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.approve");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText(successKey), true);
    scheduleOnce(schedule_selector(ApplyList::initTimerOnce), 0);
    return true;
}

bool ApplyList::approveAgreeCallBack(eng::VariantMap* reply) { return decided(reply, "applicant_agree"); }

bool ApplyList::approveRefuseCallBack(eng::VariantMap* reply) { return decided(reply, "applicant_refuse"); }


// The row count is read before the reload, so it still includes the applicant just decided: a
// count of 1 means the current page is about to become empty.
void ApplyList::initTimerOnce(float) { getApplyInfo(g_applicantReloadPage(paging.current, g_shownRows(listView1))); }
