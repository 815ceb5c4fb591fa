#pragma once
// Small answers for the reader tests: an XML text in, its tree out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "pelmora/xml_tree.h"

namespace pelmora::answer_test {

// The tree of a well-formed answer; a test that hands in a broken one fails here.
inline std::unique_ptr<tag_XmlTreeNode> Tree(std::string_view xml) {
  auto tree = ParseXml(xml.data(), xml.size());
  EXPECT_NE(tree, nullptr) << "not well-formed: " << xml;
  return tree;
}

// `body` wrapped into the root element `root`.
inline std::string Wrap(std::string_view root, std::string_view body) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><";
  xml.append(root).append(">").append(body).append("</").append(root).append(">");
  return xml;
}

}  // namespace pelmora::answer_test
