/*
 * Turns forum actions into addresses and form bodies, and turns replies into small results the
 * screens can switch on. A request leaves through sendAction with a tag, and the reply is matched
 * by that same tag in checkReply before anything else in it is read. Writing screens go through
 * handleWriteReply, which adds the popups and runs the caller's step on success. Picture names
 * follow a separate path: they are checked, then percent-encoded into an address. Apart from the
 * constant tags and the engine's caches, the functions share no state.
 */
#include "messaging/ForumWire.h"

#include <cstdlib>
#include <set>

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "libhttp/RequestParam.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Texture.h"
#include "platform/ui/Picture.h"
#include "ui/PopupFunctions.h"

namespace forum {

const char* const kZoneListTag = "bbsmodel!showBbsZoneForClient";
// This prefix already ends in "zone=", so the number is simply appended: zone 3 ends the address
// with "zone=3".
const char* const kBoardsTag = "bbsmodel!showBbsmodelsForClientByZone?zone=";
const char* const kPostsTag = "bbspost!showPostsForClient?";
const char* const kEntriesTag = "bbsreply!showRepliesForClient?";
const char* const kWritePostTag = "bbspost!postFromClient";
const char* const kWriteReplyTag = "bbsreply!replyFromClient";

std::string zoneListAddress(const std::string& base) { return base + kZoneListTag; }

std::string boardsAddress(const std::string& base, int zone) { return base + kBoardsTag + std::to_string(zone); }

std::string postsAddress(const std::string& base, int board, int page) {
    return base + kPostsTag + "modelId=" + std::to_string(board) + "&pageNo=" + std::to_string(page);
}

std::string entriesAddress(const std::string& base, int post, int page, int order) {
    return base + kEntriesTag + "postId=" + std::to_string(post) + "&pageNo=" + std::to_string(page) +
           "&order=" + std::to_string(order);
}

std::string writePostAddress(const std::string& base) { return base + kWritePostTag; }
std::string writeReplyAddress(const std::string& base) { return base + kWriteReplyTag; }

std::string newPostBody(const NewPost& post) {
    RequestParam p;
    p.addParam("uuid", post.uuid);
    p.addParam("poster", post.poster);
    p.addParam("countryId", std::to_string(post.countryId));
    p.addParam("modelId", std::to_string(post.modelId));
    p.addParam("type", std::to_string(post.type));
    p.addParam("title", post.title);
    p.addParam("content", post.content);
    return p.toString("&");
}

std::string newReplyBody(const NewReply& reply) {
    RequestParam p;
    p.addParam("uuid", reply.uuid);
    p.addParam("replier", reply.replier);
    p.addParam("countryId", std::to_string(reply.countryId));
    p.addParam("content", reply.content);
    p.addParam("postId", std::to_string(reply.postId));
    return p.toString("&");
}

std::vector<int> parseZones(const std::string& result) {
    std::set<int> zones;
    // Without this return the closing take() would add a 0 for the empty piece.
    if (result.empty()) return {};
    std::string piece;
    auto take = [&] {
        zones.insert(std::atoi(piece.c_str()));
        piece.clear();
    };
    for (char c : result) {
        if (c == ',') take();
        else piece += c;
    }
    // The last piece has no comma after it and is taken here. "3,1,3" gives 1 and 3, while "2,"
    // gives 0 and 2 because the empty tail reads as 0.
    take();
    return {zones.begin(), zones.end()};
}

int pageCount(int total) {
    // The guard matters for negatives: -5 would otherwise leave a nonzero remainder and count as
    // one page. For positive totals, 20 gives 2 and 21 gives 3.
    if (total <= 0) return 0;
    return total / kPageSize + (total % kPageSize != 0 ? 1 : 0);
}

ReplyKind checkReply(const eng::VariantMap* reply, const std::string& tag, eng::Ref* target,
                     eng::SEL_CallFuncN retry) {
    // The null test must stay first, as the tag lookup dereferences the reply.
    if (!reply || eng::vString(*reply, "http_char_tag") != tag) return ReplyKind::Other;
    // Only the value 10 asks for a retry; a reply with another value here goes on as Own.
    if (eng::vfind(*reply, "kestra_local_error") && eng::vInt(*reply, "kestra_local_error") == 10) {
        g_addPopBox(g_getText("http_reconnect_ask"), target, retry, 0, false);
        return ReplyKind::TransportFailure;
    }
    return ReplyKind::Own;
}

WriteResult writeResult(const eng::VariantMap& reply) {
    if (eng::vfind(reply, "success")) return WriteResult::Accepted;
    if (eng::vfind(reply, "fail")) return WriteResult::Refused;
    return WriteResult::Neither;
}

bool handleWriteReply(eng::VariantMap* reply, const std::string& tag, eng::Ref* target, eng::SEL_CallFuncN retry,
                      const char* successKey, const char* failKey, const std::function<void()>& accepted) {
    // A transport failure stops here too, with its question already shown by checkReply.
    if (checkReply(reply, tag, target, retry) != ReplyKind::Own) return false;
    switch (writeResult(*reply)) {
    case WriteResult::Accepted:
        g_addPopBox(g_getText(successKey), true);
        // The callback may remove the window that is the target, so neither target nor retry is
        // touched after it.
        accepted();
        break;
    case WriteResult::Refused:
        g_addPopBox(g_getText(failKey), true);
        break;
    // No popup appears, yet the reply still counts as handled and the result is true.
    case WriteResult::Neither:
        break;
    }
    return true;
}

// A tab or line break counts as text, so a lone newline is not blank.
bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool isSafePictureName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // The unsigned type lets bytes from 0x80 up, as in UTF-8 names, pass; as signed values they
    // would fall below 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '?' || c == '#' || c == '\\') return false;
    return true;
}

std::string pictureAddress(const std::string& base, const std::string& name, bool fullSize) {
    // An empty address is the sign of a refused name, so callers must test for it before
    // downloading.
    if (!isSafePictureName(name)) return "";
    static const char* hex = "0123456789ABCDEF";
    std::string out = base + (fullSize ? "upload/B" : "upload/");
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Each remaining byte becomes % and two hex digits, high half first: a space, 0x20,
            // gives %20. The unsigned byte also keeps both table indexes within 0 to 15.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string picturePath(const std::string& tag) {
    std::string dir = eng::FileUtils::getInstance()->getWritablePath();
    // The slash is added only when missing; an empty directory stays empty, which leaves a
    // relative path.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + tag + ".png";
}

void dropPicture(const std::string& path) {
    // Both caches go by the path, so clearing just one would pair a new picture with old data.
    eng::TextureCache::getInstance()->removeTextureForKey(path);
    eng::ui::forgetPicture(path);
}

void sendAction(const std::string& address, const std::string& tag, const std::string* body, eng::Ref* target,
                SEL_ReplyHandler handler) {
    // A null body is passed on as null, which differs from an empty body.
    MyListener::getInstance()->sendHttpRequest(address, tag, true, body ? body->c_str() : nullptr, target, handler);
}

} // namespace forum
