/*
 * Shows a player's profile and runs the actions offered on it. The page is first filled from the
 * local player's data. If it was created with a name, it requests that player on entering, and the
 * reply overwrites the fields, hides what belongs to the own page and adds the action buttons.
 * Each action sends a request through one helper, and values the reply needs again, such as the
 * supply amount, the rank and the viewed player's id, wait in members. Successful replies update
 * the local data or the text on screen without asking the server for the profile again.
 */
#include "player/PersonInfo.h"

#include <new>

#include "battle/PvpBattle.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/Filter.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;
using eng::ui::Text;

namespace profile {

// Five rows of ten: far past any honour a server holds, and what the panel has room for.
constexpr int kMaxHonourPictures = 50;

// Column is i % 10 and row is i / 10: picture 23 sits in column 3 of row 2, at (120, -75).
eng::Vec2 honourSpot(int i) { return eng::Vec2(40.0f * (i % 10), 5.0f - 40.0f * (i / 10)); }

// Splits the count like change into coins. For 193 that is one 125, two 25s, three 5s and three
// 1s, nine pictures in all. A negative count gives none.
std::vector<std::string> honourPictures(int honour) {
    std::vector<std::string> out;
    if (honour < 0) return out;
    const std::pair<int, const char*> kinds[] = {{honour / 125, "new/public/honour4.png"},
                                                 {honour % 125 / 25, "new/public/honour3.png"},
                                                 {honour % 25 / 5, "new/public/honour2.png"},
                                                 {honour % 5, "new/public/honour1.png"}};
    // The three lower kinds never exceed 4 pictures each, so the limit only ever cuts the 125s.
    for (const auto& k : kinds) out.insert(out.end(), std::min(k.first, kMaxHonourPictures), k.second);
    // A row of pictures per 10; more than the panel holds are cut.
    if (honour / 125 > kMaxHonourPictures) eng::log("honour %d: only %d top pictures shown", honour, kMaxHonourPictures);
    return out;
}

// Both figures count from the total needed for the level before. If that total is 1000 and the one
// for this level is 1500, an experience of 1200 gives gained 200 and span 500. The differences are
// taken in long long and brought into int range only at the end.
LevelProgress levelProgress(int experience, int level) {
    const long long before = g_getTotalUserUpgrdeNeed(g_clampedInt(level - 1LL));
    return {g_clampedInt(experience - before), g_clampedInt(g_getTotalUserUpgrdeNeed(level) - before)};
}

std::string experienceText(const LevelProgress& p) { return std::to_string(p.gained) + "/" + std::to_string(p.span); }

int experiencePercent(const LevelProgress& p) {
    if (p.span == 0) return 0;
    // Multiplies before dividing, since 200 / 500 alone would be 0 in whole numbers, while 200 *
    // 100 / 500 gives 40. The wider type keeps the product from overflowing.
    return g_clampedInt(static_cast<long long>(p.gained) * 100 / p.span);
}

bool mayAssignRank(int ownRank, const std::string& ownCountry, int theirRank, const std::string& theirCountry) {
    // The other rank must be strictly lower: 60 over 59 in the same country passes, 60 over 60
    // does not, and 59 over 10 fails on the last condition.
    return theirRank < ownRank && theirCountry == ownCountry && ownRank > 59;
}

} // namespace profile

namespace {

// Width on screen of the head picture, whatever the size of its file.
constexpr float kHeadSize = 200;
constexpr int kLevelFontSize = 18;
constexpr int kLevelZOrder = 30;
constexpr int kOwnHeadZOrder = 10;
constexpr int kOtherHeadZOrder = 5;
// Offset of the duel button from the add friend button; negative puts it to the left.
constexpr float kDuelDx = -120;
// Offset of the rank button to the right of the rank text.
constexpr float kRankDx = 150;
const eng::Vec2 kHonourAt(170, 425);

} // namespace

