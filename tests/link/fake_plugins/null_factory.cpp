// A plug-in that hands out no factory.
#include "fake_engine.h"

FAKE_DEFINE_LIFETIME()
FAKE_EXPORT IEngine* GetClassObject(intptr_t) {
  fake::Record("GetClassObject");
  return nullptr;
}
FAKE_DEFINE_RELEASE()
