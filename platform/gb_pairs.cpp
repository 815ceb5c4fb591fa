#include "platform/gb_pairs.h"

#include <iconv.h>

#include <array>
#include <cstddef>

namespace platform {
namespace {

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFE;
constexpr size_t kTrails = kLastTrail - kFirstTrail + 1;  // 0x7F among them, which is never one

bool IsTrail(unsigned trail) { return trail >= kFirstTrail && trail <= kLastTrail && trail != 0x7F; }

struct PairTable {
  std::array<char16_t, (kLastLead - kFirstLead + 1) * kTrails> characters{};  // 0: not held

  static size_t Index(unsigned lead, unsigned trail) { return (lead - kFirstLead) * kTrails + trail - kFirstTrail; }
};

char16_t FromLe(const unsigned char* bytes) { return static_cast<char16_t>(bytes[0] | bytes[1] << 8); }

// The converter's UTF-16 code units for `in`; false when it refused a byte of it.
bool Convert(iconv_t cd, const char* in, size_t inSize, unsigned char* out, size_t outSize, size_t& produced) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in);
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = outSize;
  const bool whole = iconv(cd, &inPtr, &inSize, &outPtr, &outLeft) != static_cast<size_t>(-1) && inSize == 0;
  produced = (outSize - outLeft) / 2;
  return whole;
}

// One lead byte's pairs, all through the converter at once. A row that does not come out as one
// code unit a pair is filled pair by pair, and a pair that fails or gives two units stays out.
void FillRow(iconv_t cd, unsigned lead, PairTable& table) {
  char row[kTrails * 2];
  size_t size = 0;
  for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
    if (!IsTrail(trail)) continue;
    row[size++] = static_cast<char>(lead);
    row[size++] = static_cast<char>(trail);
  }
  unsigned char out[kTrails * 2 * 2];
  size_t produced = 0;
  if (Convert(cd, row, size, out, sizeof out, produced) && produced == size / 2) {
    for (size_t pair = 0; pair < produced; ++pair)
      table.characters[PairTable::Index(lead, static_cast<unsigned char>(row[pair * 2 + 1]))] = FromLe(out + pair * 2);
    return;
  }
  for (size_t at = 0; at < size; at += 2) {
    unsigned char one[8];
    if (Convert(cd, row + at, 2, one, sizeof one, produced) && produced == 1)
      table.characters[PairTable::Index(lead, static_cast<unsigned char>(row[at + 1]))] = FromLe(one);
  }
}

PairTable Build() {
  PairTable table;
  const iconv_t cd = iconv_open("UTF-16LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;  // none held: the converter decides, or nothing does
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) FillRow(cd, lead, table);
  iconv_close(cd);
  return table;
}

}  // namespace

char16_t GbPairCharacter(unsigned char lead, unsigned char trail) {
  if (lead < kFirstLead || lead > kLastLead || !IsTrail(trail)) return 0;
  static const PairTable table = Build();
  return table.characters[PairTable::Index(lead, trail)];
}

}  // namespace platform
