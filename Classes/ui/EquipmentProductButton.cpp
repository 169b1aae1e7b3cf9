/*
 * Turns an equipment record into a button: create checks the pointer and allocates, then
 * initWithPiece chooses the pictures and adds the level and bind mark as children. An identified
 * piece gets a frame with its picture laid on top, while an unidentified one has the picture
 * itself as button face and shows no level.
 */
#include "ui/EquipmentProductButton.h"

#include <new>

#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"

EquipmentProductButton::~EquipmentProductButton() = default;

EquipmentProductButton* EquipmentProductButton::create(const EquipmentProduct* piece) {
    if (!piece) return nullptr;
    auto* button = new (std::nothrow) EquipmentProductButton();
    if (button && button->initWithPiece(*piece)) {
        // The button now belongs to the autorelease pool, so the caller has to add it to a parent
        // or retain it to keep it.
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

std::string EquipmentProductButton::strengthenText(int level) {
    if (level >= 1 && level <= 9) return "+" + std::to_string(level);
    switch (level) {
    case 10: return "+A";
    case 11: return "+B";
    case 12: return "+C";
    default: return "";
    }
}

bool EquipmentProductButton::initWithPiece(const EquipmentProduct& piece) {
    if (!eng::ui::Button::init()) return false;
    const std::string picture = "new/pic/equipment/" + std::to_string(piece.equipment_id) + ".png";
    if (piece.identified) {
        loadTextures("new/public/smallFrame" + std::to_string(piece.quality) + ".png", "", "");
        eng::Sprite* image = eng::Sprite::create(picture);
        image->setName("equipmentPicture");
        const eng::Size& own = getContentSize();
        image->setPosition(own.width / 2, own.height / 2);
        const float width = image->getContentSize().width;
        // Fits the picture to a width of 90: one 120 wide gets scale 0.75. A width of 0 is skipped
        // because it would divide by zero.
        if (width > 0) image->setScale(90.0f / width);
        addChild(image);
        if (piece.strengthen_level != 0) {
            auto* level = eng::ui::Text::create(strengthenText(piece.strengthen_level), "", 22);
            level->setName("levelText");
            level->setAnchorPoint(eng::Vec2(1, 1));
            // As a child of the picture, the text takes its place in the picture's own unscaled
            // size.
            level->setPosition(image->getContentSize().width, image->getContentSize().height);
            image->addChild(level);
        }
    } else {
        loadTextures(picture, "", "");
    }

    // A bind_state other than 1 or -1 gets no mark.
    const char* mark = piece.bind_state == 1 ? "new/public/ep_bind.png"
                       : piece.bind_state == -1 ? "new/public/send_word.png"
                                                : nullptr;
    if (mark) {
        eng::Sprite* bind = eng::Sprite::create(mark);
        bind->setName("bindMark");
        bind->setPosition(20, 82);
        addChild(bind);
    }
    setTag(piece.id);
    setPressedActionEnabled(true);
    return true;
}
