/*
 * Asks the server for the country's food log as soon as the layer is built and, when the reply
 * comes, fills one list row a record through the template rows that init attached.
 */
#include "country/ViewRecords.h"

#include "core/MyListener.h"
#include "ui/ScreenLayout.h"

bool ViewRecords::init() {
    if (!BaseLayer::init()) return false;
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/viewrecords.json"));
    if (!imageBg) return false;
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    // Attached before the request goes out, because the reply's handler refills the list through
    // rows.
    rows.attach(listView1);
    isNested = true;
    eng::VariantMap params;
    MyListener::getInstance()->sendExtensionMessage("country.dispatch_food_list", &params, this,
                                                    reply_selector(ViewRecords::getRecordsCallBack), true);
    return true;
}

bool ViewRecords::getRecordsCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "country.dispatch_food_list");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const eng::VariantList& records = eng::vList(*params, "array");
    std::vector<eng::ui::Widget*> shown = rows.refill(records.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const eng::VariantMap empty;
        // An entry that is not a map is read as an empty record, so the rows stay in step with the
        // indexes of the array.
        const eng::VariantMap& record = records[i].getType() == eng::Variant::Type::MAP ? records[i].asMap() : empty;
        g_setRowText(shown[i], "txtRecord", record, "log");
        g_layoutChild<eng::ui::Text>(shown[i], "txtRecord")->setFontSize(22);
    }
    return true;
}
