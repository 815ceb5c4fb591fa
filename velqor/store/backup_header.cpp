/*
 * Builds the backup's header XML and reads it back. CBackupParser gets start, text and end
 * callbacks from CXmlParser and keeps a stack of element kinds. It gathers text only inside the
 * root's Version, Total and DateTime children, and turns that text into fields when each of them
 * closes. ReadBackupHeader reads the header block, capped at one piece, then parses it and keeps
 * the parser only for a Velqor_Backup root with a valid Total.
 */
#include "velqor/store/backup_header.h"

#include <cstdint>
#include <ctime>

#include "platform/codepage.h"
#include "platform/format.h"
#include "velqor/foundation/xml_builder.h"

namespace {

bool NameIs(std::string_view name, std::string_view expected) {
  if (name.size() != expected.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    // Only A to Z are lowered; any other byte, including multi-byte code-page bytes, must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(name[i]) != lower(expected[i])) return false;
  }
  return true;
}

// A decimal number of 1 to 10 digits that fits a signed 32-bit value; -1 for anything else.
int64_t ParseCount(std::string_view text) {
  // With at most 10 digits, value * 10 cannot overflow int64_t. For example, 9999999999 passes the
  // loop and is then refused as larger than INT32_MAX.
  if (text.empty() || text.size() > 10) return -1;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= INT32_MAX ? value : -1;
}

}  // namespace

std::string BuildBackupHeader(int total, int64_t time) {
  std::tm local{};
  const std::time_t seconds = std::time_t(time);
  ::localtime_r(&seconds, &local);
  CXmlBuilder builder;
  tag_XmlNode& root = builder.CreateRoot(u"Velqor_Backup");
  AddXmlChild(root, u"Version", tstring_view(kBackupVersion));
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets. Every field is zero-padded,
  // which gives a fixed 14-digit YYYYMMDDhhmmss.
  AddXmlChild(root, u"DateTime",
              platform::Format(u"%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour, local.tm_min, local.tm_sec));
  AddXmlChild(root, u"Total", platform::Format(u"%d", total));
  return builder.RenderAnsi();
}

void CBackupParser::OnStartElement(std::string_view name, const XmlByteAttributes&) {
  Kind kind = kOther;
  // Only the outermost element can be the root, and only the root's direct children are
  // recognized; a Version nested deeper stays kOther.
  if (open_.empty()) {
    if (NameIs(name, "Velqor_Backup")) {
      kind = kRoot;
      rootSeen_ = true;
    }
  } else if (open_.size() == 1 && open_.back() == kRoot) {
    if (NameIs(name, "Version")) kind = kVersion;
    else if (NameIs(name, "Total")) kind = kTotal;
    else if (NameIs(name, "DateTime")) kind = kDateTime;
  }
  // Every start is pushed, known or not, so the matching end pops the right kind.
  open_.push_back(kind);
}

void CBackupParser::OnCharacterData(std::string_view bytes) {
  // The test open_.back() < kVersion catches kOther and kRoot, so their text, such as whitespace
  // between the children, is ignored.
  if (open_.empty() || open_.back() < kVersion) return;
  // A piece that would go past 1024 bytes is dropped whole, while the pieces before it stay.
  if (text_.size() + bytes.size() > kTextBufferSize) return;
  text_.append(bytes);
}

void CBackupParser::OnEndElement(std::string_view) {
  if (open_.empty()) return;
  switch (open_.back()) {
    case kVersion:
      version = platform::Gb936ToUtf16(text_);
      break;
    case kTotal:
      total = ParseCount(text_);
      totalValid_ = total >= 0;
      // A bad Total is stored as 0 and flagged, and ReadBackupHeader then refuses the header.
      if (!totalValid_) total = 0;
      break;
    case kDateTime:
      dateTime = ParseCompactDateTime(platform::Gb936ToUtf16(text_));
      break;
    default:
      break;
  }
  // Clearing on every end keeps one element's text from carrying into the next element.
  text_.clear();
  open_.pop_back();
}

std::unique_ptr<CBackupParser> ReadBackupHeader(CBackupFileReader& file, BackupReadBuffers& buffers) {
  std::string xml;
  const bool read = ReadBackupBlock(
      file, kBackupHeaderTag, buffers, [&xml](std::string_view piece) { xml.append(piece); }, kBackupPieceSize);
  if (!read || xml.empty()) return nullptr;
  auto parser = std::make_unique<CBackupParser>();
  if (!parser->Create() || !parser->Parse(xml, true)) return nullptr;
  if (!parser->IsBackupHeader() || !parser->TotalIsValid()) return nullptr;
  return parser;
}
