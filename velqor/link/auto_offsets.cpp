// The two offsets of the scheduled actions as the settings hold them, and their setters with
// the rules that keep the pair in step.
#include "velqor/foundation/preferences.h"
#include "velqor/link/auto_tasks.h"

namespace {

// The flags the setters return, as the manager thread's message takes them.
constexpr int kListOffsetChanged = 0x1;
constexpr int kShowcaseOffsetChanged = 0x2;

// Changes one offset in memory and saves the settings when it really changed something.
template <typename Change>
bool ChangeAndSave(Change change) {
  bool changed = false;
  ChangePreferences([&](tag_Preferences& p) { changed = change(p); });
  if (changed) SavePreferences();
  return changed;
}

}  // namespace

AutoOffsets CurrentAutoOffsets() {
  const tag_Preferences p = GetPreferences();
  return AutoOffsets{p.TbAutoUpload, p.TbAutoShopWin};
}

int ApplyAutoListOffset(int32_t offset, bool internal) {
  int flags = 0;
  if (!internal) {
    const bool moved = ChangeAndSave([offset](tag_Preferences& p) {
      if (offset == -1800 && p.TbAutoShopWin > -3600) {
        p.TbAutoShopWin = -3600;
        return true;
      }
      if (offset == -900 && p.TbAutoShopWin > -1800) {
        p.TbAutoShopWin = -1800;
        return true;
      }
      return false;
    });
    if (moved) flags |= kShowcaseOffsetChanged;
  }
  ChangeAndSave([offset](tag_Preferences& p) {
    p.TbAutoUpload = offset;
    return true;
  });
  return flags | kListOffsetChanged;
}

int ApplyAutoShowcaseOffset(int32_t offset, bool internal) {
  int flags = 0;
  if (!internal) {
    const int32_t relist = CurrentAutoOffsets().relist;
    if (offset == -900 && relist <= -900) {
      flags |= ApplyAutoListOffset(0, true);
    } else if (offset == -1800 && relist == -1800) {
      flags |= ApplyAutoListOffset(-900, true);
    }
  }
  ChangeAndSave([offset](tag_Preferences& p) {
    p.TbAutoShopWin = offset;
    return true;
  });
  return flags | kShowcaseOffsetChanged;
}