// The page is handed to the autorelease pool only once init() has succeeded; before that it is
// deleted here. The caller must add it to a parent or retain it to keep it.
PersonInfo* PersonInfo::create(const std::string& name) {
    auto* page = new (std::nothrow) PersonInfo();
    if (page && page->init(name)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

profile::LevelProgress PersonInfo::ownProgress() const {
    UserInfo* u = UserInfo::getInstance();
    return profile::levelProgress(u->experience, u->getLevel());
}

// Fills the page with the local player's data even when a name is given. The other player's data
// replaces it later, in othersInfoCallBack().
bool PersonInfo::init(const std::string& name) {
    if (!eng::Layer::init()) return false;
    UserInfo* u = UserInfo::getInstance();
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/personinfo.json");
    playerName = name;
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    imgLord = g_layoutChild<eng::ui::ImageView>(tempLayer, "imgLord");
    txtExp = g_layoutChild<Text>(tempLayer, "txtExp");
    progressBar1 = g_layoutChild<eng::ui::LoadingBar>(tempLayer, "progressBar1");
    txtName = g_layoutChild<Text>(tempLayer, "txtName");
    txtSecret = g_layoutChild<Text>(tempLayer, "txtSecret");
    txtCountry = g_layoutChild<Text>(tempLayer, "txtCountry");
    txtArmy = g_layoutChild<Text>(tempLayer, "txtArmy");
    txtPotion = g_layoutChild<Text>(tempLayer, "txtPotion");
    txtKnighthood = g_layoutChild<Text>(tempLayer, "txtKnighthood");
    txtFame = g_layoutChild<Text>(tempLayer, "txtFame");
    txtGift = g_layoutChild<Text>(tempLayer, "txtGift");
    fldSign = g_layoutChild<eng::ui::TextField>(tempLayer, "fldSign");
    imgSupply = g_layoutChild<eng::ui::ImageView>(tempLayer, "imgSupply");
    txtSupply = g_layoutChild<Text>(tempLayer, "txtSupply");
    btnSupply = g_layoutChild<Button>(tempLayer, "btnSupply");
    btnSave = g_layoutChild<Button>(tempLayer, "btnSave");

    // The layout's picture only marks the place. placeHead() puts the real head at its position.
    imgLord->setVisible(false);
    placeHead(u->image, u->getLevel(), kOwnHeadZOrder);
    txtExp->setString(profile::experienceText(ownProgress()));
    txtName->setString(u->name);
    txtSecret->setVisible(false);
    txtCountry->setString(u->country);
    txtArmy->setString(u->army_group_name);
    if (u->offical_position != 0) txtPotion->setString(g_codeText(g_countryJobEnumMap, u->offical_position));
    txtKnighthood->setString(g_codeText(g_rankMap, u->rank));
    txtFame->setString(std::to_string(u->reputation));
    txtGift->setString(std::to_string(u->genius));

    const eng::Size field = fldSign->getContentSize();
    // The edit box is created over the layout's text field and takes its size and position from
    // it, 20 wider and 5 to the right.
    signBox = eng::ui::EditBox::create(eng::Size(field.width + 20, field.height), "new/public/inputbox.png");
    signBox->setName("signBox");
    signBox->setDelegate(this);
    signBox->setFontSize(22);
    signBox->setMaxLength(kMaxSign);
    signBox->setPosition(eng::Vec2(fldSign->getPositionX() + 5, fldSign->getPositionY()));
    signBox->setText(u->resume);
    // The same constant serves as z-order and as tag.
    tempLayer->addChild(signBox, kSignTag, kSignTag);

    txtSupply->setString(std::to_string(u->supply));
    btnSupply->setTag(kSupplyTag);
    btnSupply->addTouchEventListener(this, toucheventselector(PersonInfo::btnTouchEvent));
    // Saving starts when editing ends, not from this button. Its position is still used later, for
    // the add friend button.
    btnSave->setVisible(false);

    honourPicture = eng::Sprite::create("new/public/honour.png");
    honourPicture->setName("honour");
    honourPicture->setAnchorPoint(eng::Vec2(0, 0));
    honourPicture->setPosition(kHonourAt);
    tempLayer->addChild(honourPicture);
    setHonour(u->honour);

    // The bar is set by a one-shot timer after init() has returned, with the progress worked out
    // afresh at that time.
    scheduleOnce(schedule_selector(PersonInfo::showBar), 0);
    return true;
}

void PersonInfo::showBar(float) { progressBar1->setPercent(profile::experiencePercent(ownProgress())); }

// Can be called again: the former head is removed by its tag first, and its badge and level text
// go with it as children.
void PersonInfo::placeHead(const std::string& image, int level, int zOrder) {
    tempLayer->removeChildByTag(kHeadTag);
    auto* head = eng::Sprite::create(gGetHeroHeadPath(image, false));
    head->setName("head");
    head->setPosition(imgLord->getPosition());
    const float w = head->getContentSize().width;
    if (w > 0) head->setScale(kHeadSize / w);
    tempLayer->addChild(head, zOrder, kHeadTag);
    // The content size does not include the scale. Badge and level are placed in the picture's own
    // coordinates and then shrink or grow with it.
    const eng::Size hs = head->getContentSize();
    auto* badge = eng::Sprite::create("new/public/lvl.png");
    badge->setPosition(hs.width - 10, hs.height - 10);
    head->addChild(badge);
    auto* text = Text::create(std::to_string(level), "", kLevelFontSize);
    text->setName("level");
    text->setPosition(badge->getPosition());
    head->addChild(text, kLevelZOrder, kLevelTag);
}

// Takes away the earlier pictures first, so another player's honour replaces the own one instead
// of adding to it.
void PersonInfo::setHonour(int honour) {
    honourPicture->removeAllChildren();
    const std::vector<std::string> files = profile::honourPictures(honour);
    for (size_t i = 0; i < files.size(); ++i) {
        auto* pic = eng::Sprite::create(files[i]);
        pic->setPosition(profile::honourSpot(static_cast<int>(i)));
        honourPicture->addChild(pic);
    }
}

void PersonInfo::onEnter() {
    eng::Layer::onEnter();
    // An empty name means the own page, which needs no request.
    if (!playerName.empty())
        send("game_user.get_info_by_name", {{"name", eng::Variant(playerName)}},
             reply_selector(PersonInfo::othersInfoCallBack));
}

// Makes this page the target of the reply, so the handler has to be one of its own methods.
void PersonInfo::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

// The tag decides what a tap does, as btnTouchEvent() branches on it. A new tag needs a case
// there.
Button* PersonInfo::addActionButton(int tag, const std::string& title, const eng::Vec2& at) {
    auto* b = Button::create("new/public/button30.png", "new/public/button31.png");
    b->setTitleText(title);
    b->setTitleFontSize(20);
    b->setTag(tag);
    b->setPosition(at);
    b->addTouchEventListener(this, toucheventselector(PersonInfo::btnTouchEvent));
    tempLayer->addChild(b);
    return b;
}

// Turns the page, so far filled with the own data, into the other player's. Every own value has to
// be overwritten, blanked or hidden here, or it would appear under the other name.
bool PersonInfo::othersInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "game_user.get_info_by_name");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) {
        // With a message instead of a profile there is nothing to show, so the window is closed,
        // if the page is inside one.
        if (UserTab* window = UserTab::windowOf(this)) window->btnCloseCallBack(window->closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return true;
    }
    UserInfo* u = UserInfo::getInstance();
    // The reply carries experience, not a level, so the level is worked out from it.
    placeHead(eng::vString(*params, "image"), g_getUserLevel(eng::vInt(*params, "experi")), kOtherHeadZOrder);
    txtExp->setString("");
    const std::string name = eng::vString(*params, "name");
    txtName->setString(name);
    txtSecret->setString("");
    const std::string country = eng::vString(*params, "country");
    txtCountry->setString(country);
    setHonour(eng::vInt(*params, "honour"));
    txtArmy->setString(eng::vString(*params, "army_group_name"));
    const int position = eng::vInt(*params, "offical_position");
    // Position 0 is written as an empty text here, while init() just skips it: the label may
    // already hold the own position.
    txtPotion->setString(position != 0 ? g_codeText(g_countryJobEnumMap, position) : "");
    const int rank = eng::vInt(*params, "rank");
    txtKnighthood->setString(g_codeText(g_rankMap, rank));
    // Kept for chooseBoxSeeCallBack(), which needs the id to assign a rank.
    viewedId = eng::vInt(*params, "id");
    if (profile::mayAssignRank(u->rank, u->country, rank, country)) {
        auto* b = Button::create("new/public/lowerLine5.png", "new/public/lowerLine5.png");
        // Both states use the same picture, so the pressed action is what gives a tap visible
        // feedback.
        b->setPressedActionEnabled(true);
        b->setTag(kRankTag);
        b->setPosition(eng::Vec2(txtKnighthood->getPositionX() + kRankDx, txtKnighthood->getPositionY()));
        b->addTouchEventListener(this, toucheventselector(PersonInfo::btnTouchEvent));
        tempLayer->addChild(b);
    }
    txtFame->setString(eng::vString(*params, "reputation"));
    txtGift->setString(eng::vString(*params, "genius"));
    signBox->setText(eng::vString(*params, "resume"));
    for (eng::ui::Widget* w : std::initializer_list<eng::ui::Widget*>{btnSave, progressBar1, btnSupply, txtSupply, imgSupply})
        w->setVisible(false);
    // The captions and the bar's track of what another player's page leaves out go with it.
    for (const char* own : {"lblExp", "imgExpBg", "lblSupply"})
        if (eng::Node* n = eng::ui::seekWidgetByName(tempLayer, own)) n->setVisible(false);
    // Looking up one's own name gives this form of the page too, but without adding or challenging
    // oneself.
    if (name != u->name) {
        Button* add = addActionButton(kAddFriendTag, g_getText("add_friend_txt"), btnSave->getPosition());
        addActionButton(kDuelTag, g_getText("chat_qiecuo"),
                        eng::Vec2(add->getPositionX() + kDuelDx, add->getPositionY()));
    }
    return true;
}

