#pragma once
// The forum of the stand-in web service: zones and their boards, posts paged ten at a time, a post's
// entries in both orders, new posts and replies kept in memory, and the pictures under "upload/"
// (small) and "upload/B" (full size) from sample files. Its data is a JSON file beside the web
// service's own; input it cannot read gets a log line and a JSON error reply.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct cJSON;

namespace devserver {

class DevForum {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
    };
    using Params = std::map<std::string, std::string>;

    // Reads the forum file; pictures are read from pictureDir. False with *error when the file is
    // missing or not of the expected form.
    bool load(const std::string& file, const std::string& pictureDir, std::string* error);
    // Who may write: a "uuid" for which this says false is refused.
    void setAccountCheck(std::function<bool(const std::string&)> isAccount) { isAccount_ = std::move(isAccount); }

    // Answers an action below the base address; false when the action is not the forum's.
    bool answer(const std::string& action, const Params& query, const Params& form, bool formOk, Answer* out);

    // The whole number a parameter holds, or false (missing, not a number, out of range).
    static bool intParam(const Params& p, const char* key, int* out);
    // Sample picture names: letters, digits, ".", "_" and "-", not starting with ".".
    static bool isPictureName(const std::string& name);

private:
    struct Entry {
        std::string userName;
        int countryId = 0;
        std::string replyTime;
        std::string content;
        std::string image;
    };
    struct Post {
        int id = 0;
        int board = 0;
        std::string title;
        int type = 10;
        std::string postTime;
        int viewTimes = 0;
        std::vector<Entry> entries;  // the post itself first
    };
    struct Board {
        int id = 0;
        std::string name;
    };

    Answer zones() const;
    Answer boards(const Params& query) const;
    Answer posts(const Params& query) const;
    Answer entries(const Params& query) const;
    Answer writePost(const Params& form, bool formOk);
    Answer writeReply(const Params& form, bool formOk);
    Answer picture(const std::string& name, bool fullSize) const;
    bool mayWrite(const Params& form) const;

    mutable std::mutex mu_;
    std::map<int, std::vector<Board>> zones_;
    std::vector<Post> posts_;  // newest first
    std::string pictureDir_;
    std::function<bool(const std::string&)> isAccount_;
    int nextPostId_ = 1;
};

} // namespace devserver
