#pragma once
// The paging every list page of the country and army-group screens shares: one page of a server
// list at a time, asked for with "page_no" (from 1), previous / next / go buttons, a page label and
// a page box; and the template-row refill of their list views.
//
// A page holds a PagedList and a TemplateRows, sets them up in its init (command, list key, fixed
// parameters, button tags, label format) and, in its reply handler:
//     PagedList::Page page = paging.takePage(reply, rows);
//     if (!page.answered) return false;          // another command's reply
//     for (size_t i = 0; i < page.rows.size(); ++i) ... fill page.rows[i] from page.entry(i) ...
//     return true;
#include <string>
#include <vector>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

enum class PageStep { PREVIOUS, NEXT, GO };

// The page a paging button asks for, 0 for none: previous unless on page 1, next unless on the
// last page, go with the box's number when it lies in 1..total.
int g_pageToAsk(PageStep step, int current, int total, const std::string& boxText);
// The page box's text as a number: leading digits in decimal (after blanks), 0 when it does not
// begin with a digit; a negative number or one too large for an int is no page (-1).
int g_pageBoxNumber(const std::string& text);

class TemplateRows;

struct PagedListConfig {
    std::string command;
    std::string listKey;          // the reply's list of entries
    eng::VariantMap fixedParams;  // sent with every page, e.g. "by_rank"
    int previousTag = 1;
    int nextTag = 2;
    int goTag = 3;
    std::string labelFormat = "%d/%d";  // or "%d": the current page alone
    bool showWaiting = true;
};

class PagedList {
public:
    // owner and handler receive every page's reply; label and box belong to the owner's layout.
    void setUp(eng::Ref* owner, SEL_ReplyHandler handler, PagedListConfig config, eng::ui::Text* label);
    // The set-up most pages share: in panel, the page label "txtPage" and the paging buttons (routed
    // to buttons on owner), and a page box made at boxAt with delegate. Returns the panel's
    // "listView1".
    eng::ui::ListView* build(eng::Ref* owner, SEL_ReplyHandler handler, PagedListConfig config, eng::Node* panel,
                             const eng::Vec2& boxAt, eng::ui::EditBoxDelegate* delegate,
                             eng::ui::SEL_TouchEvent buttons);
    eng::ui::Text* label() const { return label_; }
    eng::ui::EditBox* box() const { return box_; }
    // The page box: an edit box the page made, or a text field of its layout.
    void setPageBox(eng::ui::EditBox* box) { box_ = box; }
    void setPageField(eng::ui::TextField* field) { field_ = field; }

    // Finds "btnLeft", "btnRight" (both zoom when pressed) and "btnGo" in panel, gives them the
    // configured tags and routes their touches to selector on target.
    void wireButtons(eng::Node* panel, eng::Ref* target, eng::ui::SEL_TouchEvent selector);
    // Makes page the current one and asks for it.
    void ask(int page);
    // Sends the command for page with extra parameters, leaving the current page as it is
    // (a search shows its result under the last paged number).
    void send(int page, const eng::VariantMap& extra);
    // A paging button's tag: asks for the page it names; false for a tag that is not a paging one.
    bool onButton(int tag);

    // In the reply handler: a non-empty "message" is shown and false returned (nothing changes);
    // otherwise "total_page" is stored, the label shows the page and true is returned.
    bool takeReply(const eng::VariantMap& params);

    // A reply taken whole: whether it answers this list's command, and for a page that came, its
    // entries and the rows refilled for them (row i shows entry i).
    struct Page {
        bool answered = false;
        const eng::VariantList* entries = nullptr;
        std::vector<eng::ui::Widget*> rows;
        const eng::VariantMap& entry(size_t i) const { return (*entries)[i].asMap(); }
    };
    Page takePage(const eng::VariantMap* reply, TemplateRows& rows);
    std::string labelText() const;
    // The place of row i of the current page, pageSize rows a page, counted from 1 and kept in the int range.
    int placeOf(size_t i, int pageSize) const;

    int current = 1;
    int total = 0;

private:
    std::string boxText() const;

    eng::Ref* owner_ = nullptr;  // the page that holds this object
    SEL_ReplyHandler handler_ = nullptr;
    PagedListConfig config_;
    eng::ui::Text* label_ = nullptr;
    eng::ui::EditBox* box_ = nullptr;
    eng::ui::TextField* field_ = nullptr;
};

