#pragma once
// The text pop-up: a header picture, a title and a long scrolling text (probability tables, fight
// records). The caller adds it to its own parent; it closes with the base screen's close button.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ViewInfo : public BaseLayer {
public:
    static constexpr float kBodyHeight = 3000;

    static ViewInfo* create(const std::string& picture, const std::string& title, const std::string& text);
    ~ViewInfo() override;
    void onEnter() override;
    bool initWithInfo(const std::string& picture, const std::string& title, const std::string& text);

    eng::ui::Text* titleText = nullptr;
    eng::ui::Text* bodyText = nullptr;
    eng::ui::ListView* bodyList = nullptr;
    eng::ui::ImageView* frameImage = nullptr;

    std::string getTypeName() const override { return "ViewInfo"; }
};
