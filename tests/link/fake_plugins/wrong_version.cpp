// A factory of interface version 2.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET((fake::Behaviour{.version = 2}))
FAKE_DEFINE_RELEASE()
