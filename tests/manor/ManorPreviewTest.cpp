// The manors of a city as the player pages through them from the palace's ring: the page label and
// the rows of each page, the arrows and the go button at the ends and with bad page numbers, an
// error reply, and the founding time shown on two lines only in its date-time form.
#include "ManorListsSupport.h"

#include "manor/ManorPreview.h"

using namespace manor_test;

namespace {

class ManorPreviewTest : public ManorListsTest {
public:
    // The server lists a page of `perPage` manors named by their page, out of `pages`, for every page
    // asked; `emptyPages` answer without manors.
    void serve(int pages, int perPage = 2, std::set<int> emptyPages = {}) {
        server->onExtension("city.manor_list", [=](const ts::ExtensionCall& call) {
            auto p = sfs::SFSObject::newInstance();
            const int page = call.params->getInt("page_no");
            std::vector<Entry> manors;
            if (!emptyPages.count(page))
                for (int i = 0; i < perPage; ++i)
                    manors.push_back({{{"owner", "p" + std::to_string(page)},
                                       {"name", "m" + std::to_string(i)},
                                       {"time", "2024-03-0" + std::to_string(i + 1) + " 08:00:00"}}});
            p->putInt("total_page", pages);
            p->putSFSArray("manors_array", entriesArray(manors));
            return p;
        });
    }
    ManorPreview* openPreview() { return open(ManorPreview::create(), "city.manor_list"); }
    std::vector<int> pagesAsked() {
        std::vector<int> pages;
        for (const auto& r : requests("city.manor_list")) pages.push_back(r->getInt("page_no"));
        return pages;
    }
    // Taps a paging button; the page it asks for is answered before this returns.
    void tap(ManorPreview* s, const char* button) {
        const size_t before = asked("city.manor_list");
        ASSERT_TRUE(driver.tapWidget(eng::ui::seekWidgetByName(s->frame, button)));
        if (pumpUntil([&] { return asked("city.manor_list") > before; }, 0.3)) {
            ASSERT_TRUE(next("city.manor_list"));
        }
    }
};

TEST_F(ManorPreviewTest, TheFirstPageOfTheSelectedCityShowsItsManors) {
    serve(3);
    ManorPreview* s = openPreview();
    auto first = requests("city.manor_list").at(0);
    EXPECT_EQ(first->getInt("page_no"), 1);
    EXPECT_EQ(first->getInt("city_id"), kCity);
    EXPECT_EQ(s->txtPage->getString(), "1/3");
    EXPECT_EQ(s->pageBox->getText(), "1");
    EXPECT_EQ(shownTexts(s->listView1),
              (std::vector<std::vector<std::string>>{{"p1", "m0", "2024-03-01\n 08:00:00"},
                                                     {"p1", "m1", "2024-03-02\n 08:00:00"}}));
}

TEST_F(ManorPreviewTest, ACityWithoutManorsShowsOneOverNoPagesAndNoButtonAsksAgain) {
    serve(0, 0);
    ManorPreview* s = openPreview();
    EXPECT_EQ(s->txtPage->getString(), "1/0");
    EXPECT_EQ(g_shownRows(s->listView1), 0);
    driver.typeInto(s->pageBox, "1");
    for (const char* b : {"btnRight", "btnGo", "btnLeft"}) tap(s, b);
    EXPECT_EQ(pagesAsked(), (std::vector<int>{1}));
}

TEST_F(ManorPreviewTest, TheArrowsStopAtBothEnds) {
    struct Case {
        std::vector<const char*> taps;
        std::vector<int> asked;  // after the first page
        const char* label;
    };
    const Case cases[] = {
        {{"btnLeft"}, {}, "1/3"},
        {{"btnRight", "btnRight", "btnRight"}, {2, 3}, "3/3"},
        {{"btnRight", "btnRight", "btnLeft", "btnLeft", "btnLeft"}, {2, 3, 2, 1}, "1/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + std::to_string(c.asked.size()));
        serve(3);
        ManorPreview* s = openPreview();
        const size_t before = pagesAsked().size();
        for (const char* b : c.taps) tap(s, b);
        std::vector<int> asked = pagesAsked();
        EXPECT_EQ(std::vector<int>(asked.begin() + before, asked.end()), c.asked);
        EXPECT_EQ(s->txtPage->getString(), c.label);
        // The arrows leave the page box alone.
        EXPECT_EQ(s->pageBox->getText(), "1");
        s->removeFromParent();
    }
}

TEST_F(ManorPreviewTest, GoAsksOnlyForAPageThatExists) {
    const std::pair<const char*, int> cases[] = {{"0", 0},  {"-1", 0}, {"4", 0},  {"word", 0},
                                                 {"", 0},   {"3", 3},  {"2x", 2}, {"99999999999", 0}};
    serve(3);
    ManorPreview* s = openPreview();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const size_t before = pagesAsked().size();
        driver.typeInto(s->pageBox, c.first);
        tap(s, "btnGo");
        std::vector<int> asked = pagesAsked();
        EXPECT_EQ(asked.size(), before + (c.second ? 1 : 0));
        if (c.second) {
            EXPECT_EQ(asked.back(), c.second);
        }
    }
}

TEST_F(ManorPreviewTest, APageWithManorsAfterAnEmptyOneShowsItsRows) {
    serve(3, 2, {2});
    ManorPreview* s = openPreview();
    tap(s, "btnRight");
    EXPECT_EQ(s->txtPage->getString(), "2/3");
    EXPECT_EQ(g_shownRows(s->listView1), 0);
    tap(s, "btnRight");
    EXPECT_EQ(s->txtPage->getString(), "3/3");
    const auto texts = shownTexts(s->listView1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], (std::vector<std::string>{"p3", "m1", "2024-03-02\n 08:00:00"}));
}

TEST_F(ManorPreviewTest, AnErrorReplyLeavesThePageTextAndTheRows) {
    serve(3);
    ManorPreview* s = openPreview();
    const auto shown = shownTexts(s->listView1);
    answer("city.manor_list", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "busy"); });
    tap(s, "btnRight");
    EXPECT_EQ(popupText(), "busy");
    EXPECT_EQ(s->txtPage->getString(), "1/3");
    EXPECT_EQ(shownTexts(s->listView1), shown);
}

TEST_F(ManorPreviewTest, OnlyADateAndATimeAreBrokenIntoTwoLines) {
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-01 08:00:00", "2024-03-01\n 08:00:00"},
        {"2024-3-1 8:00", "2024-3-1\n 8:00"},
        {"2024-03-01", "2024-03-01"},
        {"", ""},
        {"12345678901234", "12345678901234"},
        // Longer than ten bytes, with a character across the eleventh: shown as it came.
        {"三天前的下午", "三天前的下午"},
        {"2024年3月1日 下午", "2024年3月1日 下午"},
        {"a long while ago", "a long while ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(ManorPreview::timeLines(c.first), c.second) << c.first;
}

}  // namespace
