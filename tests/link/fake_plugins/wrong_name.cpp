// A factory of another name.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET((fake::Behaviour{.name = "taobao2"}))
FAKE_DEFINE_RELEASE()
