/*
 * Keeps the forum in memory and turns each web action into a JSON or picture answer. load fills
 * zones and posts once from a file; answer then picks the method by the action's name, and that
 * method checks its parameters, takes the lock and builds the reply. The lock covers zones, posts
 * and the next post id, so that reads and writes from several threads do not mix. Two orders hold
 * throughout: posts run newest first, and the entries of a post run oldest first with the post
 * itself in front.
 */
#include "tools/devserver/DevForum.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/base/Log.h"
#include "tools/devserver/PlainJson.h"

namespace devserver {

namespace {

constexpr int kPageSize = 10;

// Takes ownership: the tree is deleted here, so a caller must not touch it afterwards. The text
// from cJSON is a separate allocation and is released with cJSON_free.
std::string print(cJSON* j) {
    char* s = cJSON_PrintUnformatted(j);
    std::string out = s ? s : "null";
    cJSON_free(s);
    cJSON_Delete(j);
    return out;
}

DevForum::Answer error(int status, const std::string& message) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, "res", 1);
    cJSON_AddStringToObject(o, "message", message.c_str());
    return {status, print(o)};
}

// Status 200 in both cases: a refused write or an unknown post is told apart by the key,
// {"success":1} or {"fail":1}, while malformed requests go through error with a 4xx status.
DevForum::Answer verdict(bool ok) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, ok ? "success" : "fail", 1);
    return {200, print(o)};
}

// A missing member and one of another type both read as an empty text, so the callers need no
// check of their own; number does the same with its default.
std::string text(const cJSON* o, const char* key) {
    const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
    return cJSON_IsString(v) ? v->valuestring : "";
}

int number(const cJSON* o, const char* key, int def = 0) {
    const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
    return cJSON_IsNumber(v) ? v->valueint : def;
}

// The game's clock reads the server's seconds on the UTC+8 calendar; a new post is stamped on the same.
std::string now() {
    // Shifting the seconds by eight hours and formatting them as UTC gives the UTC+8 wall time
    // whatever time zone the machine is set to.
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

} // namespace

