#pragma once
// The HTML editor's small dialogs for a link, a picture and a font. Each checks what was typed
// before it closes (an address that may not go into a description keeps it open with a note).
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

class CLinkDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit CLinkDialog(QWidget* parent = nullptr);
  // The address to link to, once the dialog was accepted.
  QString Address() const { return address_; }
  void accept() override;

 private:
  QLineEdit* edit_;
  QLabel* note_;
  QString address_;
};

class CPictureDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit CPictureDialog(QWidget* parent = nullptr);
  QString Address() const { return address_; }
  QString Alternative() const;
  void accept() override;

 private:
  QLineEdit* edit_;
  QLineEdit* alternative_;
  QLabel* note_;
  QString address_;
};

// What the font dialog changes; an empty text or a size of 0 leaves that part as it is.
struct FontChoice {
  QString family;
  int size = 0;    // 1 to 7
  QString colour;  // "#rrggbb"
};

class CFontDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit CFontDialog(QWidget* parent = nullptr);
  FontChoice Choice() const;

 private:
  QComboBox* family_;
  QComboBox* size_;
  QComboBox* colour_;
};