// The page box most list pages make: 90 x 35 on the input-box picture, single-line, at most ten
// characters, "1" at first, added to parent at z-order 10.
eng::ui::EditBox* g_makePageBox(eng::Node* parent, const eng::Vec2& position, eng::ui::EditBoxDelegate* delegate);

// A log row's text and time, as the log pages draw them into part (a row's widgets made in code): the log
// wrapped to the row's width less 50, 35 characters a line, size 22, its middle left at (35, height / 2 - 22);
// the time of operateTime, size 16, bottom left at (width - 170, height - 40). The wrapped text is laid out at
// twice its size and drawn at half, so it wraps inside the row instead of running past its right edge.
void g_addLogRowTexts(eng::Node* part, const eng::Size& row, const std::string& log, int operateTime,
                      const char* timeName);

// The rows of a list view made from its first row in the layout.
class TemplateRows {
public:
    static constexpr const char* kMadeName = "rowMade";

    // What a refill does with the widgets rows got in code: takes them off, so that every fill
    // makes them anew, or keeps them on the rows it reuses, for row helpers that set again what a
    // row already has (far cheaper for long lists refilled often).
    enum class MadeParts { FRESH, KEPT };

    // Takes the list's first item as the template; tickName names the rows' check box, if any.
    void attach(eng::ui::ListView* list, const std::string& tickName = "", MadeParts made = MadeParts::FRESH);
    // One row per entry: none (the template hidden) for 0, else the template shown and count - 1
    // copies of it. The template's tick is cleared first and (FRESH) the widgets rows got in code
    // are taken off every row, so copies start clean; rows of the last fill are reused as fresh
    // copies (KEPT: with the widgets made in code they had; a row copied anew has none).
    std::vector<eng::ui::Widget*> refill(size_t count);
    // The holder of a row's widgets made in code; a fresh one on every call, so a row never gets
    // them twice.
    static eng::Node* madePart(eng::ui::Widget* row);
    // The holder the row has, or a fresh one when it has none.
    static eng::Node* keptPart(eng::ui::Widget* row);
    // The row that holds a widget made in code (or any widget of the row), or nullptr.
    eng::ui::Widget* rowOf(eng::Node* node) const;
    // The chosen row: the row chosen before shows unselected, row shows selected (a button row's
    // lasting selected look); nullptr chooses none. A refill chooses none.
    void select(eng::ui::Widget* row);
    eng::ui::Widget* selected() const { return selected_.get(); }
    // A touch on a row chooses it (true); false for a sender outside the rows.
    bool chooseRowOf(eng::Ref* sender);
    // The touch of a list whose rows are chosen before a button acts on one: a touch on a row
    // chooses it and gives nullptr; the button gives the chosen row, or shows the text of noneKey
    // and gives nullptr when none is chosen.
    eng::ui::Widget* rowToActOn(eng::Ref* sender, eng::Ref* button, const std::string& noneKey);

    eng::ui::ListView* list() const { return list_; }
    eng::ui::Widget* templateRow() const { return template_.get(); }

private:
    eng::ui::ListView* list_ = nullptr;
    // A copy of the template without its made part.
    eng::ui::Widget* freshCopy() const;

    eng::RefPtr<eng::ui::Widget> template_;
    std::string tickName_;
    MadeParts made_ = MadeParts::FRESH;
    eng::WeakRef<eng::ui::Widget> selected_;
};

// Row filling: the text of key (numbers as decimal text), an empty text when the key is absent.
void g_setRowText(eng::ui::Widget* row, const std::string& widget, const eng::VariantMap& entry,
                  const std::string& key);
void g_setRowString(eng::ui::Widget* row, const std::string& widget, const std::string& text);
// A text made in code in a row's made part, anchored at its bottom-left corner.
eng::ui::Text* g_addRowText(eng::Node* part, const std::string& text, const eng::Vec2& bottomLeft, float fontSize);
// The shown rows whose check box of that name is ticked, in list order.
std::vector<eng::ui::Widget*> g_tickedRows(const eng::ui::ListView* list, const std::string& tickName);
// The rows a list shows (an empty page leaves only the hidden template).
int g_shownRows(const eng::ui::ListView* list);
