#include "velqor/ui/widgets/limited_text_rule.h"

#include <algorithm>

namespace {

// How many of the last kept characters the message quotes, so that the user finds the cut.
constexpr int kQuotedTail = 12;

// The end of the kept text on one line (white space run together), "…" before a part.
QString TailOf(const QString& kept) {
  QString tail = kept.right(kQuotedTail);
  if (!tail.isEmpty() && tail.front().isLowSurrogate()) tail.remove(0, 1);
  const QString line = tail.simplified();
  return tail.size() < kept.size() ? QStringLiteral("…") + line : line;
}

}  // namespace

LimitedInsert FitIntoRoom(const QString& text, int room, int limit) {
  if (text.isEmpty() || text.size() <= room) return {text, {}};
  LimitedInsert fit;
  fit.kept = text.left(std::max(room, 0));
  // A character outside the basic plane is two code units: it goes in whole or not at all.
  if (!fit.kept.isEmpty() && fit.kept.back().isHighSurrogate()) fit.kept.chop(1);
  const qsizetype dropped = text.size() - fit.kept.size();
  // One pass over the pattern: the quoted text may hold "%1" itself.
  const QString limitText = QString::number(limit);
  const QString added = QString::number(text.size());
  if (fit.kept.isEmpty()) {
    fit.told = QStringLiteral("这里最多只能有%1个字符，放不下更多了：要加入的%2个字符都没有加入。").arg(limitText, added);
  } else {
    fit.told = QStringLiteral("这里最多只能有%1个字符：要加入的%2个字符只加入了前%3个，到“%4”为止，其后的%5个字符没有加入。")
                   .arg(limitText, added, QString::number(fit.kept.size()), TailOf(fit.kept), QString::number(dropped));
  }
  return fit;
}
