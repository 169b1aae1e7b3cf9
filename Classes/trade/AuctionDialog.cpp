/*
 * Gives the item dialogs their common parts. initDialog loads the frame and finds the widgets that
 * the other methods fill, so it has to succeed first. A prop is then shown straight from the
 * catalogue, while an equipment piece is requested, rebuilt from the reply's string and laid out
 * in the same widgets. endAccepted closes a successful request by way of the auction window, which
 * is taken to be the dialog's direct parent.
 */
#include "trade/AuctionDialog.h"

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "equipment/PackageEquip.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "trade/AuctionTab.h"
#include "ui/EquipmentProductButton.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace auction {

DetailLines equipmentDetailLines(const EquipmentProduct& piece) {
    DetailLines lines;
    lines.text = PackageEquip::detailLines(piece);
    // Reads the third entry without a size check, so detailLines must give at least three lines.
    lines.line4Y = lines.text[2].empty() ? 30.f : 5.f;
    return lines;
}

void addEquipmentDetailLines(eng::Node* holder, const EquipmentProduct& piece, bool firstLineTopAligned) {
    const DetailLines lines = equipmentDetailLines(piece);
    const float y[4] = {80, 55, 30, lines.line4Y};
    // The bound of 4 keeps i inside y should there be more lines. An empty line still gets its
    // label, which keeps the names in step with the line numbers.
    for (size_t i = 0; i < lines.text.size() && i < 4; ++i) {
        auto* label = eng::ui::Text::create(lines.text[i], "", 20);
        label->setName("detailLine" + std::to_string(i + 1));
        label->setAnchorPoint(eng::Vec2(0, 0));
        label->setPosition(eng::Vec2(10, y[i]));
        if (i == 0 && firstLineTopAligned) label->setTextVerticalAlignment(eng::ui::TextVAlignment::TOP);
        holder->addChild(label, 1000);
    }
}

std::string propPicture(int propId, const Property& entry) {
    // Prop 7 gives "new/pic/skill/7.png" when its type is 25 and "new/pic/prop/7.png" otherwise.
    return g_formatString(entry.type == 25 ? "new/pic/skill/%d.png" : "new/pic/prop/%d.png", {propId});
}

} // namespace auction

bool AuctionDialog::initDialog(const std::string& layoutFile, const std::string& titlePicture) {
    eng::ui::Widget* frame = loadFramedLayout(layoutFile);
    // On failure none of the widget pointers has been set, so a caller must stop when this returns
    // false.
    if (!frame) return false;
    imageBg = frame;
    // A title picture that cannot be made leaves the frame untitled but does not fail the dialog.
    if (eng::Sprite* title = eng::Sprite::create(titlePicture)) {
        title->setName("titlePicture");
        title->setPosition(eng::Vec2(imageBg->getContentSize().width / 2, imageBg->getContentSize().height - 45));
        imageBg->addChild(title);
    }
    txtInput = g_layoutChild<eng::ui::Text>(imageBg, "txtInput");
    txtName = g_layoutChild<eng::ui::Text>(imageBg, "txtName");
    imgProp = g_layoutChild<eng::ui::Widget>(imageBg, "imgProp");
    btnSale = g_layoutChild<eng::ui::Button>(imageBg, "btnSale");
    return true;
}

void AuctionDialog::showProp(int propId) {
    PropertyPtr entry = DataCacheManager::getInstance()->getProperty(propId);
    if (!entry) {
        eng::log("auction: prop %d is not in the catalogue; nothing to show", propId);
        return;
    }
    if (eng::Sprite* picture = eng::Sprite::create(auction::propPicture(propId, *entry))) {
        picture->setName("itemPicture");
        const eng::Size& own = imgProp->getContentSize();
        picture->setPosition(eng::Vec2(own.width / 2, own.height / 2));
        const float width = picture->getContentSize().width;
        // Width alone sets the scale, and the height follows: a picture 80 wide is scaled by 1.25,
        // one 200 wide by 0.5. The test keeps a zero width from being divided by.
        if (width > 0) picture->setScale(100.f / width);
        imgProp->addChild(picture);
    }
    txtName->setString(entry->name);
    txtName->setFontSize(20);
    txtInput->setString(entry->info);
}

void AuctionDialog::askForPiece(int pieceId) {
    sendRequest("user_swordman.ep_info", {{"ep_id", eng::Variant(pieceId)}},
                reply_selector(AuctionDialog::getEpInfoCallback));
}

bool AuctionDialog::getEpInfoCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.ep_info");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Shown once, then let go: the piece is not the player's and never enters the cache.
    EquipmentProductPtr piece = DataCacheManager::getInstance()->createNewEquipmentProductByStr(
        eng::vString(*params, "ep_str"));
    // A string that gives no piece is logged and the reply still counts as handled; showEquipInfo
    // then does nothing with the null pointer.
    if (!piece) eng::log("auction: \"ep_str\" of the piece's reply gives no piece");
    showEquipInfo(piece.get());
    return true;
}

// Adds a button and labels without removing earlier ones, so a second call on the same dialog
// would lay the new piece over the old.
void AuctionDialog::showEquipInfo(const EquipmentProduct* piece) {
    if (!piece) return;
    if (EquipmentProductButton* button = EquipmentProductButton::create(piece)) {
        button->setName("pieceButton");
        const eng::Size& own = imgProp->getContentSize();
        button->setPosition(eng::Vec2(own.width / 2, own.height / 2));
        imgProp->addChild(button);
    }
    if (!piece->getEquipment()) eng::log("auction: equipment %d is not in the catalogue", piece->equipment_id);
    txtName->setString(piece->getName());
    txtName->setFontSize(20);
    // txtInput, which holds a prop's description in showProp, serves here as the parent of the
    // detail lines.
    auction::addEquipmentDetailLines(txtInput, *piece, true);
}

AuctionTab* AuctionDialog::auctionWindow() const {
    // Looks at the direct parent alone; a dialog wrapped in another node would not find its
    // window.
    auto* window = dynamic_cast<AuctionTab*>(getParent());
    if (!window) eng::log("auction: %s does not lie on the auction window", getTypeName().c_str());
    return window;
}

// Removal comes last because auctionWindow() needs the parent, and the dialog may be destroyed
// once the parent lets go of it.
void AuctionDialog::endAccepted(int resource, int fee, const std::string& popText, bool popClosesItself) {
    UserInfo::getInstance()->pay(resource, fee);
    g_addPopBox(popText, popClosesItself);
    // Acts as if the player had finished a touch on the first tab's button, so the window switches
    // by its usual path.
    if (AuctionTab* window = auctionWindow()) window->tabEndTouchEvent(window->tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    removeFromParent();
}

void AuctionDialog::addCurrencyPictures(const char* upper, const char* lower) {
    // The upper height, 220, is that of the price text AuctionBuySubmit adds.
    for (const auto& [file, y] : {std::pair{upper, 220.f}, std::pair{lower, 170.f}}) {
        eng::Sprite* coin = eng::Sprite::create(file);
        coin->setPosition(eng::Vec2(350, y));
        imageBg->addChild(coin);
    }
}

int AuctionDialog::numberIn(const std::string& text) { return g_strToInt(text); }
