/*
 * Turns button presses into page requests and replies into list rows. PagedList keeps the current
 * page and the last known total: a press goes through onButton and g_pageToAsk to ask, which sends
 * the command, and the reply comes back through takeReply or takePage. TemplateRows keeps the
 * list's first row as a model and, on each refill, reuses, clones or removes rows to match the
 * entry count. A screen must set up the paging and attach the rows before its first request. The
 * free functions build and read the widgets of rows and page box.
 */
#include "country/PagedList.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/WidgetHelpers.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "ui/BaseLayer.h"
#include "ui/ChineseText.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

// " 12a" gives 12, "-3" gives -1, and "abc" and "--3" give 0, since at most one sign is skipped.
int g_pageBoxNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Wider than int so that the check below sees the overflow: value is at most INT_MAX before
    // each step, and ten times that still fits.
    long long value = 0;
    bool digits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        value = value * 10 + (text[i] - '0');
        // Past an int the number names no page, and it must not wrap into one.
        if (value > INT_MAX) return -1;
    }
    if (!digits) return 0;
    if (negative && value != 0) return -1;
    return static_cast<int>(value);
}

// Pages count from 1, which leaves 0 free to mean no request. Until a reply has set total it is 0,
// so next and go ask for nothing. On page 5 of 5, next gives 0 and previous gives 4.
int g_pageToAsk(PageStep step, int current, int total, const std::string& boxText) {
    switch (step) {
    case PageStep::PREVIOUS: return current > 1 ? current - 1 : 0;
    case PageStep::NEXT: return current < total ? current + 1 : 0;
    case PageStep::GO: {
        const int page = g_pageBoxNumber(boxText);
        return page >= 1 && page <= total ? page : 0;
    }
    }
    return 0;
}

// The owner is kept as a plain pointer, so it must outlive this object; it does when it holds the
// PagedList as a member.
void PagedList::setUp(eng::Ref* owner, SEL_ReplyHandler handler, PagedListConfig config, eng::ui::Text* label) {
    owner_ = owner;
    handler_ = handler;
    config_ = std::move(config);
    label_ = label;
}

eng::ui::ListView* PagedList::build(eng::Ref* owner, SEL_ReplyHandler handler, PagedListConfig config,
                                   eng::Node* panel, const eng::Vec2& boxAt, eng::ui::EditBoxDelegate* delegate,
                                   eng::ui::SEL_TouchEvent buttons) {
    // Set-up comes first because wireButtons reads the button tags from the stored configuration.
    setUp(owner, handler, std::move(config), g_layoutChild<eng::ui::Text>(panel, "txtPage"));
    wireButtons(panel, owner, buttons);
    setPageBox(g_makePageBox(panel, boxAt, delegate));
    return g_layoutChild<eng::ui::ListView>(panel, "listView1");
}

void PagedList::wireButtons(eng::Node* panel, eng::Ref* target, eng::ui::SEL_TouchEvent selector) {
    const std::pair<const char*, int> buttons[] = {
        {"btnLeft", config_.previousTag}, {"btnRight", config_.nextTag}, {"btnGo", config_.goTag}};
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(panel, b.first);
        button->setTag(b.second);
        if (b.second != config_.goTag) button->setPressedActionEnabled(true);
        button->addTouchEventListener(target, selector);
    }
}

// The page becomes current before its reply arrives, so a second quick press counts from it: from
// page 2 of 9, two presses of next ask for 3 and then 4.
void PagedList::ask(int page) {
    current = page;
    send(page, {});
}

void PagedList::send(int page, const eng::VariantMap& extra) {
    // Works on a copy, so extra parameters do not leak into later requests. Extras override fixed
    // parameters of the same name, and "page_no" is written last so that neither can replace it.
    eng::VariantMap params = config_.fixedParams;
    for (const auto& kv : extra) params[kv.first] = kv.second;
    params["page_no"] = eng::Variant(page);
    MyListener::getInstance()->sendExtensionMessage(config_.command, &params, owner_, handler_, config_.showWaiting);
}

std::string PagedList::boxText() const {
    if (box_) return box_->getText();
    if (field_) return field_->getString();
    return "";
}

// The result tells whether the tag belongs to paging, not whether a request went out: previous on
// page 1 sends nothing and still returns true.
bool PagedList::onButton(int tag) {
    PageStep step;
    if (tag == config_.previousTag) step = PageStep::PREVIOUS;
    else if (tag == config_.nextTag) step = PageStep::NEXT;
    else if (tag == config_.goTag) step = PageStep::GO;
    else return false;
    if (int page = g_pageToAsk(step, current, total, step == PageStep::GO ? boxText() : "")) ask(page);
    return true;
}

bool PagedList::takeReply(const eng::VariantMap& params) {
    if (BaseLayer::showReplyMessage(params)) return false;
    total = eng::vInt(params, "total_page");
    if (label_) label_->setString(labelText());
    return true;
}

