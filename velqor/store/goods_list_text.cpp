#include "velqor/store/goods_list_text.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "platform/format.h"
#include "velqor/foundation/ini.h"

namespace {

constexpr size_t npos = tstring_view::npos;
constexpr tstring_view kPriceSuffix = u"0000";

// Takes the fields of one element from the left. A field that ends at its separator is taken
// whatever its length; a field with no separator after it runs to the element's end and is taken
// only with three characters or more (so a stray short tail gives no value); it ends the element.
class ElementReader {
 public:
  explicit ElementReader(tstring_view element) : rest_(element) {}

  std::optional<tstring_view> Next(char16_t separator) { return Cut(rest_.find(separator)); }

  // Up to the last `separator` of what is left.
  std::optional<tstring_view> NextToLast(char16_t separator) { return Cut(rest_.rfind(separator)); }

  // A field of a picture or video element: one that begins with "|" is the last one and runs to
  // the element's end, ":" included.
  std::optional<tstring_view> NextPictureField() {
    if (!done_ && !rest_.empty() && rest_.front() == u'|') {
      done_ = true;
      return rest_.substr(1);
    }
    return Next(u':');
  }

  bool Holds(char16_t c) const { return !done_ && rest_.find(c) != npos; }

  // What follows a separator that closed the field before: the element's last field.
  std::optional<tstring_view> Rest() {
    if (done_) return std::nullopt;
    done_ = true;
    return rest_;
  }

 private:
  std::optional<tstring_view> Cut(size_t end) {
    if (done_) return std::nullopt;
    if (end == npos) {
      done_ = true;
      if (rest_.size() < 3) return std::nullopt;
      return rest_;
    }
    const tstring_view field = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return field;
  }

