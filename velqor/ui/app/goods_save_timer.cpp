/*
 * Two timers share Slice. tick_ polls every kTickMs, and next_, a zero-delay single shot, chains
 * slices while the store reports more to save. A tick is skipped while a chained slice is pending.
 */
#include "velqor/ui/app/goods_save_timer.h"

#include "velqor/store/goods_store.h"

CGoodsSaveTimer::CGoodsSaveTimer(CGoodsStore& store, std::function<bool()> ready, QObject* parent)
    : QObject(parent), store_(store), ready_(std::move(ready)) {
  tick_.setInterval(kTickMs);
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&tick_, &QTimer::timeout, this, [this] {
    if (!next_.isActive()) Slice();
  });
  connect(&next_, &QTimer::timeout, this, [this] { Slice(); });
}

void CGoodsSaveTimer::Start() { tick_.start(); }

void CGoodsSaveTimer::Stop() {
  tick_.stop();
  next_.stop();
}

void CGoodsSaveTimer::Slice() {
  if (ready_ && !ready_()) return;
  // A true result means more remains, so the next slice runs after pending events.
  if (store_.SaveUnsavedGoodsSlice()) next_.start();
}