// Shared by the buttons made in code and the supply button. Only the end of a touch counts, so one
// tap acts once.
void PersonInfo::btnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    UserInfo* u = UserInfo::getInstance();
    switch (button->getTag()) {
    case kAddFriendTag:
        // Uses the name on screen, which comes from the server's reply, not the name the page was
        // created with.
        send("buddy.add", {{"buddy_name", eng::Variant(txtName->getString())}},
             reply_selector(PersonInfo::buddyAddCallback));
        break;
    case kSupplyTag: {
        // Without at least one unit there is nothing to pick up, so a notice takes the place of
        // the number dialog.
        if (u->supply < 1) {
            g_addPopBox(g_getText("supply_box_empty"), true);
            break;
        }
        UserTab* window = UserTab::windowOf(this);
        if (!window) break;
        InputNumber* picker = InputNumber::create();
        picker->setParams(this, callfuncN_selector(PersonInfo::volumeSetCallBack), g_getText("supply_pick_up"),
                          u->supply, 0);
        // The dialog becomes a child of the window, not of this page. Without a window it is not
        // opened.
        window->addChild(picker, kDialogZOrder);
        break;
    }
    case kDuelTag:
        send("compete.compare_challenge", {{"oppName", eng::Variant(txtName->getString())}},
             reply_selector(PersonInfo::challengeServerCallBack));
        break;
    case kRankTag: {
        UserTab* window = UserTab::windowOf(this);
        if (!window) break;
        ChooseBox* chooser = ChooseBox::create();
        chooser->setParams(this, callfuncN_selector(PersonInfo::chooseBoxSeeCallBack), g_getText("choose_rank"),
                           g_rankMap, 0);
        window->addChild(chooser, kDialogZOrder);
        break;
    }
    default: break;
    }
}

