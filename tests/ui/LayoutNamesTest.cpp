// Every widget name the screens look up is in the shipped layout files, with the expected kind
// (the table is tests/ui/layout_names.txt).
#include <fstream>
#include <map>
#include <sstream>

#include "UiTestUtil.h"

#include "platform/base/Log.h"

using namespace eng;
using namespace eng::ui;

namespace {

// One row of the table. The line number is kept so that a failure can point back to its row.
struct Lookup {
    int line = 0;
    std::string file, path, kind;
};

// Blank lines and lines starting with # are skipped. A row with fewer than three words is reported
// and reading goes on, so one run shows all bad rows. A table that cannot be opened gives an empty
// list, which the test refuses.
std::vector<Lookup> readTable() {
    std::vector<Lookup> out;
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/tests/ui/layout_names.txt");
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        ++n;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream is(text);
        Lookup l;
        l.line = n;
        if (is >> l.file >> l.path >> l.kind) out.push_back(l);
        else if (text.find_first_not_of(" \t") != std::string::npos) ADD_FAILURE() << "bad table line " << n;
    }
    return out;
}

// The layout format's name for a widget's kind.
std::string kindOf(const Widget* w) {
    // A cast also succeeds for a base class, so a derived kind has to be asked for before the kind
    // it builds on. A new kind belongs above its base, or it would be given the base's name.
    if (dynamic_cast<const ListView*>(w)) return "ListView";
    if (dynamic_cast<const ScrollView*>(w)) return "ScrollView";
    if (dynamic_cast<const PageView*>(w)) return "PageView";
    if (dynamic_cast<const Layout*>(w)) return "Panel";
    if (dynamic_cast<const ImageView*>(w)) return "ImageView";
    if (dynamic_cast<const Button*>(w)) return "Button";
    if (dynamic_cast<const CheckBox*>(w)) return "CheckBox";
    if (dynamic_cast<const Slider*>(w)) return "Slider";
    if (dynamic_cast<const LoadingBar*>(w)) return "LoadingBar";
    if (dynamic_cast<const TextField*>(w)) return "TextField";
    if (dynamic_cast<const TextBMFont*>(w)) return "TextBMFont";
    if (dynamic_cast<const TextAtlas*>(w)) return "TextAtlas";
    if (dynamic_cast<const Text*>(w)) return "Text";
    if (dynamic_cast<const RichText*>(w)) return "RichText";
    if (dynamic_cast<const EditBox*>(w)) return "EditBox";
    return "Widget";
}

// A widget's children as the table counts them: a list's items, a page view's pages, a scroll view's content.
std::vector<Widget*> childWidgets(Widget* w) {
    std::vector<Widget*> out;
    if (auto* lv = dynamic_cast<ListView*>(w)) return lv->getItems();
    if (auto* pv = dynamic_cast<PageView*>(w)) return pv->getPages();
    const std::vector<Node*>& kids =
        dynamic_cast<ScrollView*>(w) ? static_cast<ScrollView*>(w)->getChildren() : w->getChildren();
    // Plain nodes among the children have no kind in a layout and are passed over.
    for (Node* c : kids)
        if (auto* cw = dynamic_cast<Widget*>(c)) out.push_back(cw);
    return out;
}

// The first child of that name wins; a later one with the same name is out of reach.
Widget* directChild(Widget* w, const std::string& name) {
    for (Widget* c : childWidgets(w))
        if (c->getName() == name) return c;
    return nullptr;
}

Widget* follow(Widget* root, const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    for (std::string p; std::getline(ss, p, '/');)
        if (!p.empty()) parts.push_back(p);
    Widget* cur = root;
    size_t i = 0;
    if (!parts.empty() && parts[0] == "**") {
        if (parts.size() < 2) return nullptr;
        cur = seekWidgetByName(root, parts[1]);
        i = 2;
    }
    for (; cur && i < parts.size(); ++i) cur = directChild(cur, parts[i]);
    // An empty path never leaves the root, and that counts as not found.
    return cur == root ? nullptr : cur;
}

class LayoutNamesTest : public uitest::UiTest {};

TEST_F(LayoutNamesTest, EveryLookedUpNameIsThereWithItsKind) {
    std::vector<Lookup> table = readTable();
    ASSERT_FALSE(table.empty());
    // Each layout is loaded once and held here for all its rows, since the widgets found belong to
    // it.
    std::map<std::string, RefPtr<Widget>> loaded;
    for (const Lookup& l : table) {
        SCOPED_TRACE("layout_names.txt line " + std::to_string(l.line) + ": " + l.file + " " + l.path);
        auto it = loaded.find(l.file);
        if (it == loaded.end()) {
            LogCapture logs;
            RefPtr<Widget> root(LayoutReader::getInstance()->widgetFromJsonFile(l.file, true));
            EXPECT_NE(root, nullptr) << LayoutReader::getInstance()->getLastError();
            for (const std::string& line : logs.lines())
                EXPECT_EQ(line.find("unknown key"), std::string::npos) << line;
            // A failed load is stored too, as null, so it is reported once and the file's later
            // rows are skipped.
            it = loaded.emplace(l.file, root).first;
        }
        if (!it->second) continue;
        Widget* w = follow(it->second.get(), l.path);
        // A missing name ends the test here, as there is no widget to ask for its kind; a wrong
        // kind is recorded and the loop goes on.
        ASSERT_NE(w, nullptr) << "not found";
        EXPECT_EQ(kindOf(w), l.kind);
    }
}

} // namespace
