#include "country/PagedDialog.h"

#include "ui/ScreenLayout.h"

bool PagedDialog::initPaged(const std::string& layout, PagedListConfig config, SEL_ReplyHandler handler,
                            const eng::Vec2& boxAt) {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout(layout));
    if (!imageBg) imageBg = g_layoutChild<eng::ui::ImageView>(this, "imageBg");
    listView1 = paging.build(this, handler, std::move(config), imageBg, boxAt, this,
                             toucheventselector(PagedDialog::btnEndTouchEvent));
    txtPage = paging.label();
    pageBox = paging.box();
    // Every dialog sets the made part of each row it fills: kept parts need not be made again.
    rows.attach(listView1, "", TemplateRows::MadeParts::KEPT);
    // Opened over the country window, which still hides the main menu's bottom bar.
    isNested = true;
    paging.ask(1);
    return true;
}

void PagedDialog::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* button = dynamic_cast<eng::ui::Widget*>(sender)) paging.onButton(button->getTag());
}

std::string PagedDialog::placeOf(size_t i) const {
    return std::to_string(paging.placeOf(i, kPageSize));
}
