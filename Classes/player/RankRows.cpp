/*
 * Builds the rows of the ranking lists from tables: a list kind picks a static table of cells, and
 * fill walks it once per row, turning each cell into widgets at the cell's coordinates. Plain
 * values take their text from valueText, which goes by the cell's Shows, while addHead builds the
 * head block and decides by kind which widget takes the tap. Name and power buttons are ended
 * before the next piece of their line, which nextOnLine finds in the same table. No state is kept
 * between rows, and the kind numbers are tested in cellsOf, addHead and fill, so renumbering a
 * list touches all three.
 */
#include "player/RankRows.h"

#include <algorithm>
#include <cmath>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "country/CountryRows.h"
#include "country/PagedList.h"
#include "login/CodeMaps.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace rankrows {
namespace {

using P = Piece;
using S = Shows;
const eng::Color4B kLabelColour(245, 222, 179, 255);
// The two widths are what the flag and the level badge are scaled to, whatever the size of their
// picture files.
constexpr float kNumberX = 35, kFlagX = 100, kHeadX = 110, kFlagWidth = 100, kBadgeWidth = 30;
// Draws the values of lists 2 and 3 over the head frame and the labels of the row, which are added
// without a z-order.
constexpr int kValueZOrderOfPlayers = 30;
constexpr float kLineGap = 4;

// Nothing stands to the right of the emperor button within 10 points of its y 30, so it may run to
// the row's right edge less kLineGap.
const std::vector<Cell> kCountries = {
    {P::NUMBER, kNumberX, kMiddle, ""},
    {P::FLAG, kFlagX, kMiddle, "countryId"},
    {P::LABEL, 165, 80, "city_number"},
    {P::VALUE, 245, 80, "city_no"},
    {P::LABEL, 165, 40, "country_scale"},
    {P::VALUE, 225, 40, "country_size", S::COUNTRY_SIZE},
    {P::LABEL, 300, 80, "people_state"},
    {P::VALUE, 390, 80, "popu_size", S::COUNTRY_PEOPLE},
    {P::LABEL, 300, 35, "country_emperor"},
    {P::NAME_BUTTON, 370, 30, "king_name"},
};

// Serves kinds 2 and 3 alike, so a change here shows in both lists. The level is not received: it
// is worked out from the experience field.
const std::vector<Cell> kPlayers = {
    {P::NUMBER, kNumberX, kMiddle, ""},
    {P::HEAD, kHeadX, kMiddle, "head"},
    {P::LABEL, 200, 85, "belong_country"},
    {P::VALUE, 250, 85, "country_name"},
    {P::LABEL, 340, 85, "user_army"},
    {P::VALUE, 390, 85, "agName"},
    {P::LABEL, 200, 55, "user_offical"},
    {P::VALUE, 250, 55, "offical", S::POST},
    {P::LABEL, 340, 55, "user_rank"},
    {P::VALUE, 390, 55, "rank", S::RANK},
    {P::LABEL, 200, 25, "user_reputation"},
    {P::VALUE, 250, 25, "reputation", S::SHORT},
    {P::LABEL, 340, 25, "user_leval"},
    {P::VALUE, 390, 25, "experience", S::LEVEL},
};

// The owner button at y 70 has the country label at x 370, y 75 beside it, so its end is set to
// 370 - 4 = 366.
const std::vector<Cell> kHeroes = {
    {P::NUMBER, kNumberX, kMiddle, ""},
    {P::HEAD, kHeadX, kMiddle, "image"},
    {P::LABEL, 175, 75, "belong_user"},
    {P::NAME_BUTTON, 280, 70, "owner"},
    {P::LABEL, 370, 75, "belong_country"},
    {P::VALUE, 420, 75, "country_name"},
    // The attribute line steps by 70.
    {P::LABEL, 175, 30, "rank_kungfu"},
    {P::VALUE, 205, 30, "kungfu"},
    {P::LABEL, 245, 30, "rank_tough"},
    {P::VALUE, 275, 30, "tough"},
    {P::LABEL, 315, 30, "rank_intell"},
    {P::VALUE, 345, 30, "intell"},
    {P::LABEL, 385, 30, "rank_leadership"},
    {P::VALUE, 415, 30, "leadership"},
};

// Unlike the players' table, the country arrives here as a code to be looked up, and the level
// arrives ready in its own field.
const std::vector<Cell> kArena = {
    {P::NUMBER, kNumberX, kMiddle, ""},
    {P::HEAD, kHeadX, kMiddle, "head"},
    {P::LABEL, 180, 80, "person_country"},
    {P::VALUE, 230, 85, "country_id", S::COUNTRY},
    {P::LABEL, 180, 55, "user_rank"},
    {P::VALUE, 230, 55, "rank", S::RANK},
    {P::LABEL, 180, 25, "user_leval"},
    {P::VALUE, 230, 25, "level"},
    {P::LABEL, 300, 85, "user_army"},
    {P::VALUE, 350, 85, "army_group_name"},
    {P::LABEL, 300, 55, "user_reputation"},
    {P::VALUE, 350, 55, "reputation", S::SHORT},
    {P::LABEL, 300, 25, "total_power"},
    {P::POWER_BUTTON, 380, 20, "power"},
};

// Two keys serve twice, as string-table key of the label and as field of the piece beside it. The
// commander button at y 45 and the label at x 360, y 55 are exactly 10 points apart, which still
// counts as one line: the button ends at 356. Moving them further apart would let it run on under
// the label.
const std::vector<Cell> kArmies = {
    {P::NUMBER, kNumberX, kMiddle, ""},
    {P::FLAG, kFlagX, kMiddle, "country_id"},
    {P::LABEL, 160, 90, "army_group_name"},
    {P::VALUE, 250, 90, "army_group_name"},
    {P::LABEL, 160, 50, "commander_name"},
    {P::NAME_BUTTON, 245, 45, "commander_name"},
    {P::LABEL, 360, 55, "army_people"},
    {P::VALUE, 410, 55, "ppNum"},
    {P::LABEL, 160, 15, "army_reputation"},
    {P::VALUE, 210, 15, "reputation", S::SHORT},
    {P::LABEL, 360, 15, "army_solder_num"},
    {P::VALUE, 410, 15, "sNum", S::SHORT},
};

// cellsOf returns a reference, so an unknown kind needs a lasting empty table to refer to.
const std::vector<Cell> kNone;

// Where the next label or value to the right of cell begins on its line (within 10 points up or
// down), else the row's right edge.
float nextOnLine(int kind, const Cell& cell, float rowWidth) {
    float next = rowWidth;
    // A y of kMiddle is the marker -1 and no height, so such a cell is left out of the comparison.
    // Several neighbours give the nearest one, since the smallest x wins.
    for (const Cell& other : cellsOf(kind))
        if ((other.piece == P::LABEL || other.piece == P::VALUE) && other.y != kMiddle && other.x > cell.x &&
            std::abs(other.y - cell.y) <= 10)
            next = std::min(next, other.x);
    return next;
}

eng::ui::Text* makeText(const std::string& text, float size, const std::string& name) {
    auto* t = eng::ui::Text::create(text, "", size);
    t->setName(name);
    return t;
}

// The anchor is the lower left corner, as for labels and values, so the x and y of all three mean
// the same in the tables.
eng::ui::Button* makeLineButton(const std::string& title, const std::string& name) {
    auto* b = eng::ui::Button::create("new/public/lowerLine3.png", "new/public/lowerLine4.png", "");
    b->setName(name);
    b->setTitleText(title);
    b->setTitleFontSize(21);
    b->setAnchorPoint(eng::Vec2(0, 0));
    return b;
}

// The head block: frame, head, name strip and name; what takes the tap depends on the list.
void addHead(eng::Node* part, int kind, const Cell& cell, const eng::VariantMap& entry, float h, const Taps& taps) {
    const std::string head = g_smallHead(eng::vString(entry, cell.key), g_currentChannelId());
    eng::ui::Widget* frame = nullptr;
    eng::ui::Widget* face = nullptr;
    // In the player lists the whole frame is the button and the head a plain picture, so the
    // handler receives the frame, whose child with tag 4 is the name.
    if (kind == 2 || kind == 3) {
        auto* button = eng::ui::Button::create("new/public/herobg.png");
        button->setPressedActionEnabled(true);
        if (taps.head) button->addTouchEventListener(taps.target, taps.head);
        frame = button;
        face = eng::ui::ImageView::create(head);
    } else {
        frame = eng::ui::ImageView::create("new/public/herobg.png");
        auto* button = eng::ui::Button::create(head);
        // For a hero the inner picture takes the tap and carries the hero's id as its tag, so the
        // handler needs no access to the entry.
        if (kind == 4) {
            button->setPressedActionEnabled(true);
            button->setTag(eng::vInt(entry, "id"));
            if (taps.hero) button->addTouchEventListener(taps.target, taps.hero);
        } else if (taps.head) {
            // The sender is the head picture here; the name text is its sibling under the frame,
            // not its child.
            button->addTouchEventListener(taps.target, taps.head);
        }
        face = button;
    }
    frame->setName("headFrame");
    frame->setPosition(eng::Vec2(cell.x, h / 2));
    part->addChild(frame);
    // Everything below is placed in the frame's own coordinates, so the block moves as one with
    // the frame.
    const eng::Size fs = frame->getContentSize();
    face->setName("head");
    face->setPosition(eng::Vec2(fs.width / 2, fs.height / 2));
    // The z-orders stack the block: head 10, name strip 20, level badge 25, both texts 30. A lower
    // number for the texts would hide them behind strip or badge.
    frame->addChild(face, 10);

    eng::Sprite* strip = eng::Sprite::create("new/public/wenzibeijing3.png");
    strip->setName("nameStrip");
    strip->setAnchorPoint(eng::Vec2(0, 0));
    strip->setPosition(0, 0);
    frame->addChild(strip, 20);

    eng::ui::Text* name = makeText(eng::vString(entry, "name"), 20, "txtName");
    name->setTag(kNameTextTag);
    name->setPosition(eng::Vec2(fs.width / 2, kind == 4 ? 8 : 10));
    // The name is coloured only when the entry carries swordman_id; otherwise it keeps the text's
    // default colour.
    if (kind == 4 && entry.count("swordman_id"))
        DataCacheManager::getInstance()->setHeroColor(eng::vInt(entry, "swordman_id"), name);
    frame->addChild(name, 30);

    if (kind == 4) {
        const eng::Vec2 at(fs.width - 10, fs.height - 10);
        eng::Sprite* badge = eng::Sprite::create("new/public/lvl.png");
        badge->setName("levelBadge");
        const float bw = badge->getContentSize().width;
        // A picture without width would make this a division by zero. A 60 point wide one gets the
        // scale 30 / 60 = 0.5.
        if (bw > 0) badge->setScale(kBadgeWidth / bw);
        badge->setPosition(at);
        frame->addChild(badge, 25);
        eng::ui::Text* level = makeText(eng::vString(entry, "level"), 20, "txtLevel");
        level->setPosition(at);
        frame->addChild(level, 30);
    }
}

} // namespace

