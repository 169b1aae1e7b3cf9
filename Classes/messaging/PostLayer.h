#pragma once
// The new-post window: a post type from a chooser, a title and a text, and a publish button that
// sends the post to the web service for the player's own server's board. Accepted, it closes and
// has the post list start afresh. Opened by the post list, tag 7654; the photo picker shows its
// thumbnail here.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class PostLayer : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kTypeButtonTag = 0;
    static constexpr int kPublishButtonTag = 1;
    static constexpr int kTitleMaxLength = 16;
    static constexpr int kContentMaxLength = 1500;

    static PostLayer* create();
    ~PostLayer() override;
    void onEnter() override { BaseLayer::onEnter(); }
    bool init() override;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void chooseBoxCallBack(eng::Node* chosen);
    bool postHttpCallBack(eng::VariantMap* reply);
    void httpConnect(eng::Node* unused);
    void initTimerOnce(float dt);

    std::string getTypeName() const override { return "PostLayer"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtSort = nullptr;
    eng::ui::Button* btnSort = nullptr;
    eng::ui::Button* btnPublish = nullptr;
    eng::ui::EditBox* titleBox = nullptr;
    eng::ui::EditBox* contentBox = nullptr;
    int chosenType = 10;

private:
    PostLayer() = default;
    void publish();
};
