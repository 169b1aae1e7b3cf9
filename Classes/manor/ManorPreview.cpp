/*
 * Shows the manors of the selected city in pages, one row each with owner, name and time. The
 * paging object sends the requests, handles the page buttons and unpacks the replies, while this
 * class sets it up and writes the row texts. init() must build the paging and attach the rows
 * before it asks for page 1, because the reply handler uses both.
 */
#include "manor/ManorPreview.h"

#include <cctype>

#include "core/DataCacheManager.h"
#include "platform/ui/Button.h"

namespace {

// Digits and separators only, with at least one separator.
bool digitsWith(const std::string& s, size_t from, size_t to, char separator) {
    // "2015-03-02" passes with '-', but "20150302" has no separator and fails, as does an empty
    // range.
    bool separated = false;
    for (size_t i = from; i < to; ++i) {
        // isdigit() is undefined for negative values, which a plain char can give for bytes above
        // 127.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == separator) separated = true;
        else if (!std::isdigit(c)) return false;
    }
    return separated;
}

} // namespace

std::string ManorPreview::timeLines(const std::string& time) {
    // Only the date-time form is broken, at its blank: a byte cut elsewhere could split a
    // character or a word the server sent.
    const size_t blank = time.find(' ');
    // The npos test comes first, so the later ones work on a real position.
    if (blank == std::string::npos || !digitsWith(time, 0, blank, '-') ||
        !digitsWith(time, blank + 1, time.size(), ':'))
        return time;
    // "2015-03-02 08:30:00" becomes "2015-03-02" and, on the second line, " 08:30:00".
    return time.substr(0, blank) + "\n " + time.substr(blank + 1);
}

bool ManorPreview::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/manorpreview.json");
    PagedListConfig config;
    config.command = "city.manor_list";
    config.listKey = "manors_array";
    // The city id is read once here, so later pages ask for the same city even if the selection
    // changes.
    config.fixedParams["city_id"] = eng::Variant(g_currentSelectedCity.id());
    listView1 = paging.build(this, reply_selector(ManorPreview::manorListCallback), config, frame,
                             eng::Vec2(362, 88), this, toucheventselector(ManorPreview::btnEndTouchEvent));
    // The label and the box are fetched after build().
    txtPage = paging.label();
    pageBox = paging.box();
    rows.attach(listView1);
    getManorInfo(1);
    return true;
}

void ManorPreview::getManorInfo(int page) { paging.ask(page); }

void ManorPreview::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // The button's tag tells the paging which of its buttons was touched.
    paging.onButton(button->getTag());
}

bool ManorPreview::manorListCallback(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    // Unanswered means that this reply brought no page. An answered page without rows skips the
    // loop and still counts as handled.
    if (!page.answered) return false;
    for (size_t i = 0; i < page.rows.size(); ++i) {
        const eng::VariantMap& manor = page.entry(i);
        eng::Node* part = TemplateRows::madePart(page.rows[i]);
        g_addRowText(part, eng::vString(manor, "owner"), eng::Vec2(40, 50), 22);
        g_addRowText(part, eng::vString(manor, "name"), eng::Vec2(200, 50), 22);
        g_addRowText(part, timeLines(eng::vString(manor, "time")), eng::Vec2(350, 40), 20)
            ->setTextColor(eng::Color4B::WHITE);
    }
    return true;
}
