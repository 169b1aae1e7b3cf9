#pragma once
// The button standing for one owned equipment piece: its picture in a frame of its quality, its
// strengthen level and its bind mark. Its tag is the piece's id.
#include <string>

#include "core/PlayerRecords.h"
#include "platform/ui/Button.h"

class EquipmentProductButton : public eng::ui::Button {
public:
    // nullptr for a null piece.
    static EquipmentProductButton* create(const EquipmentProduct* piece);
    ~EquipmentProductButton() override;

    // "+1".."+9", "+A", "+B", "+C"; "" for 0 and above 12.
    static std::string strengthenText(int level);

    std::string getTypeName() const override { return "EquipmentProductButton"; }

protected:
    EquipmentProductButton() = default;
    bool initWithPiece(const EquipmentProduct& piece);
};
