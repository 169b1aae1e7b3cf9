#pragma once
// Menus: a layer of tappable items. A menu swallows the touches that land on one of its enabled, visible
// items; an item without a callback still takes the touch (a touch blocker). A hidden menu takes none.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;
    // An empty item; give it a content size to make an invisible tap area.
    static MenuItem* create();
    static MenuItem* create(const Callback& callback);
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    bool init() override;

    void setCallback(const Callback& callback) { callback_ = callback; }
    void setTarget(Ref* target, SEL_MenuHandler selector);
    bool hasCallback() const { return static_cast<bool>(callback_) || (selectorTarget_.wasSet() && selector_); }
    // Runs the callback with this item as the sender.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Tap area in the parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }
    std::string getTypeName() const override { return "MenuItem"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return MenuItem::create(); }
    void copyPropertiesFrom(const Node& other) override;
    Callback callback_;
    WeakRef<Ref> selectorTarget_; // usually the screen that owns the menu: not retained
    SEL_MenuHandler selector_ = nullptr;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item shown by sprites: normal, selected (pressed) and disabled images.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const Callback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback) {
        return create(normal, selected, nullptr, callback);
    }
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler sel);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    Node* getDisabledImage() const { return disabled_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    std::string getTypeName() const override { return "MenuItemSprite"; }

protected:
    void updateImages();
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const Callback& callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, const Callback& callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Ref* target, SEL_MenuHandler selector);
    std::string getTypeName() const override { return "MenuItemImage"; }
    std::string getDescriptionDetails() const override;

private:
    std::string normalFile_, selectedFile_, disabledFile_;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(MenuItem* item);
    static Menu* create(std::initializer_list<MenuItem*> items);
    template <class... More>
    static Menu* create(MenuItem* a, MenuItem* b, More*... more) {
        return create({a, b, more...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);
    void onEnter() override;
    void onExit() override;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsVertically(float padding = 5.f);
    void alignItemsHorizontally(float padding = 5.f);
    MenuItem* getSelectedItem() const { return selected_.get(); }
    EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }
    std::string getTypeName() const override { return "Menu"; }

protected:
    Node* createCloneInstance() const override { return Menu::create(); }
    MenuItem* itemForTouch(Touch* touch);
    bool onTouchBegan(Touch* t, Event* e) override;
    void onTouchMoved(Touch* t, Event* e) override;
    void onTouchEnded(Touch* t, Event* e) override;
    void onTouchCancelled(Touch* t, Event* e) override;

    RefPtr<EventListenerTouchOneByOne> listener_;
    WeakRef<MenuItem> selected_; // the item may go while a finger is on it
    bool tracking_ = false;
    bool enabled_ = true;
};

} // namespace eng
