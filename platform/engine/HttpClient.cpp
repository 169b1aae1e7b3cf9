/*
 * Carries HTTP requests from the main thread to a small pool of workers and brings the answers
 * back. Sending files the request under a fresh id and queues a self-contained copy of its
 * settings, so a worker never touches the request object. The worker runs one blocking curl
 * transfer and posts the result to the scheduler; delivery then looks the id up again, builds the
 * response and calls back. The mutex guards only the job queue and the thread list, while the
 * in-flight map relies on staying on the main thread.
 */
#include "platform/engine/HttpClient.h"

#include <curl/curl.h>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

namespace eng {

namespace {
constexpr int kWorkers = 4;

// Serves both body and headers, with `user` naming the target vector. curl aborts the transfer if
// the returned count differs from the bytes it offered.
size_t appendTo(char* ptr, size_t size, size_t n, void* user) {
    auto* v = static_cast<std::vector<char>*>(user);
    v->insert(v->end(), ptr, ptr + size * n);
    return size * n;
}
} // namespace

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    r->autorelease();
    return r;
}

// Leaves any function callback in place, and `deliver` prefers that one when both are set.
void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    target_.reset(target);
    selector_ = selector;
}

HttpClient* HttpClient::getInstance() {
    static HttpClient* instance = [] {
        auto* c = new HttpClient(); // never destroyed: reachable at exit
        // A reset forgets requests in flight: their answers are dropped when they come.
        Director::addResetHook([] {
            HttpClient* h = HttpClient::getInstance();
            h->dropInflight();
            h->connectTimeout_ = 30;
            h->readTimeout_ = 60;
            h->caFile_.clear();
        });
        return c;
    }();
    return instance;
}

HttpClient::HttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

// The reference taken here belongs to `inflight_` and is given back by `deliver` or
// `dropInflight`.
void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    if (sendObserver_) sendObserver_(*request);
    request->retain();
    const uint64_t id = nextId_++;
    inflight_[id] = request;
    Job job{id,
            request->url_,
            request->type_,
            request->data_,
            request->headers_,
            connectTimeout_,
            readTimeout_,
            caFile_};
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back(std::move(job));
    // Workers start with the first request. They block on `mu_` until this call releases it.
    if (threads_.empty())
        for (int i = 0; i < kWorkers; ++i) threads_.emplace_back([this] { worker(); });
    cv_.notify_one();
}

void HttpClient::worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mu_);
            // The predicate covers spurious wakeups and jobs queued before this worker began
            // waiting.
            cv_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs after the lock is released, so four transfers can proceed at once and a fifth job
        // waits in the queue.
        auto result = std::make_shared<Result>(perform(job));
        Scheduler::getInstance()->performFunctionInMainThread([this, result] { deliver(std::move(*result)); });
    }
}

HttpClient::Result HttpClient::perform(const Job& job) {
    Result r;
    r.id = job.id;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "could not start a transfer";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& h : job.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps curl from using signals for timeouts, which is unsuitable in a multithreaded process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.connectTimeout));
    // Limits the whole transfer, connecting included: at 60, a download still running after a
    // minute fails.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(job.readTimeout));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.header);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    switch (job.type) {
    case HttpRequest::Type::POST:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. curl keeps only the pointer, so
        // `job` must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
        break;
    case HttpRequest::Type::PUT:
        // POSTFIELDS makes curl send a body as for POST; this replaces just the method word.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
        break;
    case HttpRequest::Type::DELETE: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    default: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.code);
    // An HTTP error status still counts as a completed transfer; `deliver` judges the code.
    if (rc == CURLE_OK) {
        r.transferOk = true;
    } else {
        r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return r;
}

void HttpClient::dropInflight() {
    for (auto& kv : inflight_) kv.second->release();
    inflight_.clear();
}

void HttpClient::deliver(Result r) {
    auto it = inflight_.find(r.id);
    // The id is gone after a reset. Ids keep counting up, so a late answer cannot match a newer
    // request.
    if (it == inflight_.end()) return;
    RefPtr<HttpRequest> request(it->second);
    it->second->release();
    // Erased before the callback runs, so the callback may send again or drop everything without
    // disturbing this entry.
    inflight_.erase(it);

    RefPtr<HttpResponse> response(new HttpResponse());
    response->release(); // the RefPtr holds the only reference
    response->request_ = request;
    response->code_ = r.code;
    response->data_ = std::move(r.body);
    response->header_ = std::move(r.header);
    // A 404 gives `transferOk` true but `succeed_` false, with error "HTTP status 404" and the
    // body still available.
    response->succeed_ = r.transferOk && r.code >= 200 && r.code < 300;
    if (!r.transferOk) response->error_ = r.error;
    else if (!response->succeed_) response->error_ = "HTTP status " + std::to_string(r.code);

    if (request->callback_) {
        // The copy keeps the function alive even if the callback replaces it on the request.
        auto cb = request->callback_;
        cb(this, response.get());
    } else if (request->target_ && request->selector_) {
        RefPtr<Ref> target = request->target_;
        (target.get()->*(request->selector_))(this, response.get());
    }
}

} // namespace eng