// The whole text must be a number: "12" is taken, while "12a", an empty value and 99999999999 are
// refused. *out is written only on success, so a caller's initial value survives a refusal.
bool DevForum::intParam(const Params& p, const char* key, int* out) {
    auto it = p.find(key);
    if (it == p.end() || it->second.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool DevForum::isPictureName(const std::string& name) {
    // With no slash in the allowed set and no leading dot, the name can only mean a file directly
    // inside the picture folder.
    if (name.empty() || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

bool DevForum::load(const std::string& file, const std::string& pictureDir, std::string* error) {
    std::string data;
    if (!readFile(file, data)) {
        if (error) *error = "cannot read " + file;
        return false;
    }
    cJSON* root = cJSON_ParseWithLength(data.data(), data.size());
    const cJSON* zones = cJSON_GetObjectItemCaseSensitive(root, "zones");
    const cJSON* posts = cJSON_GetObjectItemCaseSensitive(root, "posts");
    // One check serves for all bad input, since a failed parse gives a null root and cJSON's
    // lookups, type tests and delete accept null. Nothing has been stored by this point.
    if (!cJSON_IsObject(root) || !cJSON_IsArray(zones) || !cJSON_IsArray(posts)) {
        if (error) *error = file + " needs the arrays \"zones\" and \"posts\"";
        cJSON_Delete(root);
        return false;
    }
    std::lock_guard<std::mutex> lk(mu_);
    pictureDir_ = pictureDir;
    const cJSON* z = nullptr;
    cJSON_ArrayForEach(z, zones) {
        std::vector<Board>& list = zones_[number(z, "zone")];
        const cJSON* b = nullptr;
        cJSON_ArrayForEach(b, cJSON_GetObjectItemCaseSensitive(z, "boards")) list.push_back({number(b, "id"), text(b, "name")});
    }
    const cJSON* p = nullptr;
    cJSON_ArrayForEach(p, posts) {
        Post post;
        post.id = number(p, "id");
        post.board = number(p, "board");
        post.title = text(p, "title");
        post.type = number(p, "type", 10);
        post.postTime = text(p, "postTime");
        post.viewTimes = number(p, "viewTimes");
        const cJSON* e = nullptr;
        cJSON_ArrayForEach(e, cJSON_GetObjectItemCaseSensitive(p, "entries")) {
            post.entries.push_back(
                {text(e, "userName"), number(e, "countryId"), text(e, "replyTime"), text(e, "content"), text(e, "image")});
        }
        // posts and entries both take the first entry for granted (front, size minus one, begin
        // plus one), so a post without one must not get into the list.
        if (post.entries.empty()) {
            eng::log("devweb: forum post %d has no entries; skipped", post.id);
            continue;
        }
        // Keeps the next id above the highest one loaded: posts 3 and 7 leave 8 for the first new
        // post.
        if (post.id >= nextPostId_) nextPostId_ = post.id + 1;
        posts_.push_back(std::move(post));
    }
    cJSON_Delete(root);
    return true;
}

// The longer prefix "upload/B" has to be tested before "upload/". "upload/Ba.png" then reaches
// picture as "a.png" with fullSize set, which reads the file "Ba.png".
bool DevForum::answer(const std::string& action, const Params& query, const Params& form, bool formOk, Answer* out) {
    if (action == "bbsmodel!showBbsZoneForClient") *out = zones();
    else if (action == "bbsmodel!showBbsmodelsForClientByZone") *out = boards(query);
    else if (action == "bbspost!showPostsForClient") *out = posts(query);
    else if (action == "bbsreply!showRepliesForClient") *out = entries(query);
    else if (action == "bbspost!postFromClient") *out = writePost(form, formOk);
    else if (action == "bbsreply!replyFromClient") *out = writeReply(form, formOk);
    else if (action.compare(0, 8, "upload/B") == 0) *out = picture(action.substr(8), true);
    else if (action.compare(0, 7, "upload/") == 0) *out = picture(action.substr(7), false);
    else return false;
    return true;
}

DevForum::Answer DevForum::zones() const {
    std::lock_guard<std::mutex> lk(mu_);
    std::string list;
    // The map is ordered by zone number, so zones 2 and 1 are listed as "1,2"; with no zones the
    // result is an empty text.
    for (const auto& z : zones_) list += (list.empty() ? "" : ",") + std::to_string(z.first);
    cJSON* o = cJSON_CreateObject();
    cJSON_AddStringToObject(o, "result", list.c_str());
    return {200, print(o)};
}

DevForum::Answer DevForum::boards(const Params& query) const {
    int zone = 0;
    if (!intParam(query, "zone", &zone)) {
        eng::log("devweb: forum boards without a zone number");
        return error(400, "zone missing");
    }
    std::lock_guard<std::mutex> lk(mu_);
    cJSON* arr = cJSON_CreateArray();
    auto it = zones_.find(zone);
    // An unknown zone is no error; it gives an empty array.
    if (it != zones_.end()) {
        for (const Board& b : it->second) {
            cJSON* o = cJSON_CreateObject();
            cJSON_AddNumberToObject(o, "id", b.id);
            cJSON_AddStringToObject(o, "name", b.name.c_str());
            cJSON_AddItemToArray(arr, o);
        }
    }
    return {200, print(arr)};
}

DevForum::Answer DevForum::posts(const Params& query) const {
    int board = 0, page = 0;
    if (!intParam(query, "modelId", &board) || !intParam(query, "pageNo", &page) || page < 1) {
        eng::log("devweb: forum posts need modelId and pageNo (from 1)");
        return error(400, "modelId or pageNo missing");
    }
    std::lock_guard<std::mutex> lk(mu_);
    cJSON* rows = cJSON_CreateArray();
    int total = 0;
    for (const Post& p : posts_) {
        if (p.board != board) continue;
        // total counts the board's posts met so far, so page 2 takes those numbered 10 to 19. The
        // loop runs on past the page because totalCount must cover the whole board.
        if (total >= (page - 1) * kPageSize && total < page * kPageSize) {
            const Entry& first = p.entries.front();
            cJSON* o = cJSON_CreateObject();
            cJSON_AddNumberToObject(o, "id", p.id);
            cJSON_AddStringToObject(o, "title", p.title.c_str());
            cJSON_AddNumberToObject(o, "type", p.type);
            cJSON_AddStringToObject(o, "userName", first.userName.c_str());
            cJSON_AddNumberToObject(o, "countryId", first.countryId);
            cJSON_AddStringToObject(o, "postTime", p.postTime.c_str());
            // The first entry is the post itself and is not counted as a reply: one post with
            // three replies has four entries and gives 3.
            cJSON_AddNumberToObject(o, "replyTimes", static_cast<double>(p.entries.size() - 1));
            cJSON_AddNumberToObject(o, "viewTimes", p.viewTimes);
            cJSON_AddNumberToObject(o, "bbsmodelId", p.board);
            cJSON_AddItemToArray(rows, o);
        }
        ++total;
    }
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, "totalCount", total);
    cJSON_AddItemToObject(o, "rows", rows);
    return {200, print(o)};
}

DevForum::Answer DevForum::entries(const Params& query) const {
    int id = 0, page = 0, order = 0;
    if (!intParam(query, "postId", &id) || !intParam(query, "pageNo", &page) || !intParam(query, "order", &order) ||
        page < 1) {
        eng::log("devweb: forum entries need postId, pageNo (from 1) and order");
        return error(400, "postId, pageNo or order missing");
    }
    std::lock_guard<std::mutex> lk(mu_);
    // Points into posts_, so it holds only while the lock is kept; writePost may move the
    // elements.
    const Post* post = nullptr;
    for (const Post& p : posts_)
        if (p.id == id) post = &p;
    if (!post) return verdict(false);
    // Newest first keeps the post itself in front.
    std::vector<const Entry*> shown;
    for (const Entry& e : post->entries) shown.push_back(&e);
    // Entries P, r1, r2, r3 become P, r3, r2, r1. Any order other than 0 leaves them oldest first.
    if (order == 0) std::reverse(shown.begin() + 1, shown.end());
    cJSON* rows = cJSON_CreateArray();
    for (int i = (page - 1) * kPageSize; i < static_cast<int>(shown.size()) && i < page * kPageSize; ++i) {
        const Entry& e = *shown[static_cast<size_t>(i)];
        cJSON* o = cJSON_CreateObject();
        cJSON_AddStringToObject(o, "userName", e.userName.c_str());
        cJSON_AddNumberToObject(o, "countryId", e.countryId);
        cJSON_AddStringToObject(o, "replyTime", e.replyTime.c_str());
        cJSON_AddStringToObject(o, "content", e.content.c_str());
        cJSON_AddStringToObject(o, "image", e.image.c_str());
        cJSON_AddItemToArray(rows, o);
    }
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, "totalCount", static_cast<double>(shown.size()));
    cJSON_AddItemToObject(o, "rows", rows);
    return {200, print(o)};
}

bool DevForum::mayWrite(const Params& form) const {
    auto uuid = form.find("uuid");
    // Until setAccountCheck has supplied a function, each write is refused. Both writers call this
    // before taking the lock, so the account check runs without mu_ held.
    return uuid != form.end() && !uuid->second.empty() && isAccount_ && isAccount_(uuid->second);
}

DevForum::Answer DevForum::writePost(const Params& form, bool formOk) {
    int country = 0, board = 0, type = 0;
    // The text fields only have to be present and may be empty. This check comes before the
    // account check, so a malformed form gets status 400 whoever sends it.
    if (!formOk || !intParam(form, "countryId", &country) || !intParam(form, "modelId", &board) ||
        !intParam(form, "type", &type) || !form.count("title") || !form.count("content") || !form.count("poster")) {
        eng::log("devweb: forum post with a malformed form");
        return error(400, "malformed form");
    }
    if (!mayWrite(form)) return verdict(false);
    std::lock_guard<std::mutex> lk(mu_);
    // A board counts as known when any zone lists it; a post for another board would be stored
    // where no listing leads.
    bool known = false;
    for (const auto& z : zones_)
        for (const Board& b : z.second) known = known || b.id == board;
    if (!known) return verdict(false);
    Post post;
    post.id = nextPostId_++;
    post.board = board;
    post.title = form.at("title");
    post.type = type;
    post.postTime = now();
    post.entries.push_back({form.at("poster"), country, post.postTime, form.at("content"), ""});
    // Goes in front to keep the list newest first, the order in which posts pages through it.
    posts_.insert(posts_.begin(), std::move(post));
    return verdict(true);
}

DevForum::Answer DevForum::writeReply(const Params& form, bool formOk) {
    int country = 0, id = 0;
    if (!formOk || !intParam(form, "countryId", &country) || !intParam(form, "postId", &id) || !form.count("content") ||
        !form.count("replier")) {
        eng::log("devweb: forum reply with a malformed form");
        return error(400, "malformed form");
    }
    if (!mayWrite(form)) return verdict(false);
    std::lock_guard<std::mutex> lk(mu_);
    for (Post& p : posts_) {
        if (p.id != id) continue;
        // Goes to the end, since entries reverses the replies itself when asked. The post keeps
        // its place in the list and its postTime.
        p.entries.push_back({form.at("replier"), country, now(), form.at("content"), ""});
        return verdict(true);
    }
    return verdict(false);
}

DevForum::Answer DevForum::picture(const std::string& name, bool fullSize) const {
    if (!isPictureName(name)) {
        eng::log("devweb: forum picture name refused");
        return error(404, "no such picture");
    }
    std::string bytes;
    // The file is read anew for each request, so the pictures can be changed while the service
    // runs.
    if (!readFile(pictureDir_ + "/" + (fullSize ? "B" : "") + name, bytes)) {
        eng::log("devweb: no forum picture %s", name.c_str());
        return error(404, "no such picture");
    }
    return {200, bytes, "image/png"};
}

} // namespace devserver
