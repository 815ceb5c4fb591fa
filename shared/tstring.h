#pragma once
// The system's wide text: UTF-16 in both deliverables. Lengths counted "in characters" are
// UTF-16 code units.
#include <string>
#include <string_view>

using tstring = std::u16string;
using tstring_view = std::u16string_view;
