#pragma once
// The strip above a search result: how many goods were found, and a button that closes the result.
#include <QWidget>

#include "velqor/ui/workspace/mini_owners.h"

class QLabel;

class CMiniInfoBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 30;

  // `owner` may be null.
  explicit CMiniInfoBar(IMiniInfo* owner, QWidget* parent = nullptr);

  // "以下是搜索到的结果，共%d条".
  void SetResultCount(int count);
  QString Text() const;

 private:
  IMiniInfo* owner_;
  QLabel* text_;
};
