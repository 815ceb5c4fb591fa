#pragma once
// The HTML editor's small dialogs for a link, a picture and a font.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

// Asks for an address (and, for a picture, its alternative text); an address its rule refuses
// keeps the dialog open with a note.
class CAddressDialog final : public QDialog {
  Q_OBJECT

 public:
  enum class Kind { kLink, kPicture };

  explicit CAddressDialog(Kind kind, QWidget* parent = nullptr);
  // The address, once the dialog was accepted.
  QString Address() const { return address_; }
  // The picture's alternative text; empty for a link.
  QString Alternative() const;
  void accept() override;

 private:
  const Kind kind_;
  QLineEdit* edit_;
  QLineEdit* alternative_ = nullptr;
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
