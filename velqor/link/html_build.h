#pragma once
// The owner of an HTML description builder page: the page hands it the description the user
// edited. The manager owns the single-goods page (it sets the record's description and saves it);
// the batch dialog keeps the text for its job.
#include <cstdint>

#include "shared/tstring.h"

class IHtmlBuild {
 public:
  // `reserved` is always 0; `id` is the goods record's num_iid number; the builder page always
  // passes `save` set.
  virtual void SaveDescriptionHtml(uintptr_t reserved, int64_t id, tstring_view html, bool save) = 0;

 protected:
  ~IHtmlBuild() = default;
};
