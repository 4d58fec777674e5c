#pragma once

#include "platform/Result.h"
// Not an include: "builder/state/BuilderState.h"
