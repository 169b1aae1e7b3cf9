/*
 * Sends commands to the game server, holds the one handler waiting for a reply and drives the
 * connection's events from the scheduler. A connect replaces the connection object and starts the
 * per-frame pump, whose events may call back into this class. Since such a callback can itself
 * connect or reset, a connection replaced during the pump is parked and destroyed only after the
 * pump has unwound.
 */
#include "core/BaseListener.h"

#include "SFS/QuaymarkServer.h"
#include "core/DataCacheManager.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "ui/WaitingLayer.h"

bool gDisconnectMannual = false;

BaseListener::BaseListener() = default;

// The scheduler refers to this object by address, so the pump must be taken off before the object
// is gone.
BaseListener::~BaseListener() {
    eng::Scheduler::getInstance()->unschedule(schedule_selector(BaseListener::updateEvent), this);
}

void BaseListener::sendExtensionMessage(const std::string& cmd, VariantMap* params, eng::Ref* target,
                                        SEL_ReplyHandler handler, bool showWaiting) {
    if (showWaiting) addWaitingLayer();
    // The handler is stored before the command goes out, so it is in place for whatever the send
    // brings back.
    if (target) m_replyHandler.set(target, handler);
    if (server_) server_->sendCmd(cmd, params);
    else eng::log("no game-server connection, %s not sent", cmd.c_str());
}

void BaseListener::sendExtensionMessage(const std::string& cmd, VariantMap* params, bool) {
    if (server_) server_->sendCmd(cmd, params);
    else eng::log("no game-server connection, %s not sent", cmd.c_str());
}

void BaseListener::connect(const std::string& host, int port) {
    addWaitingLayer();
    // A connect starts a new story: an earlier logout no longer silences what this one reports.
    gDisconnectMannual = false;
    if (server_) {
        // When a connection event leads to this call, the old connection's updateEvent is still on
        // the stack and destroying it would pull the object from under its own code. With
        // pumpDepth_ at 1 it moves to retired_; at 0 it can be destroyed at once.
        server_->retire();
        if (pumpDepth_ > 0) retired_.push_back(std::move(server_));
        else server_.reset();
    }
    server_ = std::make_unique<QuaymarkServer>();
    server_->initServer();
    auto* scheduler = eng::Scheduler::getInstance();
    // Removing the old entry first leaves a single pump after repeated connects. The interval 0
    // makes it run every frame.
    scheduler->unschedule(schedule_selector(BaseListener::updateEvent), this);
    scheduler->schedule(schedule_selector(BaseListener::updateEvent), this, 0.f, false);
    server_->connectToServer(host, port);
}

void BaseListener::reConnect(eng::Node*) {
    DataCacheManager::getInstance()->clearAllCache();
    auto* store = eng::UserDefault::getInstance();
    connect(store->getStringForKey("server_ip"), store->getIntegerForKey("server_port"));
}

void BaseListener::disconnect() {
    // Only a live connection produces the disconnect event that the flag is meant to silence.
    if (server_ && server_->isConnected()) {
        // Set before the call, so the flag already holds if the disconnect event is raised from
        // inside it.
        gDisconnectMannual = true;
        server_->disconnect();
    }
}

// The depth is a counter and not a flag, so that a nested pump does not free connections the outer
// one is still running. They are destroyed when the count returns to 0.
void BaseListener::updateEvent(float) {
    if (!server_) return;
    ++pumpDepth_;
    server_->updateEvent();
    --pumpDepth_;
    if (pumpDepth_ == 0) retired_.clear();
}

void BaseListener::sendLoginRequest(const std::string& userName, const std::string& password,
                                    const std::string& zone) {
    if (server_) server_->login(userName, password, zone);
}

void BaseListener::addWaitingLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // The tag keeps the overlay unique: two waiting requests share one, and a single
    // removeWaitingLayer takes it away for both.
    if (!scene || scene->getChildByTag(kWaitingLayerTag)) return;
    WaitingLayer* layer = WaitingLayer::create();
    if (!layer) return;
    layer->setAnchorPoint(eng::Vec2(0, 0));
    layer->setPosition(0, 0);
    layer->setTag(kWaitingLayerTag);
    scene->addChild(layer, kWaitingLayerTag);
}

void BaseListener::removeWaitingLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene && scene->getChildByTag(kWaitingLayerTag)) scene->removeChildByTag(kWaitingLayerTag, true);
}

bool BaseListener::sendPublicMessage(const std::string& text, const std::string& roomName) {
    return server_ && server_->sendPublicMessage(text, roomName);
}

bool BaseListener::sendPrivateMessage(const std::string& text, int userId) {
    return server_ && server_->sendPrivateMessage(text, userId);
}

// Target, handler and serial are copied out first, because the handler may send a new request and
// overwrite the slot while it runs. If the serial was 5 before the call and a follow-up made it 6,
// the slot is left alone even when the handler returns true. A handler returning false stays
// pending for a later reply.
bool BaseListener::callReplyHandler(VariantMap* reply) {
    if (m_replyHandler.empty()) return false;
    eng::Ref* target = m_replyHandler.getTarget();
    SEL_ReplyHandler handler = m_replyHandler.getHandler();
    const uint64_t serial = m_replyHandler.serial();
    // The handler may close its own screen; keep it alive until the call returns.
    eng::RefPtr<eng::Ref> keep(target);
    bool own = (target->*handler)(reply);
    if (own && m_replyHandler.serial() == serial) m_replyHandler.clear();
    return true;
}

// Parks or destroys the connection by the same rule as connect, so it may also be called from
// inside an event.
void BaseListener::resetChannel() {
    m_replyHandler.clear();
    if (server_) {
        server_->retire();
        if (pumpDepth_ > 0) retired_.push_back(std::move(server_));
        else server_.reset();
    }
    eng::Scheduler::getInstance()->unschedule(schedule_selector(BaseListener::updateEvent), this);
    gDisconnectMannual = false;
}
