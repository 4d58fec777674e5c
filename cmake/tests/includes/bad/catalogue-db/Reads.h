#pragma once

#include "platform/Result.h"
  #  include "builder/state/BuilderState.h"