// Asks about saving only on the own page, and only when the text differs from the stored one, so
// leaving the box unchanged raises no question.
void PersonInfo::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    if (box != signBox || !playerName.empty() || box->getText() == UserInfo::getInstance()->resume) return;
    g_addWarnBox(g_getText("sure_save_sign"), this, callfuncN_selector(PersonInfo::sureSaveSign), 0);
}

void PersonInfo::sureSaveSign(eng::Node*) {
    const std::string filtered = Filter::wordFilter(signBox->getText());
    // The filtered text goes back into the box because modifyDescCallBack() stores what the box
    // holds. This way the box shows what was sent.
    signBox->setText(filtered);
    send("game_user.modify_desc", {{"desc", eng::Variant(filtered)}}, reply_selector(PersonInfo::modifyDescCallBack));
}

bool PersonInfo::modifyDescCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "game_user.modify_desc");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("sign_success"), true);
    // The local copy changes only after the server has accepted, so a refused text still counts as
    // different at the next edit.
    UserInfo::getInstance()->resume = signBox->getText();
    return true;
}

void PersonInfo::volumeSetCallBack(eng::Node* sender) {
    if (!sender) return;
    // The dialog hands over the amount as its tag. It is kept because userSupplyCallback() books
    // the amount from here, not from the reply.
    supplyAmount = sender->getTag();
    send("game_user.supply", {{"supply", eng::Variant(supplyAmount)}}, reply_selector(PersonInfo::userSupplyCallback));
}

