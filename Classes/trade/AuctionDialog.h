#pragma once
// What the auction window's item dialogs share (bid, purchase and selling): the dialog frame with its
// title picture and close button, the item on show (a prop by its catalogue entry, an equipment piece
// in the detail panel, from the cache or from a "user_swordman.ep_info" reply), the auction window
// they lie on, and the way an accepted request ends: the fee off gold or silver, a pop-up, the
// window's first tab built anew and the dialog gone.
#include <string>
#include <vector>

#include "core/CatalogueRecords.h"
#include "core/PlayerRecords.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class AuctionTab;

namespace auction {

// The four detail lines of a piece (empty lines included) and the height of line 4: 30 when line 3
// is empty, so it moves up into its place, else 5.
struct DetailLines {
    std::vector<std::string> text;
    float line4Y = 5;
};
DetailLines equipmentDetailLines(const EquipmentProduct& piece);
// Adds the four lines to holder at (10, 80), (10, 55), (10, 30) and (10, line4Y): font size 20,
// anchor (0, 0), z-order 1000, named "detailLine1" to "detailLine4".
void addEquipmentDetailLines(eng::Node* holder, const EquipmentProduct& piece, bool firstLineTopAligned);
// A prop's picture, named by its id: under "new/pic/skill/" for catalogue type 25, else "new/pic/prop/".
std::string propPicture(int propId, const Property& entry);

} // namespace auction

class AuctionDialog : public BaseLayer {
public:
    // The detail panel: the piece's button at the centre of imgProp, its name, the four lines.
    void showEquipInfo(const EquipmentProduct* piece);
    // Reply of "user_swordman.ep_info": the piece of "ep_str" fills the panel and is let go.
    virtual bool getEpInfoCallback(eng::VariantMap* reply);
    // The auction window the dialog lies on; nullptr (with a log line) when it lies elsewhere.
    AuctionTab* auctionWindow() const;

    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Widget* imgProp = nullptr;
    eng::ui::Text* txtInput = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Button* btnSale = nullptr;

protected:
    // Loads the layout framed, with the title picture at the top of the frame, and finds the
    // item's widgets and the confirm button.
    bool initDialog(const std::string& layoutFile, const std::string& titlePicture);
    // A prop of the catalogue: its picture 100 wide at the centre of imgProp, its name and its info.
    // A prop the catalogue lacks shows nothing.
    void showProp(int propId);
    // Asks for the piece's record; the reply fills the panel.
    void askForPiece(int pieceId);
    // The currency pictures beside the price lines, at (350, 220) and (350, 170) on the frame.
    void addCurrencyPictures(const char* upper, const char* lower);
    // The end of an accepted request.
    void endAccepted(int resource, int fee, const std::string& popText, bool popClosesItself);
    // The integer a text reads as (0 for none).
    static int numberIn(const std::string& text);
};
