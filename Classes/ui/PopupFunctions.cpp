#include "ui/PopupFunctions.h"

#include "platform/engine/Director.h"
#include "ui/PopBox.h"
#include "ui/WarnBox.h"

namespace {
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }
} // namespace

void g_addPopBox(const std::string& text, bool autoClose) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    scene->removeChildByTag(kPopBoxTag, true);
    PopBox* box = PopBox::create();
    if (!box) return;
    box->setPopBoxLabel(text);
    box->isAutoClose = autoClose;
    scene->addChild(box, kPopupZOrder, kPopBoxTag);
}

void g_addPopBox(const std::string& text, eng::Ref* target, eng::SEL_CallFuncN callback, int tag, bool autoClose) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    PopBox* box = PopBox::create();
    if (!box) return;
    box->setPopBoxLabel(text);
    box->isAutoClose = autoClose;
    box->setCallBackFunc(target, callback, tag);
    scene->addChild(box, kPopupZOrder);
}

void g_addWarnBox(const std::string& text, eng::Ref* target, eng::SEL_CallFuncN callback, int tag) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    scene->removeChildByTag(kWarnBoxTag, true);
    WarnBox* box = WarnBox::create();
    if (!box) return;
    box->setWarnBoxLabel(text);
    box->panel->setScale(0);
    box->setCallBackFunc(target, callback, tag);
    scene->addChild(box, kPopupZOrder, kWarnBoxTag);
}

void g_addWarnBox(const std::string& text) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    WarnBox* box = WarnBox::create();
    if (!box) return;
    box->setWarnBoxLabel(text);
    box->panel->setScale(0);
    scene->addChild(box, kPopupZOrder);
}

void g_addWarnBox4Quit(const std::string& text) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    scene->removeChildByTag(kWarnBoxTag, true);
    WarnBox* box = WarnBox::create();
    if (!box) return;
    box->setWarnBoxLabel(text);
    box->panel->setScale(0);
    scene->addChild(box, kPopupZOrder, kWarnBoxTag);
}
