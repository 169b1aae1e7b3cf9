#pragma once
// The mail window and its dialogs over the main scene against the loopback game server: the country
// fixture (engine, shipped layouts and string table, a logged-in connection, the main menu) with a
// server that answers "mail_list" under "mail_list<kind>" from pages set per kind, and the unread
// counts of "not_readed_mail".
#include "tests/country/CountryTestSupport.h"

#include <mutex>

#include "messaging/EmailSend.h"
#include "messaging/EmailTab.h"
#include "messaging/MailContent.h"
#include "messaging/MailsList.h"
#include "ui/ClippingGuide.h"

namespace mail_test {
using namespace country_test;

// A row of "mail_array"; gift: -1 none, 0 unclaimed, 1 claimed.
inline VariantMap mail(int id, int read = 0, int gift = -1, const std::string& time = "2026-12-24 11:30:00") {
    VariantMap m{{"id", Variant(id)},
                 {"sender_name", Variant("Lu" + std::to_string(id))},
                 {"title", Variant("title" + std::to_string(id))},
                 {"send_time", Variant(time)},
                 {"is_readed", Variant(read)}};
    if (gift >= 0) m["is_accepted"] = Variant(gift == 1);
    return m;
}
inline std::vector<VariantMap> mails(int firstId, int n, int read = 0) {
    std::vector<VariantMap> out;
    for (int i = 0; i < n; ++i) out.push_back(mail(firstId + i, read));
    return out;
}

class MailTest : public CountryTest {
protected:
    void SetUp() override {
        CountryTest::SetUp();
        picture("new/public/plus.png", 40, 40);
        eng::UserDefault::getInstance()->deleteValueForKey(EmailTab::kTabKey);
        UserInfo::getInstance()->fresh_code.clear();
        answerCounts({0, 0, 0, 0});
        server->onExtension("mail_list", [this](const ts::ExtensionCall& call) {
            const std::string kind = call.params->getUtfString("mail_type");
            const int page = call.params->getInt("page_no");
            VariantMap reply;
            {
                std::lock_guard<std::mutex> lock(mu_);
                auto it = replies_.find(kind);
                if (it != replies_.end()) reply = it->second(page);
            }
            server->push(call.userId, "mail_list" + kind, toSfs(reply));
            return sfs::SFSObjectPtr();
        });
    }

    // The four unread counts; a missing entry is left out of the reply.
    void answerCounts(const std::vector<int>& counts, const std::string& message = "") {
        static const char* const keys[] = {"privateMails", "armyGroupMails", "fightInfoMails", "systemInfoMails"};
        VariantMap reply;
        for (size_t i = 0; i < counts.size() && i < 4; ++i) reply[keys[i]] = Variant(counts[i]);
        if (!message.empty()) reply["message"] = Variant(message);
        answerWith("not_readed_mail", reply);
    }
    // The pages of a kind: page p (from 1) shows pages[p - 1], every page reports `total`.
    void servePages(int kind, int total, std::vector<std::vector<VariantMap>> pages) {
        serveReply(kind, [total, pages](int page) {
            VariantMap r{{"total_page", Variant(total)}};
            r["mail_array"] = rowsOf(page >= 1 && page <= static_cast<int>(pages.size()) ? pages[page - 1]
                                                                                        : std::vector<VariantMap>{});
            return r;
        });
    }
    void serveReply(int kind, std::function<VariantMap(int)> reply) {
        std::lock_guard<std::mutex> lock(mu_);
        replies_[std::to_string(kind)] = std::move(reply);
    }

    // Opens the window as the main menu does and waits for the counts and the first page.
    EmailTab* openWindow() {
        window = EmailTab::create();
        menu->addChild(window, 20, TopMenu::kMailButtonTag);
        driver.frame();
        settlePage();
        return window;
    }
    // After a tab switch: the counts, the page one frame later, and its list.
    void settlePage() {
        settle("not_readed_mail", ++counts);
        driver.frame();
        settle("mail_list", ++lists);
        driver.frame();
    }
    // After a reload from a timer: one frame, then the list.
    void settleReload() {
        driver.frame();
        settle("mail_list", ++lists);
        driver.frame();
    }
    MailsList* page() const { return window ? window->openPage() : nullptr; }
    eng::ui::Widget* row(size_t i) const {
        auto rows = page()->shownRows();
        return i < rows.size() ? rows[i] : nullptr;
    }
    static eng::ui::CheckBox* tick(eng::ui::Widget* row) {
        return eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1");
    }
    static eng::ui::Widget* rowWidget(eng::ui::Widget* row, const std::string& name) {
        return eng::ui::seekWidgetByName(row, name);
    }
    // The last request of cmd.
    sfs::SFSObjectPtr lastRequest(const std::string& cmd) const {
        auto all = requests(cmd);
        return all.empty() ? nullptr : all.back();
    }
    MailContent* dialog() const { return childOfTypeOn<MailContent>(menu); }
    void closePopups() {
        std::vector<eng::Node*> popups;
        for (eng::Node* n : scene()->getChildren())
            if (dynamic_cast<PopBox*>(n)) popups.push_back(n);
        for (eng::Node* n : popups) n->removeFromParent();
    }
    static ClippingGuide* overlay(eng::Node* on, int tag) { return dynamic_cast<ClippingGuide*>(on->getChildByTag(tag)); }

    EmailTab* window = nullptr;
    size_t counts = 0;
    size_t lists = 0;

private:
    std::mutex mu_;
    std::map<std::string, std::function<VariantMap(int)>> replies_;
};

} // namespace mail_test
