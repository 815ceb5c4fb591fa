// A factory whose name (100 characters) does not fit the link's 100-byte buffer.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET((fake::Behaviour{.name =
    "taobaoxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}))
FAKE_DEFINE_RELEASE()
