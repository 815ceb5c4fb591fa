#pragma once
// A one-line input dialog: a title, a prompt and the value, with "确定" and "取消". On OK the value
// holds the edit's text.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class CSimpleInputDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kOkId = 1;
  static constexpr int kCancelId = 2;
  static constexpr int kPromptId = 1003;
  static constexpr int kEditId = 1041;

  explicit CSimpleInputDlg(QWidget* parent = nullptr);

  // Set before the dialog runs.
  QString title = QStringLiteral("请在下面入内容！");
  QString prompt = QStringLiteral("请在这里输入内容：");
  QString value;

  int exec() override;
  void accept() override;

 protected:
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QLabel* prompt_;
  QLineEdit* edit_;

 private:
  static constexpr int kMinimumEditWidth = 320;
  static constexpr int kMaximumEditWidth = 760;
};
