#pragma once
// The device the engine runs on: what turns a player's input into events before each frame and shows
// each frame after it is drawn. Headless (the default) it does neither; a desktop window does both.
#include <string>

namespace eng {

class Node;

class Device {
public:
    virtual ~Device() = default;
    // Start of every frame, also while the director is stopped (a device in the background still hears
    // that it is brought back).
    virtual void beginFrame() {}
    // After a frame was drawn.
    virtual void endFrame() {}
    // Hands an address to the system browser (headless: nothing beyond the engine's record).
    virtual bool openURL(const std::string&) { return true; }
    virtual bool isWindowed() const { return false; }
};

// Never null: the headless device unless another is set. Not owned.
Device* currentDevice();
// nullptr: headless again.
void setDevice(Device* device);

// What the device keyboard types into: the edit box or text field that has it open.
class TextInputTarget {
public:
    virtual void typeText(const std::string& utf8) = 0;
    virtual void typeBackspace() = 0;
    // The return key: editing ends.
    virtual void typeReturn() = 0;
    // The keyboard closed another way (a touch elsewhere, the back key): editing ends, without the return
    // key's own event.
    virtual void dismissKeyboard() { typeReturn(); }
    // The node that takes the typing; a target off the stage takes nothing.
    virtual Node* inputNode() = 0;

protected:
    ~TextInputTarget() = default;
};

// The target with the keyboard open, or null. A new target replaces the old one.
TextInputTarget* textInputTarget();
void setTextInputTarget(TextInputTarget* target);
// Forgets `target` if it is the current one (its keyboard closed, or it goes away).
void releaseTextInputTarget(TextInputTarget* target);

} // namespace eng
