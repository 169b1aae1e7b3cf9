#pragma once
// CheckBox lives with the other touch controls.
#include "platform/ui/Button.h"
