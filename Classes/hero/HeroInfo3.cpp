/*
 * Fills an ItemGrid with equipment boxes and opens the detail pop-up for the one tapped. The grid
 * does the layout and paging, while this page supplies the pieces, the look of a cell and the
 * touch callbacks. The piece id given to each cell comes back as the box's tag, which links a tap
 * to its piece. setUp has to run before the first build.
 */
#include "hero/HeroInfo3.h"

#include <new>

#include "core/DataCacheManager.h"
#include "equipment/PackageEquip.h"
#include "hero/HeroEpInfo.h"
#include "hero/HeroInfoTab.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/ScreenLayout.h"

// clang-format off
const ItemGridStyle HeroInfo3::kGridStyle = {
    "HeroInfo3", CellTagRule::PieceId, "new/package/propBox1.png", "new/package/propBox2.png",
    eng::Vec2(4, 310), eng::Size(110, 155), eng::Vec2(16, 36), -1, 1, 130, 0, true, -1, -1,
    false, nullptr, 0, true, true, eng::Vec2(0, 0)};
// clang-format on

HeroInfo3::HeroInfo3() : grid(kGridStyle) {}
HeroInfo3::~HeroInfo3() = default;

HeroInfo3* HeroInfo3::create(int heroId) {
    auto* page = new (std::nothrow) HeroInfo3();
    if (page && page->init(heroId)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool HeroInfo3::init(int id) {
    if (!eng::Layer::init()) return false;
    heroId = id;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_info_3.json");
    grid.setUp(root, this, pagevieweventselector(HeroInfo3::pageViewEvent));
    grid.pageIndex = 0;
    showEquipmentInfo();
    return true;
}

// The guide hole follows the window width: at 960 its x is 160 + 150 = 310.
void HeroInfo3::onEnter() {
    eng::Layer::onEnter();
    HeroInfoTab* tab = HeroInfoTab::of(this);
    if (!tab || !GuideStep::isAt("ZBJD")) return;
    const float width = eng::Director::getInstance()->getWinSize().width;
    GuideStep::show(tab, kGuideTag, 2, this, toucheventselector(HeroInfo3::clipCallBack),
                    eng::Vec2((width - 640) / 2 + 150, 625), "guide_to_zbjd7");
}

eng::ui::Widget* HeroInfo3::getPicWithTwoLine(const EquipmentProduct* piece, int x, int y) {
    return PackageEquip::getPicWithTwoLine(piece, x, y);
}

void HeroInfo3::showEquipmentInfo() {
    // The cell maker captures this local list by reference, so it must not be kept or called after
    // the method returns.
    const std::vector<EquipmentProductPtr> pieces = DataCacheManager::getInstance()->getIdentifiedEquipmentProducts();
    grid.build(
        static_cast<int>(pieces.size()),
        [&](int place, const eng::Vec2& at) {
            const EquipmentProduct* piece = pieces[static_cast<size_t>(place)].get();
            return ItemGrid::Cell{piece->id, getPicWithTwoLine(piece, static_cast<int>(at.x), static_cast<int>(at.y)),
                                  piece->getName(), 0};
        },
        this, toucheventselector(HeroInfo3::btnEndTouchEvent));
}

// The page is remembered before the rebuild, which otherwise would have no page to return to.
void HeroInfo3::refreshPageView() {
    grid.rememberPage();
    showEquipmentInfo();
}

void HeroInfo3::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) { grid.turned(type); }

void HeroInfo3::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* box = dynamic_cast<eng::ui::Button*>(sender);
    HeroInfoTab* tab = HeroInfoTab::of(this);
    if (!box || !tab) return;
    grid.select(box);
    // heroId is read at the tap, so the pop-up gets the hero the window shows at that time.
    tab->addPopup(HeroEpInfo::create(box->getTag(), heroId));
}

// A tap on the guide hole counts as a tap on the first box. With no pieces there is no first box,
// and the guide is simply removed.
void HeroInfo3::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (HeroInfoTab* tab = HeroInfoTab::of(this)) GuideStep::dismiss(tab, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node && node->getTag() == 2)
        if (eng::ui::Button* first = grid.firstCell()) btnEndTouchEvent(first, type);
}
