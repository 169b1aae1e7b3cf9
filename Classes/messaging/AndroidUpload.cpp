/*
 * Carries a photo request from a writing screen to the Java picker and the answer back. The
 * chooser's button reaches chooseBoxCallBack, which calls a static Java method; Java later calls
 * setPhoto, which moves the path to the main thread. There deliverOnMainThread stores it and
 * schedules a call on the open writing screen, and addThumbnail draws from the stored path. The
 * one instance holds only the last path, so a new photo replaces the one before.
 */
#include "messaging/AndroidUpload.h"

#include <map>

#include "core/TextTable.h"
#include "messaging/ForumReply.h"
#include "messaging/ForumWire.h"
#include "messaging/PostLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "ui/ChooseBox.h"
#include "worldmap/MainScene.h"

namespace {
// The chooser calls a member of a reference-counted target; this one hands the choice over.
class PhotoSourceTarget : public eng::Ref {
public:
    void chosen(eng::Node* button) { AndroidUpload::getInstance()->chooseBoxCallBack(button); }
};

PhotoSourceTarget* photoSourceTarget() {
    static PhotoSourceTarget* target = new PhotoSourceTarget();  // lives as long as the process
    return target;
}
} // namespace

AndroidUpload* AndroidUpload::getInstance() {
    // The native entry is registered once, on the first call. PhotoSourceTarget::chosen comes
    // through here before Java is asked for a photo, so the entry exists when the answer arrives.
    static AndroidUpload* instance = [] {
        auto* u = new AndroidUpload();
        eng::JavaBridge::getInstance()->registerNative(kJavaClass, "setPhoto", &AndroidUpload::setPhoto);
        return u;
    }();
    return instance;
}

void AndroidUpload::showPhotoSourceChooser(eng::Node* screen) {
    (void)screen;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    std::map<int, std::string> items{{0, g_getText("selec_from_album")}, {1, g_getText("selec_from_cameram")}};
    ChooseBox* box = ChooseBox::create();
    box->setParams(photoSourceTarget(), callfuncN_selector(PhotoSourceTarget::chosen),
                   g_getText("select_getphoto_type"), items, 0);
    scene->addChild(box, 1000);
}

void AndroidUpload::chooseBoxCallBack(eng::Node* chosen) {
    if (!chosen) return;
    const char* method = nullptr;
    if (chosen->getTag() == 0) method = "showPhotoByAlbum";
    else if (chosen->getTag() == 1) method = "showPhotoByCamera";
    // Any other tag leaves method null, and Java is not called.
    if (!method) return;
    eng::JavaBridge::getInstance()->callStaticStringMethod(kJavaClass, method, kMethodSignature);
}

void AndroidUpload::setPhoto(const std::string& utf8Path) {
    std::string path = utf8Path;  // the Java string's conversion, on the calling thread
    // The lambda holds its own copy of the path, since it runs after this call may have returned.
    eng::Scheduler::getInstance()->performFunctionInMainThread(
        [path] { AndroidUpload::getInstance()->deliverOnMainThread(path); });
}

void AndroidUpload::deliverOnMainThread(const std::string& path) {
    // Stored before the screen is looked up, so the path is kept even when no writing screen is
    // open, and is in place when the scheduled call runs.
    path_ = path;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    if (!menu) return;
    // The new-post window is tried first; a reply window gets the photo only when no new-post
    // window is found.
    if (auto* post = dynamic_cast<PostLayer*>(menu->getChildByTag(forum::kNewPostTag))) {
        post->scheduleOnce(schedule_selector(PostLayer::initTimerOnce), 0);
    } else if (auto* reply = dynamic_cast<ForumReply*>(menu->getChildByTag(forum::kReplyWindowTag))) {
        reply->scheduleOnce(schedule_selector(ForumReply::initTimerOnce), 0);
    }
}

void AndroidUpload::addThumbnail(eng::Node* screen, const eng::Vec2& position) {
    // The same file name may hold a newer photo.
    forum::dropPicture(path_);
    eng::Sprite* sprite = eng::Sprite::create(path_);
    if (!sprite) return;
    const eng::Size size = sprite->getContentSize();
    // Guards the division below against a picture without extent.
    if (size.width <= 0 || size.height <= 0) return;
    // Scales by the shorter side so that the photo fills the square. 800 x 400 gives scale 0.5,
    // and the texture rectangle below, measured before scaling, is 400 x 400, which shows as 200 x
    // 200.
    const float scale = size.width > size.height ? kThumbnailSide / size.height : kThumbnailSide / size.width;
    sprite->setScale(scale);
    sprite->setTextureRect(eng::Rect(0, 0, kThumbnailSide / scale, kThumbnailSide / scale));
    // With this anchor, position is the thumbnail's lower left corner.
    sprite->setAnchorPoint(eng::Vec2(0, 0));
    sprite->setPosition(position);
    sprite->setName("imgThumbnail");
    screen->addChild(sprite);
}
