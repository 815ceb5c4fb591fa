/*
 * Holds the editor's checks that need no widget: wrapping a text into a full document, and turning
 * typed link or picture addresses into accepted ones. Both address checks go through one helper
 * that differs only in its list of allowed schemes.
 */
#include "velqor/ui/description/html_edit_rules.h"

#include <QUrl>
#include <algorithm>

namespace {

bool HasControlCharacters(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The typed address as a URL when it is one of the schemes given (or has none: http).
std::optional<QString> AddressOf(const QString& typed, std::initializer_list<const char*> schemes) {
  const QString text = typed.trimmed();
  if (text.isEmpty() || HasControlCharacters(text)) return std::nullopt;
  const QUrl url = QUrl::fromUserInput(text);
  if (!url.isValid()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (std::none_of(schemes.begin(), schemes.end(), [&](const char* s) { return scheme == QLatin1String(s); }))
    return std::nullopt;
  // A typed address keeps its own spelling; only the missing scheme is put in front.
  if (text.startsWith(url.scheme() + u':', Qt::CaseInsensitive)) return text;
  return url.toString(QUrl::FullyEncoded);
}

}  // namespace

tstring DocumentTextOf(tstring_view text) {
  tstring lower(text);
  // Only ASCII A to Z are lowered, which is enough to find "<BODY" or "<Body"; the original text
  // is what gets returned.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; });
  if (lower.find(u"<body") != tstring::npos) return tstring(text);
  return u"<html><head></head><body>" + tstring(text) + u"</body></html>";
}

std::optional<QString> LinkAddressOf(const QString& typed) {
  return AddressOf(typed, {"http", "https", "ftp", "mailto"});
}

std::optional<QString> PictureAddressOf(const QString& typed) { return AddressOf(typed, {"http", "https"}); }

QString PictureMarkupOf(const QString& address, const QString& alternative) {
  QString markup = QStringLiteral("<img src=\"%1\"").arg(address.toHtmlEscaped());
  // The alt attribute is left out when the text is empty.
  if (!alternative.isEmpty()) markup += QStringLiteral(" alt=\"%1\"").arg(alternative.toHtmlEscaped());
  return markup + u'>';
}
