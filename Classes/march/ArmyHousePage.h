#pragma once
// What the three pages of the army camp window share: the page layout with its four totals, one
// server page of rows at a time ("page_no", "city_id"), the previous / next / go buttons and the
// page box. A page is a member of the family by its Kind: layout, command, list key and the
// widgets its rows fill. The current page moves only when a page has come, so a refused request
// leaves the paging where the rows are.
#include <string>
#include <vector>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"

class ArmyHousePage : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    struct Field {
        const char* widget;
        const char* key;
    };
    struct Kind {
        const char* layout;
        const char* command;
        const char* listKey;
        std::vector<Field> texts;
        const char* headKey;     // the record's picture name
        const char* colourKey;   // the hero template that colours the name, or nullptr
        const char* timeKey;     // seconds shown as "%02d:%02d:%02d", or nullptr
        const char* hiddenTick;  // a check box of the row to hide, or nullptr
    };

    ~ArmyHousePage() override;
    void onEnter() override;

    // Asks for page p; its rows show when it comes.
    void request(int page);
    // The reply of the page's command; false for another command.
    bool takeReply(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    void editBoxReturn(eng::ui::EditBox*) override {}

    const Kind& kind() const { return *kind_; }
    eng::ui::Widget* tempLayer = nullptr;
    eng::ui::ListView* list = nullptr;
    eng::ui::Text* totalLabels[4] = {};
    PagedList paging;
    int askedPage = 1;

protected:
    explicit ArmyHousePage(const Kind& kind) : kind_(&kind) {}
    // Set-up shared by the family; handler is the member's own reply handler.
    bool initPage(SEL_ReplyHandler handler);

private:
    void fillRow(eng::ui::Widget* row, const eng::VariantMap& entry);
    const Kind* kind_;
    TemplateRows rows_;
};
