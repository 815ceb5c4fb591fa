// A plug-in without the export that takes the factory back.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_DEFINE_GET(fake::Behaviour{})
