#pragma once
// The minimap, opened from the world map's map icon (or the guide menu's mode 501): the whole map
// at one sixth of its size with a dot per city and a selector frame over the part the screen
// shows. Dragging the selector scrolls the world map behind it; a city's name in the search box
// centres the world map on that city and closes the minimap. It swallows every touch while open
// and sends nothing.
#include <string>

#include "core/PlayerRecords.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "ui/BaseLayer.h"

// The map's scale on the minimap: a map point p lies at p / 6 on the frame.
constexpr float kMiniMapScale = 6.f;

// The selector's centre on the frame for the world map's offset, kept to 53 ... 480 across and
// 94 ... 440 up, the range the frame and selector pictures allow.
eng::Vec2 g_miniMapSelectorPlace(const eng::Vec2& mapOffset, const eng::Size& selector);
// The selector's centre for a drag point on the frame, kept inside the frame.
eng::Vec2 g_miniMapDragPlace(const eng::Vec2& point, const eng::Size& selector, const eng::Size& frame);
// The world map's offset that a selector centred there shows.
eng::Vec2 g_miniMapOffsetFor(const eng::Vec2& selectorCentre, const eng::Size& selector);
// A city's dot: where it goes on the frame (integer arithmetic), its picture (war first, then the
// own manor, then the owner's colour) and its scale by city type.
eng::Vec2 g_miniMapDotPlace(const City& city);
std::string g_miniMapDotPicture(const City& city, bool ownManor);
float g_miniMapDotScale(int cityType);

class SmallMapLayer : public BaseLayer {
public:
    static constexpr int kFrameZ = 10;
    static constexpr int kOverlayZ = 11;
    static constexpr int kSelectorZ = 1000000;
    static constexpr int kSearchBoxZ = 10;
    static constexpr int kSearchMaxLength = 12;
    static constexpr float kCloseSeconds = 0.5f;

    ENG_CREATE_FUNC(SmallMapLayer)
    bool init() override;
    // The dimming stays off: the world map shows around the frame.
    void onEnter() override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Centres the world map on the city of the typed name and closes, or tells what is wrong.
    void btnSearchCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // Brings the main menu's bars back and shrinks away towards the map icon.
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    eng::Sprite* frame = nullptr;
    eng::Sprite* overlay = nullptr;
    eng::Sprite* selector = nullptr;
    eng::ui::EditBox* searchBox = nullptr;
    eng::ui::Button* searchButton = nullptr;
    bool isDragging = false;

    std::string getTypeName() const override { return "SmallMapLayer"; }

private:
    void addDots();
    bool closing_ = false;
};
