/*
 * Renders a tag_GoodsValue by its kind, as display text or as stored text. Both forms give empty
 * text for a zero number and for an unknown kind.
 */
#include "velqor/foundation/typed_value.h"

#include "platform/format.h"

tstring TypedValueToText(const tag_GoodsValue& value) {
  switch (value.kind) {
    case tag_GoodsValue::kNumber:
      return value.number == 0 ? tstring() : platform::Format(u"%d", value.number);
    case tag_GoodsValue::kDate:
      return FormatSystemTime(value.date);
    case tag_GoodsValue::kText:
      // Copies the viewed characters, so the result outlives the record the view points into.
      return tstring(value.text);
    case tag_GoodsValue::kFlag:
      return value.flag ? u"是" : u"否";
    default:
      return tstring();
  }
}

tstring TypedValueToCompactText(const tag_GoodsValue& value) {
  switch (value.kind) {
    case tag_GoodsValue::kNumber:
      return value.number == 0 ? tstring() : platform::Format(u"%d", value.number);
    case tag_GoodsValue::kDate: {
      const SystemTime& d = value.date;
      if (d.year == 0) return tstring();
      // Each part is zero-padded to a fixed width, giving fourteen digits for a four-digit year.
      return platform::Format(u"%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    }
    case tag_GoodsValue::kText:
      return tstring(value.text);
    case tag_GoodsValue::kFlag:
      return value.flag ? u"TRUE" : tstring();
    default:
      return tstring();
  }
}
