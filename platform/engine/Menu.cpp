/*
 * Turns touches into button presses. A Menu holds items as children and one touch listener,
 * created in initWithArray and registered in onEnter. A touch that begins on an enabled, visible
 * item makes it the weakly held selected_ item; moves change or clear that choice, and lifting the
 * finger activates what is still chosen. Items keep pressed and enabled flags, from which the
 * sprite kinds pick the image to show. The tracking_ flag limits a menu to one finger at a time.
 */
#include "platform/engine/Menu.h"

#include <sstream>

#include "platform/engine/Director.h"

namespace eng {

// ---- MenuItem ----

MenuItem* MenuItem::create() {
    auto* m = new (std::nothrow) MenuItem();
    if (m && m->init()) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

MenuItem* MenuItem::create(const Callback& cb) {
    MenuItem* m = create();
    m->callback_ = cb;
    return m;
}

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler sel) {
    MenuItem* m = create();
    m->setTarget(target, sel);
    return m;
}

bool MenuItem::init() {
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    return true;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler sel) {
    selectorTarget_.reset(target);
    selector_ = sel;
}

// A callback, when set, wins over target and selector, which then do not run.
void MenuItem::activate() {
    if (!enabled_) return;
    RefPtr<Ref> keep(this); // the callback may remove the menu
    if (callback_) {
        // Runs a copy, since the callback may call setCallback on this item and would otherwise
        // destroy the function object while it is executing.
        auto cb = callback_;
        cb(this);
    } else if (Ref* t = selectorTarget_.get()) {
        if (selector_) {
            RefPtr<Ref> keepTarget(t);
            (t->*selector_)(this);
        }
    }
}

std::string MenuItem::getDescriptionDetails() const {
    std::string s;
    if (!enabled_) s += "disabled";
    if (!hasCallback()) s += s.empty() ? "no-callback" : " no-callback";
    return s;
}

void MenuItem::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    auto* m = static_cast<const MenuItem*>(&other);
    // The pressed flag is left out, and the copy calls the same target object as the source.
    callback_ = m->callback_;
    selectorTarget_ = m->selectorTarget_;
    selector_ = m->selector_;
    enabled_ = m->enabled_;
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
    auto* m = new (std::nothrow) MenuItemSprite();
    if (m && m->initWithNormalSprite(normal, selected, disabled, cb)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler sel) {
    // The empty callback matters: activate would prefer a set one to the selector.
    MenuItemSprite* m = create(normal, selected, disabled, Callback());
    if (m) m->setTarget(target, sel);
    return m;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
    MenuItem::init();
    callback_ = cb;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (normal_) setContentSize(normal_->getContentSize());
    updateImages();
    return true;
}

// The image pointers are not retained; the child list keeps the nodes alive, so replace images
// through these setters and not with removeChild. A new image must have no parent, or addChild
// refuses it. Only the normal image sets the item's size, so the tap area stays the same while
// pressed.
void MenuItemSprite::setNormalImage(Node* n) {
    // Without this return, setting the same node again would remove and possibly destroy it before
    // adding it back.
    if (n == normal_) return;
    if (normal_) removeChild(normal_, true);
    normal_ = n;
    if (n) {
        n->setAnchorPoint(Vec2::ZERO);
        n->setPosition(Vec2::ZERO);
        addChild(n, 0, 1);
        setContentSize(n->getContentSize());
    }
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* n) {
    if (n == selectedImg_) return;
    if (selectedImg_) removeChild(selectedImg_, true);
    selectedImg_ = n;
    if (n) {
        n->setAnchorPoint(Vec2::ZERO);
        n->setPosition(Vec2::ZERO);
        addChild(n, 0, 2);
    }
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* n) {
    if (n == disabled_) return;
    if (disabled_) removeChild(disabled_, true);
    disabled_ = n;
    if (n) {
        n->setAnchorPoint(Vec2::ZERO);
        n->setPosition(Vec2::ZERO);
        addChild(n, 0, 3);
    }
    updateImages();
}

// Hides all three, then shows at most one. Disabled outranks pressed, and a missing disabled or
// selected image falls back to the normal one, so a pressed item without a selected image looks
// unchanged.
void MenuItemSprite::updateImages() {
    if (normal_) normal_->setVisible(false);
    if (selectedImg_) selectedImg_->setVisible(false);
    if (disabled_) disabled_->setVisible(false);
    if (!enabled_) {
        if (disabled_) disabled_->setVisible(true);
        else if (normal_) normal_->setVisible(true);
    } else if (selected_ && selectedImg_) {
        selectedImg_->setVisible(true);
    } else if (normal_) {
        normal_->setVisible(true);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImages();
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& n, const std::string& s, const Callback& cb) {
    return create(n, s, "", cb);
}

MenuItemImage* MenuItemImage::create(const std::string& n, const std::string& s, const std::string& d,
                                     const Callback& cb) {
    auto* m = new (std::nothrow) MenuItemImage();
    if (!m) return nullptr;
    Node* normal = n.empty() ? nullptr : Sprite::create(n);
    Node* sel = s.empty() ? nullptr : Sprite::create(s);
    Node* dis = d.empty() ? nullptr : Sprite::create(d);
    m->initWithNormalSprite(normal, sel, dis, cb);
    m->normalFile_ = n;
    m->selectedFile_ = s;
    m->disabledFile_ = d;
    m->autorelease();
    return m;
}

MenuItemImage* MenuItemImage::create(const std::string& n, const std::string& s, Ref* target, SEL_MenuHandler sel) {
    return create(n, s, "", target, sel);
}

MenuItemImage* MenuItemImage::create(const std::string& n, const std::string& s, const std::string& d, Ref* target,
                                     SEL_MenuHandler sel) {
    MenuItemImage* m = create(n, s, d, Callback());
    if (m) m->setTarget(target, sel);
    return m;
}

std::string MenuItemImage::getDescriptionDetails() const {
    std::string s = "normal=" + normalFile_;
    std::string base = MenuItem::getDescriptionDetails();
    return base.empty() ? s : s + " " + base;
}

// ---- Menu ----

Menu* Menu::create() { return createWithArray({}); }
Menu* Menu::create(MenuItem* item) { return createWithArray({item}); }
Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new (std::nothrow) Menu();
    if (m && m->initWithArray(items)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    int z = 0;
    for (MenuItem* it : items) {
        // Later items get a higher z, and itemForTouch searches from the top, so they win where
        // items overlap. Null entries use up no z.
        if (it) addChild(it, z++);
    }
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    listener_.reset(l);
    return true;
}

void Menu::onEnter() {
    // The isRegistered test keeps a menu that leaves and comes back from adding its listener
    // twice.
    if (listener_ && !listener_->isRegistered())
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    Layer::onEnter();
}

void Menu::onExit() {
    if (MenuItem* item = selected_.get()) item->unselected();
    // Left set, tracking_ would make onTouchBegan refuse touches after the menu comes back.
    tracking_ = false;
    selected_.reset();
    Layer::onExit();
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    Vec2 p = touch->getLocation();
    const auto& kids = getChildren();
    // Goes from the last child to the first, topmost first. Disabled or hidden items are skipped,
    // so an enabled item beneath them can still be hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->hitTest(p)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* t, Event*) {
    if (tracking_ || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(t);
    if (!item) return false;
    selected_.reset(item);
    tracking_ = true;
    item->selected();
    return true;
}

// Sliding onto another item moves the press there; sliding off all of them leaves nothing
// selected, and lifting the finger then activates nothing.
void Menu::onTouchMoved(Touch* t, Event*) {
    MenuItem* now = itemForTouch(t);
    MenuItem* old = selected_.get();
    if (now == old) return;
    if (old) old->unselected();
    selected_.reset(now);
    if (now) now->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The callback may drop the menu, so it holds itself until the method returns.
    RefPtr<Menu> keep(this);
    tracking_ = false;
    MenuItem* item = selected_.get();
    // State is cleared before activate, so the callback finds a menu ready for a new touch.
    selected_.reset();
    // The lift position is not tested again. An item taken out of the menu during the press is not
    // activated.
    if (item && item->getParent() == this) {
        RefPtr<MenuItem> keepItem(item);
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    tracking_ = false;
    if (MenuItem* item = selected_.get()) item->unselected();
    selected_.reset();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding leaves gaps only between items. Heights 40 and 20 with padding 5 give h
    // = 65; the first centre lands at 32.5 - 20 = 12.5, the second at -12.5 - 10 = -22.5, and the
    // column spans 32.5 to -32.5. These are centres only for items with a middle anchor, as
    // MenuItem::init sets.
    float h = -padding;
    for (Node* c : getChildren()) h += c->getContentSize().height * c->getScaleY() + padding;
    float y = h / 2.f;
    for (Node* c : getChildren()) {
        float ch = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - ch / 2.f);
        y -= ch + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Widths 30 and 50 with padding 10 give w = 90: x starts at -45, and the centres land at -30
    // and 20.
    float w = -padding;
    for (Node* c : getChildren()) w += c->getContentSize().width * c->getScaleX() + padding;
    float x = -w / 2.f;
    for (Node* c : getChildren()) {
        float cw = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + cw / 2.f, 0);
        x += cw + padding;
    }
}

} // namespace eng
