// A factory that reports success but hands out no service object.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET((fake::Behaviour{.createResult = 1, .giveService = false}))
FAKE_DEFINE_RELEASE()
