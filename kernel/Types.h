// Fixed-width names used throughout the engine; the platform layers define them.
#pragma once
#include "platform/Types.h"
