#pragma once
// One auction listing as the rows keep it, and what a row shows of it. The listing is read from
// the server's list once, with defaults and a log line for anything missing, and rides on its row
// (as the row's user object) so the countdown and the dialogs read typed fields, not widget texts.
#include <optional>
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

namespace auction {

constexpr int kPropListing = 10;
constexpr int kEquipmentListing = 30;
// The pictures a row gets in code, so a refill replaces them instead of adding more.
constexpr int kPictureTag = 77;
constexpr int kFrameTag = 78;

struct Listing {
    int id = 0;
    int goodId = 0;
    int type = 0;
    int quantity = 0;
    int price = 0;
    int highest = 0;
    // End of bidding ("price_time") on the bidding page, end of sale ("end_time") on the other.
    int deadline = 0;
    std::string name;
    std::string nickname;
    std::string progress;
    // Equipment pieces only: picture number and strengthen level from "pro3", frame "pro2", "pro1".
    int picture = 0;
    int level = 0;
    bool hasPieces = false;
    int frame = 0;
    std::string levelText;
};

// Reads one entry of "tarde_array"; keys the list uses but the entry lacks give 0 or empty text
// and one log line naming them.
Listing readListing(const eng::VariantMap& entry, bool bidding);

// The item kind the dialogs take: 20 for an equipment listing, 10 for anything else.
int dialogKind(int listingType);

// The strengthen mark over an equipment picture: "+1".."+9", "+A" "+B" "+C" for 10 to 12, empty
// above; nullopt for level 0 or less (no mark at all).
std::optional<std::string> levelMark(int level);

// The picture of a listing: props by their catalogue type (25 skills), pieces by their picture
// number. Empty when there is none to show (an unknown prop, a piece without "pro3", another type).
std::string listingPicture(const Listing& listing);

// The countdown's colour for that many seconds left: yellow up to 30 minutes, green up to an hour,
// nullopt (the row keeps its colour) above.
std::optional<eng::Color3B> countdownColour(int secondsLeft);

// The item part of a listing row: "txtHide" and "txtLevel" shown for a piece (with "pro1"), hidden
// for anything else, and the picture 80 wide at `at` (replacing one a refill left), a piece's with
// its strengthen mark (font size markFontSize) and its quality frame over it, the frame scaled like
// the picture or, with frameEightyWide, to 80 wide by its own width.
void showListingItem(eng::Node* row, const Listing& listing, const eng::Vec2& at, float markFontSize,
                     bool frameEightyWide);

// The row's user object.
class ListingHolder : public eng::Ref {
public:
    explicit ListingHolder(Listing l) : listing(std::move(l)) {}
    Listing listing;
};

} // namespace auction
