/*
 * Builds compact XML by appending to out_, with open_ as a stack of element names so that Close
 * and Finish write end tags in reverse order of opening. Element names are written as given. Text
 * values pass through EscapeXmlText, which escapes the three markup characters and drops control
 * characters other than tab, line feed and carriage return. It also replaces each byte that does
 * not begin a well-formed UTF-8 sequence with U+FFFD.
 */
#include "tools/marketsim/xml_writer.h"

namespace marketsim {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
size_t Utf8SequenceLength(std::string_view text) {
  // The caller passes only non-empty text, so byte(0) exists; later bytes are read only after the
  // length check.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned min = 0;
  unsigned cp = 0;
  if (lead < 0x80) return 1;
  // Leads C0 and C1 are left out because they could only start overlong two-byte forms. The min
  // check catches the longer overlong forms: E0 80 80 decodes to 0, which is below 0x800, and
  // gives 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Surrogate halves are refused, and so is anything past U+10FFFF, such as F4 90 80 80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // U+FFFE and U+FFFF are not XML characters either.
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return length;
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    switch (c) {
      // Quotes are not escaped, since the writer only produces element text, never attributes.
      case '&':
        out += "&amp;";
        ++i;
        continue;
      case '<':
        out += "&lt;";
        ++i;
        continue;
      case '>':
        out += "&gt;";
        ++i;
        continue;
      default:
        break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) {
      // Other control bytes are dropped outright, not replaced.
      if (c == '\t' || c == '\n' || c == '\r') out += c;
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(text.substr(i));
    // Replacement covers a single byte and scanning resumes at the next one, so C3 41 gives U+FFFD
    // followed by "A".
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// The declaration is written at construction, before any element.
XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") {}

void XmlWriter::Open(std::string_view name) {
  out_ += '<';
  out_ += name;
  out_ += '>';
  open_.emplace_back(name);
}

void XmlWriter::Close() {
  // Closing with nothing open does nothing, so extra Close calls add no stray end tag.
  if (open_.empty()) return;
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void XmlWriter::Text(std::string_view name, std::string_view value) {
  out_ += '<';
  out_ += name;
  out_ += '>';
  out_ += EscapeXmlText(value);
  out_ += "</";
  out_ += name;
  out_ += '>';
}

void XmlWriter::Number(std::string_view name, int64_t value) { Text(name, std::to_string(value)); }

void XmlWriter::Unsigned(std::string_view name, uint64_t value) { Text(name, std::to_string(value)); }

void XmlWriter::Flag(std::string_view name, bool value) { Text(name, value ? "true" : "false"); }

std::string XmlWriter::Finish() {
  while (!open_.empty()) Close();
  return std::move(out_);
}

}  // namespace marketsim