bool PersonInfo::userSupplyCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "game_user.supply");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("success_pick_up"), {supplyAmount}), true);
    UserInfo* u = UserInfo::getInstance();
    // Books the pickup locally as the server did: taking 200 from a supply of 500 leaves 300, and
    // the food entry is made with the same 200.
    u->resGetOrConsume(RES_FOOD, supplyAmount);
    u->supply -= supplyAmount;
    // Replaces this page; the dispatcher holds it until this returns.
    if (UserTab* window = UserTab::windowOf(this)) window->tabEndTouchEvent(window->tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

bool PersonInfo::buddyAddCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.add");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("add_success"), {txtName->getString()}), true);
    return true;
}

bool PersonInfo::challengeServerCallBack(eng::VariantMap* reply) { return duelReply(reply); }

// Static and free of page state, so a list of players can use it without having a profile page
// open.
bool PersonInfo::duelReply(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "compete.compare_challenge");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The presence of "list" tells a fought duel from a failed one. The scene gets the whole
    // reply, not just the parameters checked here.
    if (eng::vfind(*params, "list"))
        eng::Director::getInstance()->replaceScene(PvpBattle::createScene(kDuelWarType, reply));
    else
        g_addPopBox(g_getText("server_err"), true);
    return true;
}

void PersonInfo::chooseBoxSeeCallBack(eng::Node* sender) {
    // A chooser confirmed without a pick names no rank: nothing to assign.
    if (!sender || sender->getTag() == 0) return;
    // Remembered so that the reply handler can show the new rank.
    rankCode = sender->getTag();
    send("country.rank_assign",
         {{"assignee_ids", eng::Variant(std::to_string(viewedId))}, {"rank_id", eng::Variant(rankCode)}},
         reply_selector(PersonInfo::rankAssignCallBack));
}

bool PersonInfo::rankAssignCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "country.rank_assign");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("rank_success"), true);
    // Shows the rank that was sent, so the page is up to date without requesting the profile
    // again.
    txtKnighthood->setString(g_codeText(g_rankMap, rankCode));
    return true;
}
