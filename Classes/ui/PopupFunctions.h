#pragma once
// Entry points of the message pop-up and the confirmation box. Each does nothing when there is no
// running scene; the box goes above every screen of the running scene (z-order 10000).
#include <string>

#include "platform/engine/Node.h"

constexpr int kPopBoxTag = 124;
constexpr int kWarnBoxTag = 125;
constexpr int kPopupZOrder = 10000;

// The plain pop-up (tag 124); a new one replaces the old one.
void g_addPopBox(const std::string& text, bool autoClose);
// A pop-up whose closing calls callback on target with a null node; added without a tag,
// replacing nothing.
void g_addPopBox(const std::string& text, eng::Ref* target, eng::SEL_CallFuncN callback, int tag, bool autoClose);
// The confirmation box (tag 125, replacing an earlier one); confirming calls callback on target
// with the confirm button, whose tag carries a non-zero int.
void g_addWarnBox(const std::string& text, eng::Ref* target, eng::SEL_CallFuncN callback, int tag);
// A confirmation box without a target (no tag, replacing nothing); confirming quits.
void g_addWarnBox(const std::string& text);
// The quit question (tag 125).
void g_addWarnBox4Quit(const std::string& text);
