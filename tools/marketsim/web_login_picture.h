#pragma once
// The check-code picture: a small greyscale JPEG that shows the code in large digits, so that a
// person at the log-in dialog can read it and a test can decode it.
#include <string>
#include <string_view>

namespace marketsim {

// JPEG bytes showing `code`; characters other than the digits 0-9 are left blank.
std::string CheckCodePicture(std::string_view code);

}  // namespace marketsim
