#pragma once
// The auction window's third tab, the player's own listings. For now only its factory: an empty page.
#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/EditBox.h"

class AuctionSell : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    ENG_CREATE_FUNC(AuctionSell)
    bool init() override { return eng::Layer::init(); }
    void onEnter() override { eng::Layer::onEnter(); }
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}
    std::string getTypeName() const override { return "AuctionSell"; }
};
