#pragma once
// The country window and its lists against the loopback game server: the dialog fixture (engine,
// shipped layouts and string table, a logged-in connection) with the main menu running, the code
// maps filled, and replies built from plain maps.
#include "tests/dialogs/DialogTestSupport.h"

#include <functional>
#include <map>

#include "country/CountryTab.h"
#include "login/CodeMaps.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"
#include "ui/ScreenLayout.h"

namespace country_test {

using namespace dialogs_test;

// A reply or row written as a map: int, bool, text, or a list of maps.
inline sfs::SFSObjectPtr toSfs(const VariantMap& m) {
    auto o = sfs::SFSObject::newInstance();
    for (const auto& kv : m) {
        const Variant& v = kv.second;
        switch (v.getType()) {
        case Variant::Type::BOOLEAN: o->putBool(kv.first, v.asBool()); break;
        case Variant::Type::INTEGER: o->putInt(kv.first, v.asInt()); break;
        case Variant::Type::VECTOR: {
            auto a = sfs::SFSArray::newInstance();
            for (const Variant& e : v.asList()) a->addSFSObject(toSfs(e.asMap()));
            o->putSFSArray(kv.first, a);
            break;
        }
        default: o->putUtfString(kv.first, v.asString()); break;
        }
    }
    return o;
}

inline Variant rowsOf(const std::vector<VariantMap>& rows) {
    VariantList list;
    for (const auto& r : rows) list.emplace_back(r);
    return Variant(list);
}

class CountryTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_fillCodeMaps();
        for (const char* p : {"new/public/herobg.png", "new/public/flag_big5.png"}) picture(p, 80, 80);
        picture("new/public/lvl.png", 60, 40);
        menu = runMainScene();
        connect();
        eng::UserDefault::getInstance()->deleteValueForKey(CountryTab::kTabSettingsKey);
        UserInfo::getInstance()->rank = 65;
        UserInfo::getInstance()->country_id = 5;
    }

    // Answers cmd with reply(request params) for every request.
    void answerBy(const std::string& cmd, std::function<VariantMap(const sfs::SFSObjectPtr&)> reply) {
        server->onExtension(cmd, [reply](const ts::ExtensionCall& call) { return toSfs(reply(call.params)); });
    }
    void answerWith(const std::string& cmd, const VariantMap& reply) {
        answerBy(cmd, [reply](const sfs::SFSObjectPtr&) { return reply; });
    }
    // Waits until the handling of the n-th request of cmd has ended.
    void settle(const std::string& cmd, size_t n) { ASSERT_TRUE(roundTrip(cmd, n)) << cmd << " #" << n; }
    // Waits a short while for a request that must not come, then tells how many came.
    size_t countAfterPause(const std::string& cmd) {
        pumpUntil([] { return false; }, 0.15);
        return requests(cmd).size();
    }

    CountryTab* openWindow() {
        CountryTab* window = CountryTab::create();
        menu->addChild(window, 20);
        driver.frame();
        return window;
    }
    template <class T>
    T* shownPage(CountryTab* window) const {
        return window->contentLayer->getChildren().empty()
                   ? nullptr
                   : dynamic_cast<T*>(window->contentLayer->getChildren().front());
    }

    // Texts of that widget in every visible row.
    static std::vector<std::string> column(eng::ui::ListView* list, const std::string& widget) {
        std::vector<std::string> out;
        for (eng::ui::Widget* row : list->getItems()) {
            if (!row->isVisible()) continue;
            auto* t = eng::ui::seekWidgetByName<eng::ui::Text>(row, widget);
            out.push_back(t ? t->getString() : "?");
        }
        return out;
    }
    static int visibleRows(eng::ui::ListView* list) {
        int n = 0;
        for (eng::ui::Widget* row : list->getItems()) n += row->isVisible() ? 1 : 0;
        return n;
    }

    // The last child of that type on parent.
    template <class T>
    static T* childOfTypeOn(eng::Node* parent) {
        T* found = nullptr;
        for (eng::Node* n : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) found = t;
        return found;
    }

    // A pop-up's close button over none of the buttons a player sees on the window behind, and the
    // pop-up's own widgets inside its frame and clear of that close button.
    static void expectCloseClearOf(BaseLayer* popUp, eng::Node* frame, eng::Node* behind) {
        ASSERT_NE(popUp->closeButton, nullptr);
        const eng::Rect close = g_worldBox(popUp->closeButton);
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (!n->isVisible()) return;
            if (auto* b = dynamic_cast<eng::ui::Button*>(n))
                EXPECT_FALSE(close.intersectsRect(g_worldBox(b))) << "over " << b->getName();
            for (eng::Node* c : n->getChildren()) walk(c);
        };
        walk(behind);
        const eng::Rect box = g_worldBox(frame);
        for (eng::Node* c : frame->getChildren()) {
            if (!c->isVisible()) continue;
            const eng::Rect r = g_worldBox(c);
            EXPECT_TRUE(box.containsPoint(r.origin) && box.containsPoint(eng::Vec2(r.getMaxX(), r.getMaxY())))
                << c->getName() << " outside the frame";
            EXPECT_FALSE(close.intersectsRect(r)) << c->getName() << " under the close button";
        }
    }

    TopMenu* menu = nullptr;
};

} // namespace country_test
