#pragma once
// The post list of one forum board, opened by the main menu's forum button for the player's own
// server's board and by the board chooser for any board. It asks the web service for the board's
// posts ten at a time, pages on at the list's bottom and back when pulled past its top (at most 49
// rows), opens a touched post, and on the own server's board offers the new-post window. Its board
// button swaps it for the board chooser. It carries tag 6543 on the main menu layer.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ForumLayer : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kNewPostButtonTag = 0;
    static constexpr int kBoardButtonTag = 1;
    static constexpr int kRowTagBase = 100;
    static constexpr int kFlagTag = 7;

    static ForumLayer* create(int boardId);
    ~ForumLayer() override;
    using BaseLayer::init;
    virtual bool init(int boardId);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Asks for the current page on the next frame.
    void showForumList();
    bool forumListHttpCallBack(eng::VariantMap* reply);
    void httpConnect(eng::Node* unused);
    void scrollEvent(eng::Ref* sender, eng::ui::ScrollviewEventType type);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    std::string getTypeName() const override { return "ForumLayer"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* pageLabel = nullptr;
    eng::ui::Button* btnFatx = nullptr;
    eng::ui::Button* btnAdd = nullptr;

    int boardId = 0;
    int page = 1;
    int pageCount = 0;
    bool directionNext = true;
    int first = 0;
    int end = 0;
    bool firstLoad = true;
    bool reload = false;
    int jumpRow = -1;

private:
    ForumLayer() = default;
    void fetchTimer(float dt);
    void fillRow(eng::ui::Widget* row, const eng::VariantMap& post);
    void showPageLabel();
};
