// Web requests: one entry for every call to the web service, JSON replies turned into maps and
// handed to the same one-slot reply handler that game-server requests use.
#include <cstring>
#include <string>

#include "SFS/jsonconverter/JsonConverter.h"
#include "core/MyListener.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/HttpClient.h"
#include "ui/PopupFunctions.h"

using eng::Variant;
using eng::VariantMap;

namespace {
// The channel token check runs without the waiting overlay.
bool showsOverlay(const std::string& tag) { return tag != "check_session_id"; }
} // namespace

void MyListener::sendHttpRequest(const std::string& url, const std::string& tag, bool post, const char* body,
                                 eng::Ref* target, SEL_ReplyHandler handler) {
    if (showsOverlay(tag)) addWaitingLayer();

    auto* request = new eng::HttpRequest();
    request->setTag(tag);
    request->setUrl(url);
    request->setRequestType(post ? eng::HttpRequest::Type::POST : eng::HttpRequest::Type::GET);
    if (body) request->setRequestData(body, std::strlen(body));
    request->setResponseCallback(this, httpresponse_selector(MyListener::httpResponseCallback));
    eng::HttpClient::getInstance()->send(request);
    request->release();

    // Always, also without a target: any later request replaces this one.
    setReplyHandler(target, handler);
}

void MyListener::httpResponseCallback(eng::HttpClient* client, eng::HttpResponse* response) {
    (void)client;
    if (!response) {
        eng::log("response=NULL");
        // Nothing will answer this request: no screen may stay frozen under its overlay.
        removeWaitingLayer();
        return;
    }
    eng::HttpRequest* request = response->getHttpRequest();
    std::string tag = request ? request->getTag() : "";
    if (showsOverlay(tag)) removeWaitingLayer();
    if (gIsLocal) {
        std::vector<char>* header = response->getResponseHeader();
        std::string headers(header->begin(), header->end());
        eng::log("httpResponseCallback: tag-%s str:%s", tag.c_str(), headers.c_str());
    }

    if (!response->isSucceed()) {
        eng::log("response failed");
        eng::log("error buffer: %s,%d", response->getErrorBuffer(), static_cast<int>(response->getResponseCode()));
        eng::log("网络出现异常");
        VariantMap failed;
        failed["kestra_local_error"] = 10;
        httpResponseMapCallback(tag, &failed);
        return;
    }

    std::string text = response->getResponseDataString();
    if (gIsLocal) eng::log("%s", text.c_str());
    Variant parsed;
    switch (JsonConverter::getInstance()->parse(text, parsed)) {
    case JsonConverter::Kind::OBJECT: {
        if (gIsLocal) eng::log("httpResponseCallback3: %s", tag.c_str());
        VariantMap map = parsed.asMap();
        httpResponseMapCallback(tag, &map);
        return;
    }
    case JsonConverter::Kind::ARRAY: {
        if (gIsLocal) eng::log("httpResponseCallback4: %s", tag.c_str());
        VariantMap map;
        map["array"] = parsed;
        httpResponseMapCallback(tag, &map);
        return;
    }
    case JsonConverter::Kind::OTHER:
        if (gIsLocal) eng::log("httpResponseCallback5: %s", tag.c_str());
        break;
    case JsonConverter::Kind::INVALID:
        if (gIsLocal) eng::log("11%s", tag.c_str());
        eng::log("服务器返回数据不符合规格");
        break;
    }
    httpResponseMapCallback(tag, nullptr);
}

void MyListener::httpResponseMapCallback(const std::string& tag, VariantMap* reply) {
    if (!reply) {
        g_addPopBox(g_getText("data_error"), false);
        removeWaitingLayer();
        return;
    }
    if (!eng::vfind(*reply, "http_char_tag")) (*reply)["http_char_tag"] = tag;

    if (m_replyHandler.empty()) return;
    eng::Ref* target = m_replyHandler.getTarget();
    SEL_ReplyHandler handler = m_replyHandler.getHandler();
    uint64_t serial = m_replyHandler.serial();
    eng::RefPtr<eng::Ref> keep(target);  // the handler may close its own screen
    bool mine = (target->*handler)(reply);
    // A handler that sent a follow-up request from inside its run keeps that request's handler
    // and overlay.
    if (mine && m_replyHandler.serial() == serial) {
        clearReplyHandler();
        if (showsOverlay(tag)) removeWaitingLayer();
    }
}
