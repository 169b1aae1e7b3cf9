#pragma once
// The reply window: the post's title and a header with its type, writer, the writer's flag and the
// time, above a reply box whose text goes to the web service as a reply to the post. Accepted, it
// closes and has the post-reading window fetch its entries again. Opened by the post-reading
// window, tag 7653; the photo picker shows its thumbnail here when no new-post window is open.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ForumReply : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kReplyButtonTag = 0;
    static constexpr int kReplyMaxLength = 1500;

    static ForumReply* create(int postId, const std::string& title, int postType, const std::string& writer,
                              int writerCountry, const std::string& time);
    ~ForumReply() override;
    void onEnter() override { BaseLayer::onEnter(); }
    using BaseLayer::init;
    virtual bool init(int postId, const std::string& title, int postType, const std::string& writer,
                      int writerCountry, const std::string& time);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool replyHttpCallBack(eng::VariantMap* reply);
    // Sends again after the same checks, as the new-post window does.
    void httpConnect(eng::Node* unused);
    void initTimerOnce(float dt);

    std::string getTypeName() const override { return "ForumReply"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Button* btnReply = nullptr;
    eng::ui::ImageView* postHeader = nullptr;
    eng::ui::EditBox* replyBox = nullptr;
    int postId = 0;

private:
    ForumReply() = default;
    void send();
};
