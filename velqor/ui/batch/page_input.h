#pragma once
// What a page or dialog makes of its inputs before anything runs: the parameters of what is to
// run, or the message it shows instead.
#include <optional>

#include "shared/tstring.h"

template <typename T>
struct PageInput {
  std::optional<T> value;  // nothing when the page refuses
  tstring message;         // why it refuses

  static PageInput Accepted(T value) { return PageInput{std::move(value), tstring()}; }
  static PageInput Refused(tstring_view text) { return PageInput{std::nullopt, tstring(text)}; }
};
