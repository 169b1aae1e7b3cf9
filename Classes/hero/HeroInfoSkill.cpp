/*
 * Builds a hero skill's pop-up in one go inside init, from a screen layout, a cached property
 * record and a picture file named after the skill id. create hands the result out autoreleased, or
 * deletes it when init fails. Nothing is refreshed afterwards: the confirm button is the one
 * control wired up here, and its touch is passed on to the close button's handler.
 */
#include "hero/HeroInfoSkill.h"

#include <new>

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "ui/ScreenLayout.h"

HeroInfoSkill* HeroInfoSkill::create(int skillId) {
    auto* layer = new (std::nothrow) HeroInfoSkill();
    if (layer && layer->init(skillId)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void HeroInfoSkill::onEnter() { BaseLayer::onEnter(); }

bool HeroInfoSkill::init(int id) {
    if (!BaseLayer::init()) return false;
    skillId = id;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_info_skill.json");
    frameImage = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frameImage->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
    moveCloseItemByFrame(frameImage, 50, 50);

    picturePlace = g_layoutChild<eng::ui::ImageView>(frameImage, "imgSkill");
    nameText = g_layoutChild<eng::ui::Text>(frameImage, "txtName");
    infoList = g_layoutChild<eng::ui::ListView>(frameImage, "listView1");
    infoList->setBounceEnabled(true);
    infoList->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    // An empty list, or a first item that is no text, gives null here; the fallback text appended
    // below keeps infoText usable for the setString calls further down.
    infoText = dynamic_cast<eng::ui::Text*>(infoList->getItem(0));
    if (!infoText) {
        infoText = eng::ui::Text::create();
        infoList->pushBackCustomItem(infoText);
    }
    confirmButton = g_layoutChild<eng::ui::Button>(frameImage, "btnConfirn");
    confirmButton->addTouchEventListener(this, static_cast<eng::ui::SEL_TouchEvent>(&HeroInfoSkill::buttonCallBack));

    // A skill pop-up always lies over another screen.
    isNested = true;

    if (PropertyPtr skill = DataCacheManager::getInstance()->getProperty(id)) {
        nameText->setString(skill->name);
        infoText->setString(skill->info);
    } else {
        nameText->setString("");
        infoText->setString("");
    }

    skillPicture = eng::Sprite::create(g_formatString("new/pic/skill/%d.png", {id}));
    skillPicture->setPosition(picturePlace->getPosition());
    const float width = skillPicture->getContentSize().width;
    // One factor for both axes keeps the proportions: a picture 200 wide gets 100 / 200 = 0.5. A
    // width of 0 is skipped because it would divide by zero.
    if (width > 0) skillPicture->setScale(kPictureWidth / width);
    frameImage->addChild(skillPicture, kPictureZOrder);
    return true;
}

void HeroInfoSkill::buttonCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED) return;
    btnCloseCallBack(closeButton, eng::ui::TouchEventType::ENDED);
}
