#pragma once
// The two-byte characters of GB18030 (a lead byte 0x81 to 0xFE, a trail byte 0x40 to 0x7E or 0x80
// to 0xFE), looked up in a table that the C library's converter fills once. The program's files
// hold mostly these beside ASCII: a lookup spares a call into the converter for each of their runs.
// Part of the code page conversions.

namespace platform {

// The character of the two bytes, as the converter decodes them at a character boundary; 0 when
// they are no two-byte character the table holds (the converter then decides).
char16_t GbPairCharacter(unsigned char lead, unsigned char trail);

}  // namespace platform
