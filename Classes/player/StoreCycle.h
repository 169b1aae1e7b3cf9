#pragma once
// The equipment storage, tab 4 of the settings window: the pieces the server keeps for the player
// as a paged grid of cells with a lock cell after the last one, taking a piece back into the bag,
// cancelling its binding and buying one more cell. In rent mode (a server switch) the lock cell
// opens the rent panel instead, where more cells are rented for a term.
#include <optional>
#include <string>
#include <string_view>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PageView.h"
#include "platform/ui/Text.h"

namespace storecycle {

constexpr int kCellsPerPage = 12;
constexpr int kMaxCells = 36;
constexpr int kMaxCellsRenting = 37;

// The counts the rental expiry works on.
struct Cells {
    int cellCount = 0;
    int initialCellCount = 4;
    int timeLimit = 0;
};
// The rental ended at or before the server clock: only the initial cells count.
int countedCells(const Cells& c, int serverNow);
// Places shown: the cells plus the lock cell while below the maximum.
int placesShown(int cellCount, bool rentMode);
int pageCount(int places);
int placesOnPage(int places, int page);
// Whether the place k is the lock cell.
bool isLockPlace(int k, int places, int cellCount, bool rentMode);
// Gold for the next single cell: it rises up to 29 cells and falls after, never below 0.
int cellPrice(int baseCellPrice, int cellCount);
// "lbnNowTip1" without rental, "lbnNowTip2" when it ended before the clock, "lbnNowTip3" otherwise.
const char* rentStateKey(int timeLimit, int serverNow);
// Counts the cell chooser offers.
std::vector<int> offeredCounts(int cellCount);

// One stored piece: fields 0 to 12 of the owned piece and field 13 the piece it was made from.
struct StoredPiece {
    int id = 0;
    int equipmentId = 0;
    int quality = 0;
    int leadership = 0, kungfu = 0, tough = 0, intell = 0;
    int infantryTrend = 0, horseTrend = 0, engineerTrend = 0, politicTrend = 0;
    int strengthenLevel = 0;
    int bindState = 0;
    int originalId = 0;
};
// A whole decimal integer, a minus sign allowed: the fields server records must hold.
bool isIntegerField(std::string_view v);
// nullopt, with a log line, for a record too short or with a field that is not a number.
std::optional<StoredPiece> readStoredPiece(std::string_view text);

}  // namespace storecycle

class StoreCycle : public eng::Layer {
public:
    enum Tag {
        kPageTagBase = 1001,
        kPageLabelTag = 1002,
        kTakeTag = 1003,
        kUnbindTag = 1004,
        kLockTag = 1005,
        kRentConfirmTag = 1006,
        kRentCancelTag = 1007,
        kCellCountTag = 1008,
    };
    static constexpr int kGoldResource = 960;

    static StoreCycle* create();
    ~StoreCycle() override;
    void onEnter() override;
    bool init() override;

    bool cycleEPallBack(eng::VariantMap* reply);
    void showEquip();
    void refreshPageView();
    static eng::ui::Widget* getPicWithTwoLine(int equipmentId, int quality, int level, bool bound, int x, int y);
    // The first stored piece with this id; nullopt when none (callers pass only a shown cell's id).
    std::optional<storecycle::StoredPiece> getEpVvById(int pieceId) const;
    void eraseEpVvById(int pieceId);

    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void cellCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void callBackByPopWin(eng::Node* confirm);
    bool getEpCallBack(eng::VariantMap* reply);
    bool unBindCallBack(eng::VariantMap* reply);
    bool openboxCallBack(eng::VariantMap* reply);

    // The rent panel.
    void showImgLayer(bool show);
    void rentTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void chooseCellCallBack(eng::Node* item);
    void buyCellQuery();
    bool buyCellQueryCallBack(eng::VariantMap* reply);
    bool lent_boxCallBack(eng::VariantMap* reply);

    std::string getTypeName() const override { return "StoreCycle"; }

    // Page state.
    eng::WeakRef<eng::ui::Button> selectedCell;
    int pageIndex = -1;
    int cellCount = 0;
    eng::VariantList records;
    int openCellPrice = 0;
    int baseCellPrice = 188;
    bool rentMode = false;
    int rentType = 0;
    int rentedCellCount = 4;
    int timeLimit = 0;
    int discount = 100;
    int termChoice = 1;
    int initialCellCount = 4;

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::PageView* pageView = nullptr;
    eng::ui::Button* unbindButton = nullptr;
    eng::ui::Button* takeButton = nullptr;
    eng::ui::Widget* detailPanel = nullptr;
    eng::ui::Widget* rentPanel = nullptr;
    eng::ui::Text* stateText = nullptr;
    eng::ui::Text* discountText = nullptr;
    eng::ui::Text* priceText = nullptr;
    eng::ui::Text* limitText = nullptr;
    eng::ui::Button* cellButton = nullptr;

private:
    void applyRentalExpiry();
    void writePageLabel();
    void wireRentPanel();
    eng::ui::Button* termButton(int term) const;
    int chosenCellCount() const;
    // The record of the selected cell, nullopt without a selection.
    std::optional<storecycle::StoredPiece> selectedPiece() const;
};
