/*
 * Builds the role form, gathers the player's choices from its widgets and sends them as one
 * request. init lays out the widgets and fills both page views, onEnter proposes a first name, and
 * btnEndTouchEvent tells the buttons apart by tag. Page tags carry data too: sendCreate reads the
 * country id from the tag of the page on view. A reply without a message only sets a flag and
 * notes the profile's id; onExit compares that id with the profile's later one to decide whether
 * the role report is due.
 */
#include "login/CreateRole.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutReader.h"
#include "player/BaseSet.h"
#include "ui/ChooseBox.h"
#include "ui/Filter.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

// Takes over the model's size, anchor and position, so the new view covers the same spot; the
// model's pages are not copied.
eng::ui::PageView* pageViewLike(eng::ui::Widget* model) {
    auto* view = eng::ui::PageView::create();
    view->setDirection(eng::ui::PageView::Direction::HORIZONTAL);
    view->setContentSize(model->getContentSize());
    view->setAnchorPoint(model->getAnchorPoint());
    view->setPosition(model->getPosition());
    view->setTouchEnabled(true);
    return view;
}

eng::ui::Widget* pictureAtHalfSize(const std::string& file) {
    auto* picture = eng::ui::ImageView::create(file);
    const eng::Size& size = picture->getContentSize();
    // The position comes from the picture's own size, not the page's: a 200 by 100 picture goes to
    // (100, 50).
    picture->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    return picture;
}

// A fraction 0 <= r < 1 from the C generator (whose largest value is 2^31 - 1).
double randomFraction() { return static_cast<double>(std::rand()) / 2147483648.0; }

// Scales the fraction by limit and caps the index at the list's last entry. With limit 150 and a
// fraction of 0.5 the index is 75, which a list of 60 entries caps at 59. The empty test has to
// come first, as size() - 1 would wrap around for an empty list.
std::string pick(const eng::VariantList& list, int limit) {
    if (list.empty()) return "";
    size_t index = static_cast<size_t>(randomFraction() * limit);
    return list[std::min(index, list.size() - 1)].asString();
}

} // namespace

// If the screen cannot be built, the caller still gets a scene, only an empty one.
eng::Scene* CreateRole::scene(eng::VariantMap* reply) {
    eng::Scene* scene = eng::Scene::create();
    if (CreateRole* layer = CreateRole::create(reply)) scene->addChild(layer, 0);
    return scene;
}

