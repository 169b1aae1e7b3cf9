/*
 * Builds a pop-up of tappable rows from a map and hands the chosen key back to a weakly held
 * target. init() binds the layout's widgets and takes the list's first item as the template that
 * setParams() fills and clones, so setParams() relies on init() having run. A choice made by tap
 * or by guide goes through selectRow(), which copies the row's tag into selectedKey. Confirming
 * writes that key onto the button, calls the target and closes the box.
 */
#include "ui/ChooseBox.h"

#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/ui/LayoutReader.h"
#include "ui/ClippingGuide.h"
#include "ui/ScreenLayout.h"

ChooseBox::~ChooseBox() = default;

bool ChooseBox::init() {
    if (!BaseLayer::init()) return false;
    target.reset();
    callback = nullptr;

    rootLayout = g_loadScreenLayout(this, "new/choose_box.json");
    frameImage = g_layoutChild<eng::ui::ImageView>(rootLayout, "imageBg");
    frameImage->setPosition(rootLayout->getContentSize().width / 2, rootLayout->getContentSize().height / 2);
    moveCloseItemByFrame(frameImage, 50, 50);

    titleText = g_layoutChild<eng::ui::Text>(frameImage, "textChoose");
    itemList = g_layoutChild<eng::ui::ListView>(frameImage, "listView1");
    // The layout's first row is both the pattern for cloning and the row of the first entry. A
    // plain button stands in when the list is empty, so templateRow itself is never null
    // afterwards.
    templateRow = dynamic_cast<eng::ui::Button*>(itemList->getItem(0));
    if (!templateRow) {
        eng::log("layout new/choose_box.json: listView1 has no row");
        templateRow = eng::ui::Button::create();
        itemList->pushBackCustomItem(templateRow);
    }
    templateRowText = g_layoutChild<eng::ui::Text>(templateRow, "txtItem");
    confirmButton = g_layoutChild<eng::ui::Button>(frameImage, "btnConfirm");
    cancelButton = g_layoutChild<eng::ui::Button>(frameImage, "btnCancel");

    templateRow->addTouchEventListener(this, toucheventselector(ChooseBox::btnItemCallBack));
    confirmButton->addTouchEventListener(this, toucheventselector(ChooseBox::buttonCallBack));
    cancelButton->addTouchEventListener(this, toucheventselector(BaseLayer::btnCloseCallBack));

    selectedKey = 0;
    isNested = true;
    return true;
}

void ChooseBox::onEnter() {
    BaseLayer::onEnter();
    // One pulse of 0.22 s in total that ends at scale 1.0, so the layout settles at its normal
    // size.
    rootLayout->runAction(eng::Sequence::create(eng::ScaleTo::create(0.06f, 1.05f), eng::ScaleTo::create(0.08f, 0.95f),
                                                eng::ScaleTo::create(0.08f, 1.0f)));
}

// With keys 3 and 7 and initialKey 7, the template becomes row 3 and one clone becomes row 7,
// shown selected. A second call would refill the template but append its clones below the old
// ones.
void ChooseBox::setParams(eng::Ref* t, eng::SEL_CallFuncN cb, const std::string& title,
                          const std::map<int, std::string>& entries, int initialKey) {
    target.reset(t);
    callback = cb;
    items = entries;
    titleText->setString(title);
    if (initialKey != 0) selectedKey = initialKey;

    bool first = true;
    for (const auto& entry : items) {
        eng::ui::Button* row = templateRow;
        eng::ui::Text* rowText = templateRowText;
        if (!first) {
            row = dynamic_cast<eng::ui::Button*>(templateRow->clone());
            row->addTouchEventListener(this, toucheventselector(ChooseBox::btnItemCallBack));
            rowText = g_layoutChild<eng::ui::Text>(row, "txtItem");
            itemList->pushBackCustomItem(row);
        }
        first = false;
        eng::log("%d;%s", entry.first, entry.second.c_str());
        // Tag, text and selection are set on clones too, because the template they copy already
        // carries the first entry's values. Key 0 is never preselected, since 0 stands for no
        // selection.
        row->setTag(entry.first);
        rowText->setString(entry.second);
        row->setSelected(initialKey != 0 && initialKey == entry.first);
    }

    if (GuideStep::isAt("CKBZ"))
        GuideStep::show(this, kGuideTag, 1, this, toucheventselector(ChooseBox::clipCallBack), eng::Vec2(320, 620),
                        "guide_to_ckbz2");
}

// Clears every row before marking one, so at most one stays selected. The row's tag must already
// hold its key.
void ChooseBox::selectRow(eng::ui::Button* tapped) {
    for (eng::ui::Widget* item : itemList->getItems())
        if (auto* row = dynamic_cast<eng::ui::Button*>(item)) row->setSelected(false);
    tapped->setSelected(true);
    selectedKey = tapped->getTag();
}

void ChooseBox::btnItemCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* tapped = dynamic_cast<eng::ui::Button*>(sender)) selectRow(tapped);
}

void ChooseBox::buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    button->setTag(selectedKey);
    // The callback may drop the caller's last hold on this box.
    eng::RefPtr<ChooseBox> keep(this);
    // Runs while the box is still attached to its parent. If the weakly held target is gone, the
    // box closes without reporting.
    if (callback && target.get()) (target.get()->*callback)(button);
    // The confirm button's own touch handling is still running: let the box go at the frame's end.
    retain();
    autorelease();
    stopAllActions();
    removeFromParentAndCleanup(true);
}

void ChooseBox::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button || type != eng::ui::TOUCH_EVENT_ENDED) return;
    // Both steps use the same tag, so the old overlay goes before the next is shown. Step 1
    // selects a row and points at the confirm button; step 2 runs the confirm path as if it had
    // been tapped.
    GuideStep::dismiss(this, kGuideTag);
    if (button->getTag() == 1) {
        // The guided flow needs a second row; with fewer it selects the only one there is.
        auto* row = dynamic_cast<eng::ui::Button*>(itemList->getItem(itemList->getItemsCount() > 1 ? 1 : 0));
        if (row) selectRow(row);
        GuideStep::show(this, kGuideTag, 2, this, toucheventselector(ChooseBox::clipCallBack), eng::Vec2(220, 380),
                        "guide_to_sure");
    } else if (button->getTag() == 2) {
        buttonCallBack(confirmButton, eng::ui::TOUCH_EVENT_ENDED);
    }
}
