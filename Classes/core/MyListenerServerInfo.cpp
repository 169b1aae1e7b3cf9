// "system.info" pushes. Only the entry point for now: the kinds of push are applied by the
// system-info handling that replaces this file.
#include "core/MyListener.h"
#include "platform/base/Log.h"

void MyListener::handleServerInfo(VariantMap* params) {
    if (!params) return;
    eng::log("system.info %s not handled", eng::vString(*params, "info").c_str());
}
