// A factory that refuses the service name.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET((fake::Behaviour{.createResult = 0, .giveService = false}))
FAKE_DEFINE_RELEASE()
