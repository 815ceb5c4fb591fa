/*
 * Turns the scheduling-offset lists into menu items. Each comma field becomes a signed number of
 * seconds, and it is kept only while the values rise strictly. Each kept value gets the next
 * command id and a text built from its absolute value, split into days, hours, minutes and
 * seconds.
 */
#include "velqor/ui/shell/delist_offsets.h"

#include <algorithm>
#include <cstdlib>

#include "platform/format.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/ui/command_ids.h"

tstring DelistOffsetText(int32_t value) {
  // The value is widened to 64 bits before llabs, so the most negative int32 still has a positive
  // magnitude. Example: -90061 gives 1 day, 1 hour, 1 minute and 1 second, so the text is
  // 下架前1天1小时1分钟1秒执行.
  int64_t rest = std::llabs(static_cast<int64_t>(value));
  const int64_t days = rest / 86400;
  rest %= 86400;
  const int64_t hours = rest / 3600;
  rest %= 3600;
  const int64_t minutes = rest / 60;
  const int64_t seconds = rest % 60;
  tstring duration;
  if (days) duration += platform::Format(u"%d天", static_cast<int>(days));
  if (hours) duration += platform::Format(u"%d小时", static_cast<int>(hours));
  if (minutes) duration += platform::Format(u"%d分钟", static_cast<int>(minutes));
  if (seconds) duration += platform::Format(u"%d秒", static_cast<int>(seconds));
  if (duration.empty()) duration = u"立即";
  return platform::Format(u"下架%s%s执行", tstring(value >= 0 ? u"后" : u"前"), duration);
}

std::vector<DelistOffsetItem> DelistOffsetItems(tstring_view commaList, int firstId) {
  std::vector<DelistOffsetItem> items;
  const size_t fields = std::min<size_t>(CountCommaFields(commaList), kAutoOffsetSlots);
  for (size_t i = 0; i < fields; ++i) {
    const int32_t value = TextToInt(GetField(u',', commaList, i));
    // A value not greater than the last one taken is skipped without using an id, so ids stay
    // consecutive. Example: 0,300,300,60 gives only 0 and 300, with ids firstId and firstId+1.
    if (!items.empty() && value <= items.back().value) continue;
    items.push_back({firstId + static_cast<int>(items.size()), value, DelistOffsetText(value)});
  }
  return items;
}
