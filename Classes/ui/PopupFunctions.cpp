/*
 * Puts message and confirmation boxes on the running scene, each filled in before it is added
 * because entering the scene starts its behaviour. The functions that use a tag first remove the
 * child that holds it, so a newer box takes the older one's place. The others add their box beside
 * whatever is already there.
 */
#include "ui/PopupFunctions.h"

#include "platform/engine/Director.h"
#include "ui/PopBox.h"
#include "ui/WarnBox.h"

namespace {
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

PopBox* newPopBox(const std::string& text, bool autoClose) {
    PopBox* box = PopBox::create();
    if (!box) return nullptr;
    box->setPopBoxLabel(text);
    // Has to precede addChild: PopBox::onEnter reads the flag once, to decide whether to start the
    // closing timer.
    box->isAutoClose = autoClose;
    return box;
}

// Starts at scale 0: its entrance bounce grows it.
WarnBox* newWarnBox(const std::string& text) {
    WarnBox* box = WarnBox::create();
    if (!box) return nullptr;
    box->setWarnBoxLabel(text);
    box->panel->setScale(0);
    return box;
}
} // namespace

void g_addPopBox(const std::string& text, bool autoClose) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    // This removal does not pass through removeSelf; the old box's destructor drops its pending
    // timer.
    scene->removeChildByTag(kPopBoxTag, true);
    if (PopBox* box = newPopBox(text, autoClose)) scene->addChild(box, kPopupZOrder, kPopBoxTag);
}

void g_addPopBox(const std::string& text, eng::Ref* target, eng::SEL_CallFuncN callback, int tag, bool autoClose) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    PopBox* box = newPopBox(text, autoClose);
    if (!box) return;
    box->setCallBackFunc(target, callback, tag);
    // Without the tag, a later plain pop-up cannot remove this box before its callback has run.
    scene->addChild(box, kPopupZOrder);
}

void g_addWarnBox(const std::string& text, eng::Ref* target, eng::SEL_CallFuncN callback, int tag) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    scene->removeChildByTag(kWarnBoxTag, true);
    WarnBox* box = newWarnBox(text);
    if (!box) return;
    box->setCallBackFunc(target, callback, tag);
    scene->addChild(box, kPopupZOrder, kWarnBoxTag);
}

void g_addWarnBox(const std::string& text) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    if (WarnBox* box = newWarnBox(text)) scene->addChild(box, kPopupZOrder);
}

void g_addWarnBox4Quit(const std::string& text) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    // Shares its tag with the targeted confirmation box, so the quit question and such a box
    // replace each other.
    scene->removeChildByTag(kWarnBoxTag, true);
    if (WarnBox* box = newWarnBox(text)) scene->addChild(box, kPopupZOrder, kWarnBoxTag);
}
