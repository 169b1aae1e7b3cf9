/*
 * Builds the level-up animation from cached sprite frames and plays the hero version of it on a
 * temporary layer of the running scene. The layer's tag is what the two ends share.
 * g_showHeroLevelUpEffect starts nothing while a child with that tag is there, and the last step
 * of its sequence calls Hero::removeEffect with the same tag, which lets the next effect start.
 */
#include "core/UpgradeEffect.h"

#include <cstdio>

#include "core/Hero.h"
#include "platform/engine/Engine.h"

const char* g_upgradePictureOfKind(int kind) {
    switch (kind) {
    case 10: return "shengji_jianzhu.png";
    case 20: return "shengji_zhugong.png";
    case 30: return "shengji_wujiang.png";
    case 40: return "shengji_zhuangbei.png";
    case 50: return "shengji_mingjiang.png";
    default: return nullptr;
    }
}

eng::Animate* getUpgradeAniWithType(int kind) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    std::vector<eng::SpriteFrame*> frames;
    for (int i = 1; i <= 7; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shengji_%d.png", i);
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName(name)) frames.push_back(f);
    }
    if (const char* picture = g_upgradePictureOfKind(kind))
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName(picture))
            for (int i = 0; i < 3; ++i) frames.push_back(f);
    // With all seven common frames and three copies of the picture the delay is 1.5 / 10 = 0.15 s,
    // so the picture stands for 0.45 s. A kind without a picture gives 1.5 / 7, about 0.21 s.
    float delay = frames.empty() ? 0.f : 1.5f / static_cast<float>(frames.size());
    return eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, delay, 1));
}

namespace {
const int kLevelUpEffectTag = 10010;
}

void g_showHeroLevelUpEffect() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildByTag(kLevelUpEffectTag)) return;
    auto* layer = eng::Layer::create();
    layer->setContentSize(eng::Size(10, 10));
    scene->addChild(layer, kLevelUpEffectTag, kLevelUpEffectTag);
    auto* sprite = eng::Sprite::create();
    sprite->setPosition(eng::Director::getInstance()->getWinSize().width - 200, 200);
    layer->addChild(sprite);
    sprite->runAction(eng::Sequence::create(getUpgradeAniWithType(30),
                                            eng::CallFunc::create([] { Hero::removeEffect(kLevelUpEffectTag); })));
}

void Hero::removeEffect(int tag) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    eng::Node* child = scene->getChildByTag(tag);
    if (!child) return;
    child->stopAllActions();
    scene->removeChildByTag(tag, true);
}
