#pragma once
// What the forum says to the operator's web service and reads back: the six action addresses and
// their tags, the two form bodies, the zone list, the write result, the picture downloads and
// their files on disk. Every forum screen goes through these, so the wire form lives in one place.
#include <functional>
#include <string>
#include <vector>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Node.h"

namespace forum {

constexpr int kPageSize = 10;

// Child tags on the main menu layer.
constexpr int kPostListTag = 6543;
constexpr int kPostWindowTag = 6542;
constexpr int kNewPostTag = 7654;
constexpr int kReplyWindowTag = 7653;

// Request tags; the list requests' tags are also their address prefixes.
extern const char* const kZoneListTag;
extern const char* const kBoardsTag;
extern const char* const kPostsTag;
extern const char* const kEntriesTag;
extern const char* const kWritePostTag;
extern const char* const kWriteReplyTag;

std::string zoneListAddress(const std::string& base);
std::string boardsAddress(const std::string& base, int zone);
std::string postsAddress(const std::string& base, int board, int page);
// order: 1 oldest first, 0 newest first.
std::string entriesAddress(const std::string& base, int post, int page, int order);
std::string writePostAddress(const std::string& base);
std::string writeReplyAddress(const std::string& base);

struct NewPost {
    std::string content;  // already through the word filter
    int countryId = 0;
    int modelId = 0;
    std::string poster;
    std::string title;  // already through the word filter
    int type = 0;
    std::string uuid;
};
struct NewReply {
    std::string content;
    int countryId = 0;
    int postId = 0;
    std::string replier;
    std::string uuid;
};
// Form bodies: pairs joined by "&" in ascending name order, values percent-encoded.
std::string newPostBody(const NewPost& post);
std::string newReplyBody(const NewReply& reply);

// The zones of a "result" text: each piece between commas as a decimal number (a piece that is no
// number reads 0), each number once, ascending. "" gives no zone.
std::vector<int> parseZones(const std::string& result);

// "totalCount" / 10 rounded up; a negative count counts as none.
int pageCount(int total);

// The first steps every forum reply handler takes: whose reply it is, then a transport failure,
// which shows "http_reconnect_ask" with retry on target as its closing callback.
enum class ReplyKind { Other, TransportFailure, Own };
ReplyKind checkReply(const eng::VariantMap* reply, const std::string& tag, eng::Ref* target,
                     eng::SEL_CallFuncN retry);

// A write reply: "success" wins over "fail"; their values are not read.
enum class WriteResult { Accepted, Refused, Neither };
WriteResult writeResult(const eng::VariantMap& reply);

// A writing window's reply: another's reply gives false; a transport failure asks to retry and gives
// false; otherwise "success" shows successKey (self-closing) and runs accepted, "fail" shows failKey,
// and it gives true.
bool handleWriteReply(eng::VariantMap* reply, const std::string& tag, eng::Ref* target, eng::SEL_CallFuncN retry,
                      const char* successKey, const char* failKey, const std::function<void()>& accepted);

// Only the space byte is blank; an empty text is blank.
bool isBlank(const std::string& text);

// A picture name from a reply that may go into an address: not empty, no "/", "..", "?", "#" or
// control byte.
bool isSafePictureName(const std::string& name);
// base + "upload/" (or "upload/B" for the full size) + the percent-encoded name; "" for an unsafe name.
std::string pictureAddress(const std::string& base, const std::string& name, bool fullSize);
// "<writable>/<tag>.png".
std::string picturePath(const std::string& tag);
// Forgets one picture file's texture and size, so that a reused file name is read afresh.
void dropPicture(const std::string& path);

// Sends a forum action: POST, with the reply going to handler on target.
void sendAction(const std::string& address, const std::string& tag, const std::string* body, eng::Ref* target,
                SEL_ReplyHandler handler);

} // namespace forum
