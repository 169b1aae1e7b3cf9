#pragma once
// The bridge to the application's Java photo picker: the path of the last photo it delivered, the
// album-or-camera chooser that asks it for one, and the native entry through which it hands the
// picked file's path back (on a Java thread). A delivered photo shows as a 200 x 200 thumbnail on
// the open new-post window, else on the open reply window.
#include <string>

#include "platform/engine/Node.h"

class AndroidUpload {
public:
    // The Java class and its members, as the application's Java part names them.
    static constexpr const char* kJavaClass = "com/vesk/game/PhotoTestClass";
    static constexpr const char* kMethodSignature = "()Ljava/lang/Object;";
    static constexpr float kThumbnailSide = 200.f;

    static AndroidUpload* getInstance();

    // Offers album (key 0, preselected) and camera (key 1) for a writing screen, on the running scene.
    static void showPhotoSourceChooser(eng::Node* screen);
    // The chooser's result: key 0 asks the album, key 1 the camera, any other key nothing.
    void chooseBoxCallBack(eng::Node* chosen);

    // The native entry's body: the path as UTF-8 text, on whatever thread the Java side calls it;
    // the rest runs on the main thread.
    static void setPhoto(const std::string& utf8Path);
    // Main-thread part: stores the path and schedules the thumbnail on the open writing screen.
    void deliverOnMainThread(const std::string& path);

    // Adds the stored photo's top-left square, 200 x 200 points, to screen at position.
    void addThumbnail(eng::Node* screen, const eng::Vec2& position);

    const std::string& getPath() const { return path_; }

private:
    AndroidUpload() = default;
    std::string path_;
};
