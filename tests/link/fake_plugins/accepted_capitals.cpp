// A sound plug-in whose factory writes its name in capitals.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET((fake::Behaviour{.name = "TAOBAO"}))
FAKE_DEFINE_RELEASE()
