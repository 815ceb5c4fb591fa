#pragma once
// Drives the goods store's timed save on the user-interface thread: a tick every second, and
// while a pass over many records goes on, one slice after the other with the window's events in
// between, so the window never waits for more than a slice.
#include <QObject>
#include <QTimer>
#include <functional>

class CGoodsStore;

class CGoodsSaveTimer final : public QObject {
  Q_OBJECT

 public:
  // How often changed goods are looked for, milliseconds.
  static constexpr int kTickMs = 1000;

  // `ready` tells whether the store is loaded and may be saved (null: always).
  CGoodsSaveTimer(CGoodsStore& store, std::function<bool()> ready, QObject* parent = nullptr);

  void Start();
  // No slice runs after this.
  void Stop();

 private:
  void Slice();

  CGoodsStore& store_;
  std::function<bool()> ready_;
  QTimer tick_;
  QTimer next_;  // the next slice of a pass under way, as soon as the window's events are done
};
