#pragma once
// The record forms read from views into a list's text, so that the cache's writers read each
// record where it stands. A pool, when given, holds the new record and the parts it holds. The
// public fromRecord functions read through these.
#include <string_view>

#include "core/Hero.h"
#include "core/PlayerRecords.h"
#include "core/RecordPool.h"
#include "core/TextTable.h"

namespace records {

PropertyUsedPtr readPropertyUsed(std::string_view text, RecordPool* pool = nullptr);
UserProPtr readUserPro(std::string_view text, RecordPool* pool = nullptr);
ManorPtr readManor(std::string_view text, RecordPool* pool = nullptr);
EquipmentProductPtr readEquipmentProduct(std::string_view text, RecordPool* pool = nullptr);
bool readCityStatus(std::string_view text, CityStatus* out);
HeroPtr readHero(std::string_view text, RecordPool* pool = nullptr);

// Calls record(view) for each record of a "!"-separated list; an empty text is a list without records.
template <typename F>
void forEachRecord(std::string_view list, F&& record) {
    if (!list.empty()) g_forEachPiece(list, '!', record);
}

}  // namespace records
