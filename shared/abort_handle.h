#pragma once
// The abort handle that Velqor hands to every service call: an event that, once set, makes a
// running request end promptly. A null handle means "no abort".
#include "platform/event.h"

using AbortHandle = platform::Event*;

inline bool IsAbortSet(AbortHandle abort) { return abort != nullptr && abort->IsSet(); }
