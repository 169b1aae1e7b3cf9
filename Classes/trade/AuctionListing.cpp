/*
 * Turns one entry of the server's auction list into typed values and draws the item part of a row
 * from them. readListing notes the keys it fails to find while it reads, so an incomplete entry
 * gives defaults and a log entry instead of stopping the list. showListingItem then takes the
 * image file from listingPicture and the text over it from levelMark. Nothing is kept between
 * calls; the two picture tags let a later call find what an earlier one added to the row.
 */
#include "trade/AuctionListing.h"

#include <vector>

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/ScreenLayout.h"

namespace auction {

namespace {

// Integer or text-of-digits: the server sends some numbers either way.
int readInt(const eng::VariantMap& m, const char* key, std::vector<std::string>& missing) {
    const eng::Variant* v = eng::vfind(m, key);
    // The key is noted here rather than logged, so readListing can name the missing ones together;
    // an entry that really holds 0 is not reported.
    if (!v) {
        missing.push_back(key);
        return 0;
    }
    return eng::vInt(m, key);
}

std::string readText(const eng::VariantMap& m, const char* key, std::vector<std::string>& missing) {
    if (!eng::vfind(m, key)) {
        missing.push_back(key);
        return "";
    }
    return eng::vString(m, key);
}

} // namespace

Listing readListing(const eng::VariantMap& entry, bool bidding) {
    std::vector<std::string> missing;
    Listing l;
    l.id = readInt(entry, "id", missing);
    l.goodId = readInt(entry, "good_id", missing);
    l.type = readInt(entry, "type", missing);
    l.name = readText(entry, "name", missing);
    l.price = readInt(entry, "price", missing);
    l.quantity = readInt(entry, "quantity", missing);
    // The two pages get different keys, so asking by page keeps a fixed-price entry from being
    // logged as lacking a nickname or a highest bid.
    if (bidding) {
        l.nickname = readText(entry, "nickname", missing);
        l.progress = readText(entry, "progress", missing);
        l.deadline = readInt(entry, "price_time", missing);
        l.highest = readInt(entry, "highest", missing);
    } else {
        l.deadline = readInt(entry, "end_time", missing);
    }
    if (l.type == kEquipmentListing) {
        eng::VariantList pieces;
        g_strToVector(pieces, readText(entry, "pro3", missing), ',');
        // A "pro3" of "412,11" gives picture 412 and level 11. With fewer than two parts hasPieces
        // stays false, and listingPicture then returns no file.
        if (pieces.size() >= 2) {
            l.picture = pieces[0].asInt();
            l.level = pieces[1].asInt();
            l.hasPieces = true;
        } else {
            eng::log("auction: listing %d has no picture and level in \"pro3\"", l.id);
        }
        l.frame = readInt(entry, "pro2", missing);
        l.levelText = readText(entry, "pro1", missing);
    }
    if (!missing.empty()) {
        std::string keys;
        for (const std::string& k : missing) keys += (keys.empty() ? "" : ", ") + k;
        eng::log("auction: listing %d lacks %s", l.id, keys.c_str());
    }
    return l;
}

int dialogKind(int listingType) { return listingType == kEquipmentListing ? 20 : 10; }

std::optional<std::string> levelMark(int level) {
    if (level <= 0) return std::nullopt;
    if (level <= 9) return "+" + std::to_string(level);
    static const char* const kLetters[] = {"+A", "+B", "+C"};
    // Level 11 takes index 1, "+B". From 13 on the result is an empty string, not nullopt, so
    // showListingItem still adds a text node, just a blank one.
    if (level <= 12) return std::string(kLetters[level - 10]);
    return std::string();
}

std::string listingPicture(const Listing& l) {
    if (l.type == kPropListing) {
        PropertyPtr prop = DataCacheManager::getInstance()->getProperty(l.goodId);
        if (!prop) {
            eng::log("auction: prop %d of listing %d is not in the catalogue", l.goodId, l.id);
            return "";
        }
        return g_formatString(prop->type == 25 ? "new/pic/skill/%d.png" : "new/pic/prop/%d.png", {l.goodId});
    }
    if (l.type == kEquipmentListing && l.hasPieces) return g_formatString("new/pic/equipment/%d.png", {l.picture});
    return "";
}

void showListingItem(eng::Node* row, const Listing& l, const eng::Vec2& at, float markFontSize, bool frameEightyWide) {
    auto* hide = g_layoutChild<eng::ui::Text>(row, "txtHide");
    auto* level = g_layoutChild<eng::ui::Text>(row, "txtLevel");
    // Old pictures go before the early returns below, so a refilled row whose new listing has no
    // picture does not keep the previous one.
    row->removeChildByTag(kPictureTag);
    row->removeChildByTag(kFrameTag);
    const bool piece = l.type == kEquipmentListing;
    hide->setVisible(piece);
    level->setVisible(piece);
    level->setString(piece ? l.levelText : "");
    if (piece) level->setFontSize(20);

    const std::string file = listingPicture(l);
    if (file.empty()) return;
    eng::Sprite* picture = eng::Sprite::create(file);
    if (!picture) return;
    const float width = picture->getContentSize().width;
    // A picture 160 wide gets scale 0.5; the test avoids dividing by zero.
    if (width > 0) picture->setScale(80.f / width);
    picture->setPosition(at);
    row->addChild(picture, 0, kPictureTag);
    if (!piece) return;
    if (std::optional<std::string> mark = levelMark(l.level)) {
        auto* markText = eng::ui::Text::create(*mark, "", markFontSize);
        markText->setName("txtStrengthen");
        // The mark is a child of the picture, so its place is reckoned in the picture's unscaled
        // size: 140 across for a picture 160 wide.
        const eng::Size& own = picture->getContentSize();
        markText->setPosition(eng::Vec2(own.width - 20, own.height - 20));
        picture->addChild(markText);
    }
    eng::Sprite* frame = eng::Sprite::create(g_formatString("new/public/smallFrame%d.png", {l.frame}));
    if (!frame) return;
    const float frameWidth = frame->getContentSize().width;
    frame->setScale(frameEightyWide ? (frameWidth > 0 ? 80.f / frameWidth : 1.f) : picture->getScale());
    frame->setPosition(picture->getPosition());
    row->addChild(frame, 0, kFrameTag);
}

std::optional<eng::Color3B> countdownColour(int secondsLeft) {
    // The shorter limit has to be tested first: 1800 is yellow, 1801 green, 3601 leaves the colour
    // alone. Times already past count as yellow too.
    if (secondsLeft <= 1800) return eng::Color3B::YELLOW;
    if (secondsLeft <= 3600) return eng::Color3B::GREEN;
    return std::nullopt;
}

} // namespace auction