CreateRole* CreateRole::create(eng::VariantMap* reply) {
    auto* layer = new (std::nothrow) CreateRole();
    // A layer whose init fails is deleted here and never reaches the autorelease pool, so it is
    // freed once. A successful one needs an owner soon, which scene provides by adding it as a
    // child.
    if (layer && layer->init(reply)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CreateRole::~CreateRole() = default;

bool CreateRole::init(eng::VariantMap* reply) {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = eng::ui::LayoutReader::getInstance()->widgetFromJsonFile("new/create_role.json", true);
    if (!root) {
        eng::log("layout new/create_role.json could not be read");
        root = eng::ui::Layout::create();
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Size& size = root->getContentSize();
    root->setPosition((win.width - size.width) / 2, (win.height - size.height) / 2);
    addChild(root);

    // fillCountryPages reads this member at the end of init. With a null reply it stays empty, and
    // the template page is the only country page.
    if (reply) countryListParams = eng::vMap(*reply, "params");
    layer1 = g_layoutChild<eng::ui::Layout>(root, "layer1");

    auto* layoutHeads = g_layoutChild<eng::ui::PageView>(root, "pagetView1");
    auto* layoutCountries = g_layoutChild<eng::ui::PageView>(root, "pagetView2");
    headPageView = pageViewLike(layoutHeads);
    headPageView->setName("headPageView");
    layer1->addChild(headPageView, 1000);
    countryPageView = pageViewLike(layoutCountries);
    countryPageView->setName("countryPageView");
    layer1->addChild(countryPageView, 1000);
    // The RefPtr takes the page before removeAllPages runs, so the page outlives its removal from
    // the layout's view. fillCountryPages later takes it out and puts it back in the same way.
    templatePage_ = layoutCountries->getPage(0);
    if (!templatePage_) {
        eng::log("layout new/create_role.json: pagetView2 has no page");
        templatePage_ = eng::ui::Layout::create();
        // Tag 0 makes sendCreate send -1 as the country, so the substitute page stands for no
        // particular country.
        templatePage_->setTag(0);
    }
    layoutCountries->removeAllPages();
    countryPageView->addPage(templatePage_.get());
    // The layout's own page views stay empty under the screen's.
    layoutHeads->setVisible(false);
    layoutCountries->setVisible(false);

    hiddenBox = eng::ui::EditBox::create(eng::Size(106, 40), "new/public/inputbox.png");
    hiddenBox->setName("hiddenBox");
    hiddenBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    hiddenBox->setMaxLength(10);
    hiddenBox->setPlaceHolder(g_getText("choice_input"));
    hiddenBox->setPosition(headPageView->getPosition() + eng::Vec2(260, 300));
    hiddenBox->setDelegate(this);
    layer1->addChild(hiddenBox, 10);
    // The box is invisible, yet sendCreate still reads its text and sends it as "secret".
    hiddenBox->setVisible(false);

    maleBox = g_layoutChild<eng::ui::CheckBox>(layer1, "checkBox1");
    femaleBox = g_layoutChild<eng::ui::CheckBox>(layer1, "checkBox2");
    maleBox->setTag(kMale);
    femaleBox->setTag(kFemale);
    for (auto* box : {maleBox, femaleBox})
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(CreateRole::checkBoxEvent));
    // Ties each layout name to the tag that btnEndTouchEvent switches on; a new button needs an
    // entry here and a case there.
    const std::pair<const char*, int> buttons[] = {{"btnBuild", kBuild},         {"btnChoose", kChoose},
                                                   {"btnRandom", kRandom},       {"btnBack", kBack},
                                                   {"btnLeft1", kHeadLeft},      {"btnRight1", kHeadRight},
                                                   {"btnLeft2", kCountryLeft},   {"btnRight2", kCountryRight}};
    eng::ui::Button* randomButton = nullptr;
    for (const auto& b : buttons) {
        auto* button = g_layoutChild<eng::ui::Button>(layer1, b.first);
        button->setTag(b.second);
        button->setPressedActionEnabled(true);
        button->addTouchEventListener(this, toucheventselector(CreateRole::btnEndTouchEvent));
        if (b.second == kRandom) randomButton = button;
        if (b.second == kChoose) chooseButton = button;
        if (b.second == kBack) button->setPosition(headPageView->getPosition() + eng::Vec2(-70, 310));
    }
    randomButton->setLocalZOrder(1000);
    explainText = g_layoutChild<eng::ui::Text>(layer1, "txtExplain");
    explainText->setFontSize(18);
    explainText->setTextColor(eng::Color4B::WHITE);

    nicknameBox = eng::ui::EditBox::create(eng::Size(180, 40), "new/login/null.png");
    nicknameBox->setName("nicknameBox");
    nicknameBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    nicknameBox->setMaxLength(20);
    nicknameBox->setDelegate(this);
    // Placed 110 to the left of the random button, so the button loop above has to run first.
    nicknameBox->setPosition(randomButton->getPosition() - eng::Vec2(110, 0));
    nicknameBox->setFocused(true);
    layer1->addChild(nicknameBox, 10);

    // The character and its description belong together: 10 here matches "hero_char_desc10" below,
    // and a different start value has to change both.
    chosenCountry = -1;
    chosenCharacter = 10;
    explainText->setString(g_getText("hero_char_desc10"));

    // The remainders 36 to 99 choose male, about 64 times in 100. Calling the handler directly
    // also fills the head pages, so both check boxes and headPageView must exist by now.
    checkBoxEvent(std::rand() % 100 > 35 ? maleBox : femaleBox, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
    fillCountryPages();
    setKeyboardEnabled(true);
    return true;
}

// Takes the template page out, adds one page for each country that can be joined, then puts the
// template in the middle and turns to it. With five countries it goes in at index 2, with two
// pages before it and three after; with none it is page 0.
void CreateRole::fillCountryPages() {
    countryPageView->removePage(templatePage_.get());
    int pages = 0;
    for (const eng::Variant& entry : eng::vList(countryListParams, "countries")) {
        const eng::VariantMap& country = entry.asMap();
        const int id = eng::vInt(country, "id");
        // Id 0 is refused as well, because sendCreate would read a page tag of 0 as no country
        // chosen.
        if (!eng::vfind(country, "id") || id == 0) {
            eng::log("game_user.country_list: a country without an id, skipped");
            continue;
        }
        // A country whose status is not 0, or that is full, gets no page and so cannot be picked.
        if (eng::vInt(country, "status") != 0 || eng::vBool(country, "is_full")) continue;
        auto* page = eng::ui::Layout::create();
        page->setName("countryPage");
        page->setContentSize(countryPageView->getContentSize());
        page->setTag(id);
        page->addChild(pictureAtHalfSize("new/public/flag_big" + std::to_string(id) + ".png"));
        countryPageView->addPage(page);
        ++pages;
    }
    countryPageView->insertPage(templatePage_.get(), pages / 2);
    countryPageView->setCurPageIndex(pages / 2);
}

// Rebuilds the pages for one sex and opens a random one, index 0 to 27 for male and 0 to 9 for
// female. An earlier head choice is lost.
void CreateRole::fillHeadPages(bool male) {
    headPageView->removeAllPages();
    const int count = male ? kMaleHeads : kFemaleHeads;
    for (int i = 1; i <= count; ++i) {
        auto* page = eng::ui::Layout::create();
        page->setName("headPage");
        page->setContentSize(headPageView->getContentSize());
        // Picture i sits on page i - 1, so sendCreate adds 1 to the page index: index 4 among the
        // male heads is sent as "male5". Another page order would send the wrong picture.
        page->setTag(i);
        page->addChild(pictureAtHalfSize(gGetHeroHeadPath((male ? "male" : "female") + std::to_string(i), false)));
        headPageView->addPage(page);
    }
    headPageView->setCurPageIndex(std::rand() % count);
}

void CreateRole::onEnter() {
    eng::Layer::onEnter();
    getRandomName(1);
}

void CreateRole::onExit() {
    // Leaving after the new role's "game_user.info" (the dispatcher opens the next scene).
    if (roleCreated_) {
        auto* user = UserInfo::getInstance();
        // An id of 0 or an unchanged id means that no new profile has arrived. With 0 noted before
        // and 4711 now, the report goes out. Clearing the flag afterwards keeps a second exit from
        // reporting again.
        if (user->id != 0 && user->id != roleIdBefore_) reportNewRole();
        roleCreated_ = false;
    }
    eng::Layer::onExit();
}

void CreateRole::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    // The device's back key goes to the channel's exit, while the back button on the screen asks
    // about returning to the login.
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

// Makes two check boxes act as one choice. A tap on the box already checked arrives as an unselect
// event; the box is checked again and the head pages stay, so the chosen head is kept.
void CreateRole::checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    const bool selected = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    if (sender == maleBox) {
        maleBox->setSelected(true);
        if (selected) {
            femaleBox->setSelected(false);
            fillHeadPages(true);
        }
    } else if (sender == femaleBox) {
        femaleBox->setSelected(true);
        if (selected) {
            maleBox->setSelected(false);
            fillHeadPages(false);
        }
    }
}

void CreateRole::turn(eng::ui::PageView* view, int step) {
    const ssize_t next = view->getCurPageIndex() + step;
    // Turning stops at both ends and does not wrap around; a view without pages never scrolls.
    if (next < 0 || next >= view->getPageCount()) return;
    view->scrollToPage(next);
}

void CreateRole::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    switch (button->getTag()) {
    case kBuild: sendCreate(); break;
    case kChoose: {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        ChooseBox* box = running ? ChooseBox::create() : nullptr;
        if (!box) break;
        // The box opens with the current character; the pick comes back to chooseBoxCallBack as
        // the tag of the node it passes.
        box->setParams(this, callfuncN_selector(CreateRole::chooseBoxCallBack), g_getText("select_character_pls"),
                       g_swordmanCharacterMap, chosenCharacter);
        running->addChild(box, 1000);
        break;
    }
    case kRandom: getRandomName(maleBox->isSelected() ? 1 : 0); break;
    case kBack:
        g_addWarnBox(g_getText("goto_login_ask"), this, callfuncN_selector(CreateRole::gotoLoginCallBack), 0);
        break;
    case kHeadLeft: turn(headPageView, -1); break;
    case kHeadRight: turn(headPageView, 1); break;
    case kCountryLeft: turn(countryPageView, -1); break;
    case kCountryRight: turn(countryPageView, 1); break;
    default: break;
    }
}

// Checks the nickname first and sends nothing if it is empty or refused; the popup tells the
// player why. The other values are read from the widgets at the moment of sending.
void CreateRole::sendCreate() {
    const std::string nickname = nicknameBox->getText();
    if (nickname.empty()) {
        g_addPopBox(g_getText("input_nickname_pls"), true);
        return;
    }
    // A "*" in the filter's output is taken as the sign of a forbidden word, so the whole name is
    // refused and not sent with the word masked.
    if (Filter::wordFilter(nickname).find('*') != std::string::npos) {
        g_addPopBox(g_getText("string_illegall"), true);
        return;
    }
    eng::ui::Widget* countryPage = countryPageView->getPage(countryPageView->getCurPageIndex());
    const int countryTag = countryPage ? countryPage->getTag() : 0;
    // Both a missing page and a page with tag 0 end up as -1; any other tag is sent as the country
    // id.
    chosenCountry = countryTag == 0 ? -1 : countryTag;
    const bool male = maleBox->isSelected();

    VariantMap params;
    params["nick_name"] = eng::Variant(nickname);
    params["secret"] = eng::Variant(hiddenBox->getText());
    params["sex"] = eng::Variant(male ? 1 : 0);
    params["country"] = eng::Variant(chosenCountry);
    params["image"] = eng::Variant((male ? "male" : "female") +
                                   std::to_string(static_cast<int>(headPageView->getCurPageIndex()) + 1));
    params["token"] = eng::Variant(UserInfo::getInstance()->push_token);
    params["characters"] = eng::Variant(chosenCharacter);
    MyListener::getInstance()->sendExtensionMessage("game_user.create_role", &params, this,
                                                    reply_selector(CreateRole::createRoleCallBack), true);
}

void CreateRole::chooseBoxCallBack(eng::Node* node) {
    if (!node) return;
    chosenCharacter = node->getTag();
    auto it = g_swordmanCharacterMap.find(chosenCharacter);
    // A character missing from the map clears the button's title, but it is still stored and would
    // be sent.
    chooseButton->setTitleText(it != g_swordmanCharacterMap.end() ? it->second : "");
    explainText->setString(g_getText("hero_char_desc" + std::to_string(chosenCharacter)));
}

void CreateRole::getRandomName(int male) {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    // Seeds the generator with the clock in milliseconds, cut to its low 32 bits. The seconds are
    // widened before the multiplication, which would overflow 32 bits.
    std::srand(static_cast<unsigned>((static_cast<unsigned long long>(now.tv_sec) * 1000 +
                                      static_cast<unsigned long long>(now.tv_usec) / 1000) &
                                     0xffffffffULL));
    const eng::VariantList lists = eng::FileUtils::getInstance()->getValueVectorFromFile("new/plist/name.plist");
    // The file must hold the surnames first, then the male and the female name parts. With fewer
    // lists the nickname box keeps its text.
    if (lists.size() < 3) {
        eng::log("new/plist/name.plist: expected three name lists, found %zu", lists.size());
        return;
    }
    std::string name = pick(lists[0].asList(), 255);
    const eng::VariantList& parts = lists[male ? 1 : 2].asList();
    const int limit = male ? 150 : 100;
    // The two parts are drawn independently from the same list, so a name can repeat one.
    name += pick(parts, limit);
    name += pick(parts, limit);
    nicknameBox->setText(name);
}

// False means the reply belongs to another command. A message in the reply counts as a refusal: it
// is shown, and neither the report flag nor the push alias is touched.
bool CreateRole::createRoleCallBack(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "game_user.create_role") return false;
    const std::string message = eng::vString(eng::vMap(*reply, "params"), "message");
    if (!message.empty()) {
        g_addPopBox(message, true);
        return true;
    }
    // The report waits for the new role's own profile.
    roleCreated_ = true;
    // The old id has to be noted now, before the new profile replaces it; onExit has nothing else
    // to compare with.
    roleIdBefore_ = UserInfo::getInstance()->id;

    auto* store = eng::UserDefault::getInstance();
    const std::string email = store->getStringForKey("email_account");
    const std::string guest = store->getStringForKey("tmp_account");
    // A stored e-mail account takes precedence over a guest account; with neither, no alias is
    // set.
    if (!email.empty()) PluginChannel::getInstance()->setAlias(aliasFromEmail(email));
    else if (!guest.empty()) PluginChannel::getInstance()->setAlias(guest);
    return true;
}

// Reports for three channel ids only. The report is built from the current profile, so it must not
// be called before the new role's data is in.
void CreateRole::reportNewRole() {
    const std::string channel = PluginChannel::getInstance()->getChannelId();
    if (channel != "000023" && channel != "000003" && channel != "111226") return;
    PluginChannel::getInstance()->submitLoginGameRole(UserInfo::getInstance()->roleReport("2"));
}

std::string CreateRole::aliasFromEmail(const std::string& email) {
    std::string alias = email;
    for (char mark : {'@', '.'}) {
        const size_t at = alias.rfind(mark);
        if (at != std::string::npos && at != 0) alias.erase(at, 1);
    }
    return alias;
}

void CreateRole::gotoLoginCallBack(eng::Node*) { BaseSet::logout(); }