// The returned tables are constants of this file, so callers may hold the reference for as long as
// they like.
const std::vector<Cell>& cellsOf(int kind) {
    switch (kind) {
    case 1: return kCountries;
    case 2:
    case 3: return kPlayers;
    case 4: return kHeroes;
    case 5: return kArena;
    case 6: return kArmies;
    default: return kNone;
    }
}

// The field is read as an integer up front because all forms but RECEIVED start from a number.
std::string valueText(const Cell& cell, const eng::VariantMap& entry) {
    const int code = eng::vInt(entry, cell.key);
    switch (cell.shows) {
    case S::RECEIVED: return eng::vString(entry, cell.key);
    case S::SHORT: return g_simplifyDigital(code);
    case S::COUNTRY: return g_codeText(g_countryStrMap, code);
    case S::RANK: return g_codeText(g_rankMap, code);
    // An entry without the field shows nothing, rather than the text of whatever code a missing
    // field reads as.
    case S::POST: return entry.count(cell.key) ? g_codeText(g_countryJobEnumMap, code) : "";
    case S::LEVEL: return std::to_string(g_getUserLevel(code));
    case S::COUNTRY_SIZE:
        // A country with a status other than 0 shows as the smallest.
        return g_getText(g_formatString("country_size%d", {eng::vInt(entry, "status") != 0 ? 0 : code}));
    case S::COUNTRY_PEOPLE: return g_getText(g_formatString("country_people%d", {code}));
    }
    return "";
}

