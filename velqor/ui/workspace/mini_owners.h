#pragma once
// The owners the mini bars call: the goods list answers the search strip and the search-result
// strip.
#include <QString>

class IMiniSearch {
 public:
  // Searches the goods' contents for the text, and with `alsoDescription` their descriptions.
  virtual void Search(const QString& text, bool alsoDescription) = 0;

 protected:
  ~IMiniSearch() = default;
};

class IMiniInfo {
 public:
  // The search result is closed.
  virtual void CloseResult() = 0;

 protected:
  ~IMiniInfo() = default;
};