// Another command's reply leaves answered false. A reply with a message sets answered but leaves
// entries null and rows empty, so callers must loop over rows before using entry(). entries is a
// pointer, not a copy: use the Page inside the reply handler and do not store it.
PagedList::Page PagedList::takePage(const eng::VariantMap* reply, TemplateRows& rows) {
    Page page;
    const eng::VariantMap* params = BaseLayer::replyParams(reply, config_.command);
    if (!params) return page;
    page.answered = true;
    if (!takeReply(*params)) return page;
    page.entries = &eng::vList(*params, config_.listKey);
    page.rows = rows.refill(page.entries->size());
    return page;
}

int PagedList::placeOf(size_t i, int pageSize) const {
    // 1LL makes the sum 64 bits wide, so a huge page number is clamped instead of overflowing.
    // Page 3, ten rows a page, row 4: 2 * 10 + 4 + 1 = 25.
    return g_clampedInt((current - 1LL) * pageSize + static_cast<long long>(i) + 1);
}

std::string PagedList::labelText() const {
    return g_formatString(config_.labelFormat, {current, total});
}

eng::ui::EditBox* g_makePageBox(eng::Node* parent, const eng::Vec2& position, eng::ui::EditBoxDelegate* delegate) {
    auto* box = eng::ui::EditBox::create(eng::Size(90, 35), "new/public/inputbox.png");
    box->setName("pageBox");
    box->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    // Ten characters hold the largest int, 2147483647; larger ten-digit numbers are turned down
    // when the text is read.
    box->setMaxLength(10);
    box->setDelegate(delegate);
    box->setPosition(position);
    box->setText("1");
    parent->addChild(box, 10);
    return box;
}

void TemplateRows::attach(eng::ui::ListView* list, const std::string& tickName, MadeParts made) {
    list_ = list;
    tickName_ = tickName;
    made_ = made;
    // Held by a counted reference, so the template survives being taken off the list in refill.
    template_.reset(list ? list->getItem(0) : nullptr);
    if (!template_) {
        eng::log("list %s: no template row", list ? list->getName().c_str() : "(none)");
        // An empty layout stands in for the missing row, so refill always has a model to copy.
        template_.reset(eng::ui::Layout::create());
    }
}

// Brings the list to count rows that look like the template, and returns them in list order.
// Pointers from an earlier refill must not be used afterwards, as those rows may be gone or show
// another entry.
std::vector<eng::ui::Widget*> TemplateRows::refill(size_t count) {
    std::vector<eng::ui::Widget*> rows;
    if (!list_) return rows;
    // The chosen row may be removed or given another entry below, so the choice is dropped first.
    select(nullptr);
    eng::ui::Widget* model = template_.get();
    // One layout for the whole refill, however many rows.
    struct Update {
        eng::ui::ListView* list;
        // Runs on every way out, including the early return for an empty page, so each beginUpdate
        // gets its endUpdate.
        ~Update() { list->endUpdate(); }
    } update{list_};
    list_->beginUpdate();
    // The template first; a template lost from the list, or moved, brings the list back to it alone.
    if (list_->getIndex(model) != 0) {
        list_->removeAllItems();
        list_->pushBackCustomItem(model);
    }
    const bool keepMade = made_ == MadeParts::KEPT;
    if (!keepMade)
        if (eng::Node* made = model->getChildByName(kMadeName)) model->removeChild(made, true);
    if (!tickName_.empty())
        if (auto* tick = dynamic_cast<eng::ui::CheckBox*>(eng::ui::seekWidgetByName(model, tickName_)))
            tick->setSelectedState(false);
    // At least the template stays in the list. Going from 10 rows to 3 removes items 9 down to 3
    // and keeps 0 to 2; going to 0 keeps item 0, hidden.
    const size_t keep = std::max<size_t>(count, 1);
    while (static_cast<size_t>(list_->getItemsCount()) > keep) list_->removeLastItem();
    if (count == 0) {
        model->setVisible(false);
        return rows;
    }
    model->setVisible(true);
    list_->setItemModel(model);
    rows.reserve(count);
    rows.push_back(model);
    // Rows kept from the last fill are set back to fresh copies of the template, which costs far
    // less than destroying and cloning them; a row whose shape a screen changed is cloned anew.
    for (size_t i = 1; i < count; ++i) {
        eng::ui::Widget* row = list_->getItem(static_cast<ssize_t>(i));
        if (row) {
            if (!keepMade)
                if (eng::Node* made = row->getChildByName(kMadeName)) row->removeChild(made, true);
            // In KEPT mode the made part's name is passed along so that the reset spares it; in
            // FRESH mode it has just been removed.
            if (row->resetToCopyOf(*model, keepMade ? kMadeName : "")) {
                rows.push_back(row);
                continue;
            }
            // The clone goes in at the same index, so the rows after it keep their places and row
            // i still matches entry i.
            list_->removeItem(static_cast<ssize_t>(i));
            list_->insertCustomItem(freshCopy(), static_cast<ssize_t>(i));
        } else {
            list_->pushBackCustomItem(freshCopy());
        }
        rows.push_back(list_->getItem(static_cast<ssize_t>(i)));
    }
    // A reset row takes the template's place too: the list lays every row out again, once.
    list_->refreshView();
    return rows;
}

