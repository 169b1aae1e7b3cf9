#pragma once
// The one pending receiver of a game-server or web reply: a target object and one of its member
// functions. The target is watched, not owned: once it is destroyed the slot reads as empty.
#include <cstdint>

#include "platform/base/Variant.h"
#include "platform/engine/Ref.h"

// A reply handler returns true when the reply was the one it waited for.
using SEL_ReplyHandler = bool (eng::Ref::*)(eng::VariantMap*);
#define reply_selector(_SELECTOR) static_cast<SEL_ReplyHandler>(&_SELECTOR)

class ReplyHandler {
public:
    void set(eng::Ref* target, SEL_ReplyHandler handler) {
        target_.reset(target);
        handler_ = handler;
        ++serial_;
    }
    void clear() { set(nullptr, nullptr); }
    // A slot whose target is none (or gone) or whose handler is none counts as empty.
    bool empty() const { return !target_ || !handler_; }
    eng::Ref* getTarget() const { return target_.get(); }
    SEL_ReplyHandler getHandler() const { return handler_; }
    // Changes whenever the slot is set or emptied, so a caller can tell whether the slot it called
    // still holds the same request.
    uint64_t serial() const { return serial_; }

private:
    eng::WeakRef<eng::Ref> target_;
    SEL_ReplyHandler handler_ = nullptr;
    uint64_t serial_ = 0;
};
