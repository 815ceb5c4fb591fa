#pragma once
// Pages for the page-reader tests: the fixture pages (GBK, as the marketplace serves them) and
// small pages written in the test, plus a view of a field map's names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pelmora/html_parse.h"
#include "platform/codepage.h"

namespace pelmora::html_test {

// The bytes of tests/fixtures/pages/<name>.
inline std::string Page(const std::string& name) {
  const std::string path = std::string(VELQOR_SOURCE_DIR) + "/tests/fixtures/pages/" + name;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "missing fixture " << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A page written in the test, in the system code page.
inline std::string Gbk(std::u16string_view text) { return platform::Utf16ToGb936(text); }

// The names in the map, in its order (the pages' names are letters, digits and "_", which the
// query text keeps as they are).
inline std::vector<tstring> Names(const CParamMap& fields) {
  std::vector<tstring> names;
  const tstring query = fields.BuildQuery();
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find(u'&', start);
    if (end == tstring::npos) end = query.size();
    const tstring_view pair = tstring_view(query).substr(start, end - start);
    names.emplace_back(pair.substr(0, pair.find(u'=')));
    start = end + 1;
  }
  return names;
}

// The id attribute of a found node, "(nothing)" for none: readable in failure messages.
inline std::string IdOf(HtmlNode node) {
  if (!node) return "(nothing)";
  return GetAttribute(node, "id");
}

}  // namespace pelmora::html_test