eng::ui::Widget* TemplateRows::freshCopy() const {
    // A copied made part would have none of the template's listeners: the row helpers make it anew.
    return template_->clone(kMadeName);
}

eng::Node* TemplateRows::keptPart(eng::ui::Widget* row) {
    if (eng::Node* part = row->getChildByName(kMadeName)) return part;
    return madePart(row);
}

void g_addLogRowTexts(eng::Node* part, const eng::Size& row, const std::string& log, int operateTime,
                      const char* timeName) {
    // When no text can be made, the row still gets its time.
    if (ChineseText* text = ChineseText::create(log, static_cast<int>(row.width) - 50, 35, 22)) {
        gMakeMoreClear(text);
        text->setName("txtLog");
        text->setAnchorPoint(eng::Vec2(0, 0.5f));
        text->setPosition(eng::Vec2(35, row.height / 2 - 22));
        part->addChild(text);
    }
    auto* time = eng::ui::Text::create(g_dateToString(operateTime, "%Y-%m-%d %H:%M:%S"), "", 16);
    time->setName(timeName);
    time->setColor(eng::Color3B(245, 222, 179));
    time->setAnchorPoint(eng::Vec2(0, 0));
    time->setPosition(eng::Vec2(row.width - 170, row.height - 40));
    part->addChild(time);
}

eng::Node* TemplateRows::madePart(eng::ui::Widget* row) {
    if (eng::Node* old = row->getChildByName(kMadeName)) row->removeChild(old, true);
    auto* part = eng::ui::Widget::create();
    part->setName(kMadeName);
    part->setAnchorPoint(eng::Vec2(0, 0));
    row->addChild(part, 5);
    return part;
}

// Climbs the parents of node once for each row, so the row itself, a direct child or a deeply
// nested widget all match. A null node finds nothing.
eng::ui::Widget* TemplateRows::rowOf(eng::Node* node) const {
    if (!list_) return nullptr;
    for (eng::ui::Widget* row : list_->getItems())
        for (eng::Node* n = node; n; n = n->getParent())
            if (n == row) return row;
    return nullptr;
}

void TemplateRows::select(eng::ui::Widget* row) {
    // The old row is unmarked before the new one is marked, so choosing the same row again leaves
    // it selected. Rows that are not buttons are remembered without a changed look.
    const std::pair<eng::ui::Widget*, bool> looks[] = {{selected_.get(), false}, {row, true}};
    for (const auto& look : looks)
        if (auto* button = dynamic_cast<eng::ui::Button*>(look.first)) button->setSelected(look.second);
    selected_.reset(row);
}

// A sender outside the rows leaves the present choice untouched.
bool TemplateRows::chooseRowOf(eng::Ref* sender) {
    eng::ui::Widget* row = rowOf(dynamic_cast<eng::Node*>(sender));
    if (row) select(row);
    return row != nullptr;
}

eng::ui::Widget* TemplateRows::rowToActOn(eng::Ref* sender, eng::Ref* button, const std::string& noneKey) {
    // Rows may carry ids as tags, so the button is told apart by itself, not its tag.
    if (sender != button) {
        chooseRowOf(sender);
        return nullptr;
    }
    // The choice is held by a weak reference and cleared by refill, so the button may find none
    // even after a row was touched.
    if (!selected()) g_addPopBox(g_getText(noneKey), true);
    return selected();
}

void g_setRowString(eng::ui::Widget* row, const std::string& widget, const std::string& text) {
    g_layoutChild<eng::ui::Text>(row, widget)->setString(text);
}

eng::ui::Text* g_addRowText(eng::Node* part, const std::string& text, const eng::Vec2& bottomLeft, float fontSize) {
    auto* t = eng::ui::Text::create(text, "", fontSize);
    t->setAnchorPoint(eng::Vec2(0, 0));
    t->setPosition(bottomLeft);
    part->addChild(t);
    return t;
}

void g_setRowText(eng::ui::Widget* row, const std::string& widget, const eng::VariantMap& entry,
                  const std::string& key) {
    g_setRowString(row, widget, eng::vString(entry, key));
}

int g_shownRows(const eng::ui::ListView* list) {
    int n = 0;
    if (list)
        for (eng::ui::Widget* row : list->getItems()) n += row->isVisible() ? 1 : 0;
    return n;
}

std::vector<eng::ui::Widget*> g_tickedRows(const eng::ui::ListView* list, const std::string& tickName) {
    std::vector<eng::ui::Widget*> ticked;
    if (!list) return ticked;
    for (eng::ui::Widget* row : list->getItems()) {
        // Skips the hidden template of an empty page, which stands for no entry.
        if (!row->isVisible()) continue;
        auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, tickName);
        if (tick && tick->getSelectedState()) ticked.push_back(row);
    }
    return ticked;
}