// Takes the cells in table order and adds the widgets to the row's made part, while heights and
// widths are measured on the row itself.
void fill(eng::ui::Widget* row, int kind, const eng::VariantMap& entry, int number, const Taps& taps) {
    eng::Node* part = TemplateRows::madePart(row);
    const float h = row->getContentSize().height;
    for (const Cell& cell : cellsOf(kind)) {
        // Resolves the marker: in a row 120 high a kMiddle piece is centred at y 60.
        const eng::Vec2 at(cell.x, cell.y == kMiddle ? h / 2 : cell.y);
        switch (cell.piece) {
        case P::NUMBER: {
            eng::ui::Text* t = makeText(std::to_string(number), 25, "txtNumber");
            t->setPosition(at);
            part->addChild(t);
            break;
        }
        case P::LABEL: {
            // The lbl_, val_ and btn_ prefixes keep names apart where a label and its neighbour
            // share one key, as commander_name does in the army list.
            eng::ui::Text* t = makeText(g_getText(cell.key), 20, std::string("lbl_") + cell.key);
            t->setTextColor(kLabelColour);
            t->setAnchorPoint(eng::Vec2(0, 0));
            t->setPosition(at);
            part->addChild(t);
            break;
        }
        case P::VALUE: {
            eng::ui::Text* t = makeText(valueText(cell, entry), 21, std::string("val_") + cell.key);
            t->setAnchorPoint(eng::Vec2(0, 0));
            t->setPosition(at);
            part->addChild(t, kind == 2 || kind == 3 ? kValueZOrderOfPlayers : 0);
            break;
        }
        case P::NAME_BUTTON:
        case P::POWER_BUTTON: {
            const bool power = cell.piece == P::POWER_BUTTON;
            std::string title = eng::vString(entry, cell.key);
            // The country list's emperor button keeps a title without its field.
            if (kind == 1 && !entry.count(cell.key)) title = " ";
            eng::ui::Button* b = makeLineButton(title, std::string("btn_") + cell.key);
            b->setPosition(at);
            // The end is sought in the table, not among the widgets, so it is known although the
            // pieces to the right are not made yet.
            g_endLineButtonAt(b, nextOnLine(kind, cell, row->getContentSize().width) - kLineGap);
            if (power) b->setTag(eng::vInt(entry, "id"));
            // With no selector for its sort the button is still shown, but without a listener.
            if (auto selector = power ? taps.power : taps.name) b->addTouchEventListener(taps.target, selector);
            part->addChild(b);
            break;
        }
        case P::FLAG: {
            eng::Sprite* flag = eng::Sprite::create(g_formatString("new/public/flag_big%d.png", {eng::vInt(entry, cell.key)}));
            flag->setName("flag");
            const float w = flag->getContentSize().width;
            // The same guard as for the badge: no scaling when the picture has no width.
            if (w > 0) flag->setScale(kFlagWidth / w);
            flag->setPosition(at);
            part->addChild(flag);
            break;
        }
        case P::HEAD: addHead(part, kind, cell, entry, h, taps); break;
        }
    }
}

} // namespace rankrows
