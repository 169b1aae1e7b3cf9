/*
 * Turns six fixed lists of codes and text keys into maps of display texts. g_fillCodeMaps runs
 * each list through fill against one copy of globalString and adds up the keys not found;
 * g_codeText then looks up single codes. The maps are plain globals without a lock, so the fill
 * has to be finished before other code reads them.
 */
#include "login/CodeMaps.h"

#include <utility>
#include <vector>

#include "core/TextTable.h"
#include "platform/base/Log.h"

CodeMap g_countryStrMap;
CodeMap g_countryJobEnumMap;
CodeMap g_rankMap;
CodeMap g_swordmanStrategyMap;
CodeMap g_swordmanStatusMap;
CodeMap g_buildingTypeMap;

namespace {

using Entries = std::vector<std::pair<int, const char*>>;

const Entries kCountries = {{0, "country_fei"}, {1, "country_liang"}, {3, "country_you"}, {5, "country_xu"},
                            {6, "country_yi"},  {7, "country_jing"},  {8, "country_yang"}};
const Entries kBuildings = {{10, "bm_kuangchang"}, {20, "bm_linchang"}, {30, "bm_nongchang"},
                            {40, "bm_minju"},      {50, "bm_bingying"}, {60, "bm_jianzaosi"}};
const Entries kJobs = {{10, "bm_chengxiang"}, {20, "bm_sikong"},          {30, "bm_taiwei"},
                       {40, "bm_situ"},       {50, "bm_dadudu"},          {60, "bm_piaoqijiangjun"},
                       {70, "bm_tingwei"},    {80, "bm_taichang"},        {90, "bm_zhubu"}};
const Entries kRanks = {{5, "bm_jiandie"},        {10, "bm_youren"},     {20, "bm_guomin"}, {23, "bm_cishi"},
                        {27, "bm_zhoumu"},        {30, "bm_zhonglangjiang"}, {40, "bm_dajiangjun"},
                        {50, "bm_dasima"},        {60, "bm_gong"},       {65, "bm_guowang"}, {70, "bm_huangdi"}};
const Entries kStrategies = {{10, "bm_zuijin"}, {20, "bm_zuigao"}, {30, "bm_zuidi"},  {40, "bm_zuiduo"},
                             {50, "bm_zuishao"}, {60, "bm_zuida"}, {70, "bm_zuixiao"}};
const Entries kStatuses = {{10, "bm_weibianzhu"},    {20, "bm_daimingzhong"}, {30, "bm_chuzhengzhong"},
                           {40, "bm_zhandouzhong"}, {50, "bm_zhenwang"}};

// Missing keys do not stop the fill: without "bm_minju" in the table, code 40 stays out of the
// building map, the other five go in and the result is 1. A repeated fill counts the same gaps
// again.
int fill(CodeMap& map, const Entries& entries, const VariantMap& table) {
    int missing = 0;
    for (const auto& e : entries) {
        const Variant* text = eng::vfind(table, e.second);
        if (!text) {
            eng::log("code map: no text for %s (code %d)", e.second, e.first);
            ++missing;
            continue;
        }
        // emplace leaves an existing entry alone, where operator[] would overwrite its text.
        map.emplace(e.first, text->asString());
    }
    return missing;
}

}  // namespace

int g_fillCodeMaps() {
    // A copy, so nothing the fill does can touch the table itself.
    const VariantMap table = globalString;
    int missing = 0;
    missing += fill(g_countryStrMap, kCountries, table);
    missing += fill(g_buildingTypeMap, kBuildings, table);
    missing += fill(g_countryJobEnumMap, kJobs, table);
    missing += fill(g_rankMap, kRanks, table);
    missing += fill(g_swordmanStrategyMap, kStrategies, table);
    missing += fill(g_swordmanStatusMap, kStatuses, table);
    return missing;
}

std::string g_codeText(const CodeMap& map, int code) {
    // An empty result can also mean that the table's text for the code is itself empty.
    auto it = map.find(code);
    return it == map.end() ? std::string() : it->second;
}
