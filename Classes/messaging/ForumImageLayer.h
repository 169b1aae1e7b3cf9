#pragma once
// The picture viewer: one picture file over the whole window, fitted at first, dragged with one
// finger, zoomed with two between 0.2 and 5 times, closed by a tap. The post-reading window opens
// it over itself for a full-size forum picture and hides its entry list and close button meanwhile.
// Its touches reach nothing below it.
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ExtScrollView.h"

class ForumImageLayer : public eng::Layer, public eng::ext::ScrollViewDelegate {
public:
    static constexpr float kMinScale = 0.2f;
    static constexpr float kMaxScale = 5.f;
    static constexpr float kTapSlop = 5.f;

    static ForumImageLayer* create(const std::string& path);
    ~ForumImageLayer() override;
    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    using eng::Layer::init;
    virtual bool init(const std::string& path);
    void scrollViewDidScroll(eng::ext::ScrollView*) override {}
    void scrollViewDidZoom(eng::ext::ScrollView*) override {}

    // Sizes the viewport to the scaled picture, at most the window, and centres it.
    void updateScrollView();

    std::string getTypeName() const override { return "ForumImageLayer"; }

    eng::ext::ScrollView* scrollView = nullptr;
    eng::Layer* container = nullptr;
    bool moved = false;
    float scale = 1.f;

private:
    ForumImageLayer() = default;
    // The touches on the viewer now, in the order they began.
    std::vector<eng::RefPtr<eng::Touch>> held_;
    // Shows or hides the opening window's entry list and close button.
    void showParentControls(bool visible);
};
