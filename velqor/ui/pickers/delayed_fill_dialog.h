#pragma once
// A dialog that fills itself shortly after it first shows, so that it appears at once even when
// filling takes a while (the pickers' reference trees may first be fetched from the marketplace).
#include <QDialog>

class CDelayedFillDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kFillDelayMs = 200;

  // Fills the dialog once; later calls do nothing. The timer's work (tests call it themselves).
  void Fill();

 protected:
  explicit CDelayedFillDialog(QWidget* parent) : QDialog(parent) {}
  virtual void FillOnce() = 0;
  void showEvent(QShowEvent* event) override;

 private:
  bool scheduled_ = false;
  bool filled_ = false;
};
