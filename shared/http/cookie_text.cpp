// The parser of the cookie text that the session's own cookie store hands out: "name=value"
// pieces separated by ";" and a blank.
#include "shared/http/http_session.h"

// Splits on ";" only; ParseCookieItem trims the leading blanks of each piece. Empty pieces, as
// between the two semicolons of "a=1;;b=2", are skipped.
void CHttpSession::ParseCookieText(CookieMap& map, tstring_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u';', start);
    if (end == tstring_view::npos) end = text.size();
    if (end > start) ParseCookieItem(map, text.substr(start, end - start));
    start = end + 1;
  }
}

void CHttpSession::ParseCookieItem(CookieMap& map, tstring_view piece) {
  while (!piece.empty() && (piece.front() == u' ' || piece.front() == u'\t' || piece.front() == u'\r' ||
                            piece.front() == u'\n')) {
    piece.remove_prefix(1);
  }
  if (piece.empty()) return;
  const size_t eq = piece.find(u'=');
  // A piece without "=" becomes a name with an empty value. A piece that begins with "=" such as
  // "=x" is stored under the name "x" with an empty value. Trailing blanks are kept.
  if (eq == tstring_view::npos) {
    PutCookieValue(piece, map, tstring_view());
  } else if (eq > 0) {
    PutCookieValue(piece.substr(0, eq), map, piece.substr(eq + 1));
  } else {
    PutCookieValue(piece.substr(1), map, tstring_view());
  }
}

void CHttpSession::PutCookieValue(tstring_view name, CookieMap& map, tstring_view value) {
  // A later piece with the same name replaces the earlier value.
  map.insert_or_assign(tstring(name), tstring(value));
}

tstring CHttpSession::FindCookieT(const CookieMap& map) {
  // Empty both when there is no "t" and when "t" is present with an empty value.
  auto it = map.find(u"t");
  return it != map.end() ? it->second : tstring();
}
