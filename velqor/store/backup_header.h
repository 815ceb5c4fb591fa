#pragma once
// The header of a ".tdb" backup: a small XML document in the system code page, written by the
// program's XML writer with its declaration,
//   <Velqor_Backup><Version>1.0000</Version><DateTime>YYYYMMDDhhmmss</DateTime><Total>n</Total></Velqor_Backup>
// where DateTime is the local time of the backup and Total the number of record frames.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/xml_parser.h"
#include "velqor/store/backup_format.h"

inline constexpr char16_t kBackupVersion[] = u"1.0000";

// The header XML's bytes for `total` frames made at `time` (seconds since 1970, shown in local
// time).
std::string BuildBackupHeader(int total, int64_t time);

// Reads the header's results. Element names are compared ignoring letter case; the root must be
// "Velqor_Backup", and of its children "Version", "Total" and "DateTime" are kept; other elements
// are passed over. An element's text is at most 1024 bytes: character data beyond that is dropped.
class CBackupParser : public CXmlParser {
 public:
  static constexpr size_t kTextBufferSize = 1024;

  void OnEndElement(std::string_view name) override;
  void OnCharacterData(std::string_view bytes) override;
  void OnStartElement(std::string_view name, const XmlByteAttributes& attributes) override;

  // True once the root element was "Velqor_Backup".
  bool IsBackupHeader() const { return rootSeen_; }
  // False when "Total" held anything but a decimal number of at most 2147483647.
  bool TotalIsValid() const { return totalValid_; }

  tstring version;
  int64_t total = 0;
  SystemTime dateTime;

 private:
  enum Kind { kOther = 0, kRoot = 1, kVersion = 2, kTotal = 3, kDateTime = 4 };

  std::vector<Kind> open_;  // the kinds of the open elements, outermost first
  std::string text_;
  bool rootSeen_ = false;
  bool totalValid_ = true;
};

// Reads the header block at the reader's position (the start of the file) and parses it. Null
// when the block is not a header block, is damaged or empty, its data exceeds one piece, the XML is
// not well-formed, its root is not "Velqor_Backup", or its "Total" is no number.
std::unique_ptr<CBackupParser> ReadBackupHeader(CBackupFileReader& file, BackupReadBuffers& buffers);
