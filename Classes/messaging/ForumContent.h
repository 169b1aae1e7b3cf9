#pragma once
// The post-reading window: a post's title, then its entries ten to a page (the post itself first,
// then the replies), paging on at the bottom and back when pulled past the top, oldest or newest
// first by the order box. Entries with a picture fetch a small picture; touching it fetches the full
// size and opens the picture viewer. On the own server's board the reply button opens the reply
// window, which refreshes this window after a reply. Opened by the post list, tag 6542.
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ForumContent : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kReplyButtonTag = 0;
    static constexpr int kPlusButtonTag = 100000;
    static constexpr int kPictureButtonBase = 100;
    static constexpr int kContentTextTag = 1;
    static constexpr int kImageNameTag = 2;
    static constexpr int kHeaderTag = 3;
    static constexpr int kBodyTag = 4;
    static constexpr int kViewerZOrder = 100;

    static ForumContent* create(int postId, int page, const std::string& title, int postType, int boardId,
                                int postBoard);
    ~ForumContent() override;
    using BaseLayer::init;
    virtual bool init(int postId, int page, const std::string& title, int postType, int boardId, int postBoard);
    void onEnter() override { BaseLayer::onEnter(); }

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Asks for the current page on the next frame.
    void showContent();
    bool forumContentHttpCallBack(eng::VariantMap* reply);
    void picGetCallBack(eng::HttpClient* client, eng::HttpResponse* response);
    void httpConnect(eng::Node* unused);
    void scrollEvent(eng::Ref* sender, eng::ui::ScrollviewEventType type);
    void orderEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // 0 newest first (box on), 1 oldest first.
    int order() const { return checkBox1->isSelected() ? 0 : 1; }

    std::string getTypeName() const override { return "ForumContent"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtTheme = nullptr;
    eng::ui::Text* pageLabel = nullptr;
    eng::ui::Button* btnReply = nullptr;
    eng::ui::CheckBox* checkBox1 = nullptr;

    int postId = 0;
    int page = 1;
    int pageCount = 0;
    int postType = 0;
    bool directionNext = true;
    int jumpRow = -1;
    std::string authorName;
    int authorCountry = 0;
    std::string authorTime;

private:
    ForumContent() = default;
    void fetchTimer(float dt);
    void showPageLabel();
    eng::ui::Widget* makeRow(const eng::VariantMap& entry, int k, int total);
    void addBodyText(eng::ui::Widget* row, const std::string& content, float y);
    void requestPicture(const std::string& name, const std::string& tag, bool fullSize);
};
