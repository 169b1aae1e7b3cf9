#pragma once
// Asynchronous HTTP over libcurl. Transfers run on worker threads; every request's callback runs on the
// main thread (through the scheduler's queue), exactly once, also on failure. TLS peers are verified.
// A request retains itself and its callback target until its callback has run.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Ref::*)(HttpClient*, HttpResponse*);

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default; // starts with one reference, like `create()` without the pool
    static HttpRequest* create();

    void setUrl(const std::string& url) { url_ = url; }
    const char* getUrl() const { return url_.c_str(); }
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const char* getTag() const { return tag_.c_str(); }
    void setRequestData(const char* data, size_t len) { data_.assign(data, data + len); }
    const char* getRequestData() const { return data_.empty() ? nullptr : data_.data(); }
    size_t getRequestDataSize() const { return data_.size(); }
    void setHeaders(const std::vector<std::string>& h) { headers_ = h; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setResponseCallback(const Callback& cb) { callback_ = cb; }
    // Member form: the target is retained until the response has been handed over.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    const Callback& getCallback() const { return callback_; }
    Ref* getTarget() const { return target_.get(); }
    SEL_HttpResponse getSelector() const { return selector_; }
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }

private:
    friend class HttpClient;
    std::string url_;
    std::string tag_;
    Type type_ = Type::UNKNOWN;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    Callback callback_;
    RefPtr<Ref> target_;
    SEL_HttpResponse selector_ = nullptr;
    void* userData_ = nullptr;
};

class HttpResponse : public Ref {
public:
    HttpRequest* getHttpRequest() const { return request_.get(); }
    // The transfer completed with a 2xx status.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    const char* getErrorBuffer() const { return error_.c_str(); }
    std::vector<char>* getResponseData() { return &data_; }
    std::vector<char>* getResponseHeader() { return &header_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }

private:
    friend class HttpClient;
    HttpResponse() = default;
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = 0;
    std::string error_;
    std::vector<char> data_;
    std::vector<char> header_;
};

class HttpClient {
public:
    static HttpClient* getInstance();

    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request) { send(request); }
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }
    // CA bundle for verifying servers; empty uses the system's.
    void setSSLVerification(const std::string& caFile) { caFile_ = caFile; }
    const std::string& getSSLVerification() const { return caFile_; }
    // Requests sent whose callback has not run yet (main thread).
    size_t pendingRequests() const { return inflight_.size(); }
    // Forgets every request in flight; their answers are dropped (engine reset).
    void dropInflight();
    // Sees every request as it is sent, on the main thread (the client program prints them); an empty
    // function for none. Kept across engine resets.
    using SendObserver = std::function<void(const HttpRequest&)>;
    void setSendObserver(SendObserver observer) { sendObserver_ = std::move(observer); }

private:
    HttpClient();
    struct Job {
        uint64_t id;
        std::string url;
        HttpRequest::Type type;
        std::vector<char> body;
        std::vector<std::string> headers;
        int connectTimeout;
        int readTimeout;
        std::string caFile;
    };
    struct Result {
        uint64_t id = 0;
        bool transferOk = false;
        long code = 0;
        std::string error;
        std::vector<char> body;
        std::vector<char> header;
    };
    void worker();
    static Result perform(const Job& job);
    void deliver(Result r);

    int connectTimeout_ = 30;
    int readTimeout_ = 60;
    std::string caFile_;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, HttpRequest*> inflight_; // retained; main thread only
    SendObserver sendObserver_;

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
};

} // namespace eng

#define httpresponse_selector(_SELECTOR) static_cast<::eng::SEL_HttpResponse>(&_SELECTOR)
