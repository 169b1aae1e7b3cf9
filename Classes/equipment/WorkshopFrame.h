#pragma once
// What the blacksmith's four workshop screens (identify, recast, compose, strengthen) share: the
// framed layout with its help and close buttons, the large icon of the chosen piece, the
// sixteen-value attribute panel, the candidate grid in pages of two rows of four, the probability
// button with its help pop-up, and the return to the remembered page after a rebuild.
//
// A screen owns one WorkshopFrame and, in its init after BaseLayer::init():
//     frame.load(this, "new/eq_identify.json", "txtEquipName", target, pagevieweventselector(...));
//     frame.fill(pieces, this, toucheventselector(MyScreen::btnEQSelectedEvent));
//     frame.addProbabilityButton(actionButton, kProbaTag, this, toucheventselector(...));
// The rule arithmetic (page counts, cell places, compose result and stones) is in free functions
// below, so that it can be tested by tables.
#include <array>
#include <string>
#include <vector>

#include "core/PlayerRecords.h"
#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageView.h"
#include "platform/ui/Text.h"

class BaseLayer;

namespace workshop {

constexpr int kPerPage = 8;
constexpr int kPageTagBase = 100;
constexpr int kLargeIconTag = 201;
constexpr int kLargeIconZ = 8;
constexpr int kCellZ = 20;
constexpr int kPageViewZ = 1000;
constexpr int kProbaButtonZ = 10;
constexpr int kHelpPopupZ = 150;
constexpr int kCopperRes = 940;
constexpr int kStoneProp = 410;

// "+%d" for a value other than 0, "" for 0.
std::string valueText(int value);
// Pages of a grid of n pieces: 0 for none, else (n - 1) / 8 + 1.
int pageCount(int n);
// Pieces on page `page` of a grid of n pieces.
int piecesOnPage(int n, int page);
// Bottom-left corner of piece j (0 to 7) on its page: two rows of four, the first row on top.
eng::Vec2 cellCorner(int j);
// The page a rebuilt grid turns to, or -1 to stay: the stored page when it still exists, else the
// one before it; nothing for an empty grid or a stored page 0.
int returnPage(int stored, int pages);

// The compose slot's result quality after a piece of that quality went in as the slot's count-th
// piece: one step (10) above the lowest piece, never above 40.
int composeResultQuality(int current, int count, int pieceQuality);
// Stones (prop 410) a composition needs.
int composeStonesNeeded(int resultQuality, int levelDemand);
// The result label's colour by quality; false leaves the colour as it is.
bool composeResultColor(int quality, eng::Color3B* color);

// The values an identification or a composition reply gives a piece: quality, the four attributes,
// the trends ("it" before "infantry_trend", and so on) and the eight second values; a missing key
// reads as 0.
void readPieceValues(const eng::VariantMap& params, EquipmentProduct* piece);

// Puts a piece whose sorting fields changed at its ordered place in the cache's owned list again.
void resortPiece(const EquipmentProductPtr& piece);

// The shared build of one workshop screen.
struct WorkshopFrame {
    // Steps of the shared build: loads the layout sized to the window into screen, centres
    // "imageBg", adds the help button ("help_package_tab") and the close button, finds the panel
    // and the name label, and puts a page view over "pagetView1".
    void load(BaseLayer* screen, const std::string& file, const std::string& nameLabelName, eng::Ref* target,
              eng::ui::SEL_PageViewEvent turnHandler);
    // A widget of the frame by name (an empty stand-in with a log line when the layout lacks it).
    template <class T>
    T* find(const std::string& name) const;

    // Empties the page view and fills it with the pieces' buttons, tagged with their ids.
    void fill(const std::vector<EquipmentProductPtr>& pieces, eng::Ref* target, eng::ui::SEL_TouchEvent handler);
    // After a rebuild: back to the remembered page (see returnPage).
    void returnTo(int storedPage);
    // The button of a piece in the grid, nullptr when it is not there.
    eng::ui::Button* cellOf(int pieceId) const;

    // The name label and the sixteen values, "txtGrade", "txtType" and "txtType1".
    void showPiece(const EquipmentProduct& piece);
    // The eight base values only.
    void showBaseValues(const EquipmentProduct& piece);
    // The eight second values only (empty labels for zero values).
    void showSecondValues(const EquipmentProduct& piece);
    // The second values above 0 only; a label whose value is 0 keeps its text.
    void showRaisedSecondValues(const EquipmentProduct& piece);
    // The name, "txtGrade", "txtType", "txtType1" and the sixteen values made empty.
    void clearPanel();
    // Replaces the frame's large icon (tag 201 unless told) with a new button of the piece placed
    // at "imgEquip".
    void replaceLargeIcon(const EquipmentProduct& piece, int tag = kLargeIconTag);

    // The probability button 110 to the right of `beside`, on imageBg under tag.
    eng::ui::Button* addProbabilityButton(eng::ui::Widget* beside, int tag, eng::Ref* target,
                                          eng::ui::SEL_TouchEvent handler);

    eng::ui::Widget* root = nullptr;
    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Widget* imgEquip = nullptr;
    eng::ui::Text* nameLabel = nullptr;
    eng::ui::Text* gradeLabel = nullptr;
    eng::ui::Text* typeLabel = nullptr;
    eng::ui::Text* bindLabel = nullptr;
    // Base value labels then second value labels, in the panel's order (kungfu, intell, leadership,
    // tough, infantry, horse, engineer, politic).
    std::array<eng::ui::Text*, 8> baseLabels{};
    std::array<eng::ui::Text*, 8> secondLabels{};
    eng::ui::PageView* pageView = nullptr;
};

// The checks of a priced action, in their order: a piece chosen ("public_pls_select_eq"), then
// enough copper ("copper_need_tip"). False after showing the pop-up.
bool canPay(bool chosen, int price);

// The probability help of identify, compose and strengthen: asks "help.help_detail" for the help id.
void askProbability(BaseLayer* screen, int helpId, SEL_ReplyHandler handler);
// Its reply: false for another command; a refusal's text in a pop-up, else the help text in a
// ViewInfo added to the screen's parent.
bool showProbability(BaseLayer* screen, eng::VariantMap* reply);

// The panel's label names, base then second, in the panel's order.
extern const char* const kBaseValueNames[8];
extern const char* const kSecondValueNames[8];

}  // namespace workshop

#include "ui/ScreenLayout.h"

template <class T>
T* workshop::WorkshopFrame::find(const std::string& name) const {
    return g_layoutChild<T>(imageBg, name);
}
