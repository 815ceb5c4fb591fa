#pragma once
// Compact XML as the gateway answers: the declaration, then elements without any whitespace
// between them. Texts are escaped and cleaned so that the answer is always well-formed, whatever
// a client stored in the shop.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

class XmlWriter {
 public:
  XmlWriter();

  void Open(std::string_view name);
  // Closes the innermost open element.
  void Close();
  // <name>text</name>, the text escaped.
  void Text(std::string_view name, std::string_view value);
  void Number(std::string_view name, int64_t value);
  void Unsigned(std::string_view name, uint64_t value);
  // "true" or "false".
  void Flag(std::string_view name, bool value);

  // Closes every element still open and returns the document.
  std::string Finish();

 private:
  std::string out_;
  std::vector<std::string> open_;
};

// The text with "&", "<" and ">" as entities, characters that XML 1.0 forbids (control
// characters other than tab, line feed and carriage return) left out, and bytes that are not
// UTF-8 replaced by U+FFFD.
std::string EscapeXmlText(std::string_view text);

}  // namespace marketsim
