#pragma once
// The manor management screens over the inner city's main scene: the player's manor 501 in city
// 20001 of their country, a loopback server whose replies the test writes as lists of entries, and
// the rows of a list as the player reads them.
#include "ManorTestSupport.h"

#include <string>
#include <vector>

#include "country/PagedList.h"
#include "platform/ui/ListView.h"

namespace manor_test {

// One entry of a listed manor array: its keys with text values, and "id" as an int when set.
struct Entry {
    std::vector<std::pair<std::string, std::string>> texts;
    int id = 0;
};

inline sfs::SFSArrayPtr entriesArray(const std::vector<Entry>& entries) {
    auto array = sfs::SFSArray::newInstance();
    for (const Entry& e : entries) {
        auto o = sfs::SFSObject::newInstance();
        for (const auto& t : e.texts) o->putUtfString(t.first, t.second);
        if (e.id) o->putInt("id", e.id);
        array->addSFSObject(o);
    }
    return array;
}

class ManorListsTest : public ManorTest {
public:
    void SetUp() override {
        ManorTest::SetUp();
        for (const char* p : {"list_row", "list_row_sel"}) picture(std::string("new/public/") + p + ".png", 520, 60);
        for (const char* p : {"page_left", "page_right"}) picture(std::string("new/public/") + p + ".png", 70, 50);
        runMainScene();
    }
    // The screen, opened as its caller opens it, with its first request answered.
    template <class Screen>
    Screen* open(Screen* screen, const std::string& firstCmd) {
        scene()->addChild(screen, 107);
        driver.frame();
        EXPECT_TRUE(roundTrip(firstCmd, ++asked_[firstCmd]));
        driver.frame();
        return screen;
    }
    // Waits for the next answered request of cmd.
    bool next(const std::string& cmd) { return roundTrip(cmd, ++asked_[cmd]); }
    size_t asked(const std::string& cmd) { return requests(cmd).size(); }

    // The shown rows' texts made in code, row by row.
    static std::vector<std::vector<std::string>> shownTexts(const eng::ui::ListView* list) {
        std::vector<std::vector<std::string>> out;
        for (eng::ui::Widget* row : list->getItems()) {
            if (!row->isVisible()) continue;
            out.emplace_back();
            if (eng::Node* part = row->getChildByName(TemplateRows::kMadeName))
                for (eng::Node* n : part->getChildren())
                    if (auto* t = dynamic_cast<eng::ui::Text*>(n)) out.back().push_back(t->getString());
        }
        return out;
    }
    // The tags of the shown rows and which of them shows selected.
    static std::vector<std::pair<int, bool>> shownRows(const eng::ui::ListView* list) {
        std::vector<std::pair<int, bool>> out;
        for (eng::ui::Widget* row : list->getItems()) {
            if (!row->isVisible()) continue;
            auto* b = dynamic_cast<eng::ui::Button*>(row);
            out.emplace_back(row->getTag(), b && b->isSelected());
        }
        return out;
    }
    static eng::ui::Widget* rowTagged(const eng::ui::ListView* list, int tag) {
        for (eng::ui::Widget* row : list->getItems())
            if (row->isVisible() && row->getTag() == tag) return row;
        return nullptr;
    }
    // Confirms (or cancels) the open confirmation box.
    void answerWarnBox(bool confirm) {
        driver.frame();
        WarnBox* box = warnBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(driver.tapWidget(confirm ? box->confirmButton : box->cancelButton));
        driver.frame();
    }

private:
    std::map<std::string, size_t> asked_;
};

} // namespace manor_test