  tstring_view rest_;
  bool done_ = false;
};

tstring TextOrEmpty(std::optional<tstring_view> field) { return field ? tstring(*field) : tstring(); }
int32_t Number32(std::optional<tstring_view> field) { return field ? TextToInt(*field) : 0; }
int64_t Number64(std::optional<tstring_view> field) { return field ? ParseDecimal64(*field) : 0; }

// Picture, property-picture and video elements end at the next ";"; the last piece without one
// counts only when it is longer than two characters.
template <typename Visit>
void ForEachElement(tstring_view text, Visit&& visit) {
  if (text.size() <= 2) return;
  while (!text.empty()) {
    const size_t end = text.find(u';');
    if (end == npos) {
      if (text.size() > 2) visit(text);
      return;
    }
    visit(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

tag_GoodsImg ReadItemImg(tstring_view element) {
  ElementReader fields(element);
  tag_GoodsImg node;
  node.localId = TextOrEmpty(fields.NextPictureField());
  node.id = Number64(fields.NextPictureField());
  node.position = Number32(fields.NextPictureField());
  node.url = TextOrEmpty(fields.NextPictureField());
  return node;
}

tag_GoodsPropImg ReadPropImg(tstring_view element) {
  ElementReader fields(element);
  tag_GoodsPropImg node;
  node.localId = TextOrEmpty(fields.Next(u':'));
  node.id = Number64(fields.Next(u':'));
  node.position = Number32(fields.Next(u':'));
  node.properties = TextOrEmpty(fields.Next(u'|'));
  node.url = TextOrEmpty(fields.Rest());
  return node;
}

tag_GoodsVideo ReadVideo(tstring_view element) {
  ElementReader fields(element);
  tag_GoodsVideo node;
  node.localId = TextOrEmpty(fields.NextPictureField());
  node.recordId = Number64(fields.NextPictureField());
  node.videoId = Number64(fields.NextPictureField());
  node.url = TextOrEmpty(fields.NextPictureField());
  return node;
}

tag_GoodsSku ReadSku(tstring_view element) {
  ElementReader fields(element);
  tag_GoodsSku node;
  tstring_view price = fields.Next(u':').value_or(tstring_view());
  if (price.ends_with(kPriceSuffix)) price.remove_suffix(kPriceSuffix.size());
  node.price = tstring(price);
  node.quantity = Number32(fields.Next(u':'));
  node.outer_id = TextOrEmpty(fields.Next(u':'));
  // With a SKU id the pairs are followed by ";|": that ";" is not theirs. Written for export,
  // the element's own closing ";" is already gone.
  const bool hasSkuId = fields.Holds(u'|');
  tstring_view properties = fields.NextToLast(u'|').value_or(tstring_view());
  if (hasSkuId && properties.ends_with(u';')) properties.remove_suffix(1);
  node.properties = tstring(properties);
  node.skuId = Number64(fields.Rest());
  return node;
}

bool Holds(tstring_view text, tstring_view characters) { return text.find_first_of(characters) != npos; }

// A local id of a list whose fields may begin with "|" (item pictures, videos).
bool FitsPictureLocalId(tstring_view localId) {
  return !Holds(localId, u":;") && (localId.empty() || localId.front() != u'|');
}

// SKU properties, "pid:vid" pieces closed by ";": a later piece with two ":" would read as the
// next SKU's price, quantity and outer id, and a text of one or two characters reads as none
// in the exchange file's form.
bool FitsSkuProperties(tstring_view properties) {
  if (Holds(properties, u"|") || properties.size() == 1 || properties.size() == 2) return false;
  const size_t first = properties.find(u';');
  if (first == npos) return true;
  for (tstring_view rest = properties.substr(first + 1); !rest.empty();) {
    const size_t end = rest.find(u';');
    const tstring_view piece = rest.substr(0, end);
    if (std::count(piece.begin(), piece.end(), u':') >= 2) return false;
    if (end == npos) break;
    rest.remove_prefix(end + 1);
  }
  return true;
}

// Appends the element unless the encoding cannot carry it.
template <typename Chain, typename Node>
void AppendIfFits(Chain& chain, Node node) {
  if (FitsListText(node)) chain.push_back(std::move(node));
}

}  // namespace

bool FitsListText(const tag_GoodsImg& entry) { return FitsPictureLocalId(entry.localId) && !Holds(entry.url, u";"); }

bool FitsListText(const tag_GoodsPropImg& entry) {
  return !Holds(entry.localId, u":;") && !Holds(entry.properties, u"|;") && !Holds(entry.url, u";");
}

bool FitsListText(const tag_GoodsVideo& entry) { return FitsPictureLocalId(entry.localId) && !Holds(entry.url, u";"); }

bool FitsListText(const tag_GoodsSku& entry) {
  return !Holds(entry.price, u":;|") && !Holds(entry.outer_id, u":") && FitsSkuProperties(entry.properties);
}

int64_t ParseDecimal64(tstring_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Counted as a negative number, whose range reaches one further than the positive one.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const int digit = text[i] - u'0';
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

size_t FindSkuEnd(tstring_view text) {
  size_t i = 0;
  // Price and quantity hold no ";": one before their ":" closes a broken element.
  for (int field = 0; field < 2; ++field) {
    const size_t end = text.find_first_of(u":;", i);
    if (end == npos) return npos;
    if (text[end] == u';') return end;
    i = end + 1;
  }
  // The outer id runs to the next ":" whatever it holds.
  const size_t outerEnd = text.find(u':', i);
  if (outerEnd == npos) return npos;
  // The properties are "pid:vid" pieces closed by ";". A piece that begins with "|" is the SKU id,
  // which closes the element; a later piece with two ":" or more is the next element's price,
  // quantity and outer id, so the ";" before it closed this one.
  const size_t propertiesStart = outerEnd + 1;
  for (i = propertiesStart;;) {
    const size_t semicolon = text.find(u';', i);
    const tstring_view piece = text.substr(i, semicolon == npos ? npos : semicolon - i);
    if (!piece.empty() && piece.front() == u'|') return semicolon;
    if (i > propertiesStart && std::count(piece.begin(), piece.end(), u':') >= 2) return i - 1;
    if (semicolon == npos) return npos;
    i = semicolon + 1;
  }
}

void AppendItemImgLocalIds(tstring_view text, std::vector<tstring_view>& ids) {
  ForEachElement(text, [&ids](tstring_view element) {
    // As ReadItemImg reads it; only the local id decides whether the element fits.
    ElementReader fields(element);
    const tstring_view localId = fields.NextPictureField().value_or(tstring_view());
    if (FitsPictureLocalId(localId)) ids.push_back(localId);
  });
}

void AppendPropImgLocalIds(tstring_view text, std::vector<tstring_view>& ids) {
  ForEachElement(text, [&ids](tstring_view element) {
    // A property-picture element always fits: its fields end at the characters it may not hold.
    ElementReader fields(element);
    ids.push_back(fields.Next(u':').value_or(tstring_view()));
  });
}

GoodsImgList ParseItemImgs(tstring_view text) {
  GoodsImgList chain;
  ForEachElement(text, [&](tstring_view element) { AppendIfFits(chain, ReadItemImg(element)); });
  return chain;
}

GoodsPropImgList ParsePropImgs(tstring_view text) {
  GoodsPropImgList chain;
  ForEachElement(text, [&](tstring_view element) { AppendIfFits(chain, ReadPropImg(element)); });
  return chain;
}

GoodsVideoList ParseVideos(tstring_view text) {
  GoodsVideoList chain;
  ForEachElement(text, [&](tstring_view element) { AppendIfFits(chain, ReadVideo(element)); });
  return chain;
}

GoodsSkuList ParseSkus(tstring_view text) {
  GoodsSkuList chain;
  if (text.size() <= 2) return chain;
  while (!text.empty()) {
    const size_t end = FindSkuEnd(text);
    tstring_view element = text;
    if (end == npos) {
      if (element.ends_with(u';')) element.remove_suffix(1);
      text = tstring_view();
    } else {
      element = text.substr(0, end);
      text.remove_prefix(end + 1);
    }
    AppendIfFits(chain, ReadSku(element));
  }
  return chain;
}

tstring FormatItemImgs(const GoodsImgList& chain, bool exportFlag) {
  tstring text;
  for (const tag_GoodsImg& node : chain) {
    if (!FitsListText(node)) continue;
    if (exportFlag)
      text += platform::Format(u"%s:0:%d:|%s;", node.localId, node.position, node.url);
    else
      text += platform::Format(u"%s:%lld:%d:|%s;", node.localId, node.id, node.position, node.url);
  }
  return text;
}

tstring FormatPropImgs(const GoodsPropImgList& chain, bool exportFlag) {
  tstring text;
  for (const tag_GoodsPropImg& node : chain) {
    if (!FitsListText(node)) continue;
    if (exportFlag)
      text += platform::Format(u"%s:1:%d:%s|%s;", node.localId, node.position, node.properties, node.url);
    else
      text += platform::Format(u"%s:%lld:%d:%s|%s;", node.localId, node.id, node.position, node.properties,
                               node.url);
  }
  return text;
}

tstring FormatVideos(const GoodsVideoList& chain) {
  tstring text;
  for (const tag_GoodsVideo& node : chain) {
    if (!FitsListText(node)) continue;
    text += platform::Format(u"%s:%lld:%lld:|%s;", node.localId, node.recordId, node.videoId, node.url);
  }
  return text;
}

tstring FormatSkus(const GoodsSkuList& chain, bool exportFlag) {
  tstring text;
  for (const tag_GoodsSku& node : chain) {
    if (!FitsListText(node)) continue;
    text += platform::Format(u"%s0000:%d:%s:%s;", node.price, node.quantity, node.outer_id, node.properties);
    if (!exportFlag) text += platform::Format(u"|%lld;", node.skuId);
  }
  return text;
}
