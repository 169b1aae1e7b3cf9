#pragma once
// The broadcast dialog of prop 510, opened by the prop page on the bag window (z-order 5000) for a
// prop of catalogue type 80. The player picks the kind (20 common, 80 wish, 90 confession), types
// up to 20 characters and confirms: "user_pro.use_broad" goes out; on success one prop 510 leaves
// the bag, the prop page is rebuilt and the dialog closes. A refusal leaves it open with the words.
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class PackageProp;

class RadioProp : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kTypeTag = 0;
    static constexpr int kConfirmTag = 1;
    static constexpr int kCancelTag = 2;
    static constexpr int kPropId = 510;
    static constexpr int kMaxWords = 20;

    ENG_CREATE_FUNC(RadioProp)
    ~RadioProp() override;
    void onEnter() override;
    bool init() override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void selectRadioTypeCallBack(eng::Node* sender);
    bool useBroadCallBack(eng::VariantMap* reply);

    // The bag's prop page through the window's tags 2442 and 2488; nullptr with a log line.
    PackageProp* propPage() const;
    // The string-table key of a kind's name.
    static const char* kindKey(int kind);

    eng::ui::ImageView* frame = nullptr;
    eng::ui::Button* confirmButton = nullptr;
    eng::ui::Button* cancelButton = nullptr;
    eng::ui::Button* typeButton = nullptr;
    eng::ui::EditBox* wordsBox = nullptr;
    int radioType = 20;

    std::string getTypeName() const override { return "RadioProp"; }

protected:
    RadioProp();
};
