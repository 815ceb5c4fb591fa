/*
 * Maps a key of the goods dictionary's "GoodsStatus" list to the "TB_StuffStatus" key with the
 * same text; the one-argument form uses the resource manager's goods dictionary.
 */
#include "velqor/store/goods_stuff_status.h"

tstring GetStuffStatusName(tstring_view key, const tag_Dict* dict) {
  const tag_DictPair* status = FindDictValue(dict, u"GoodsStatus", key);
  const tag_DictEntry* codes = FindDictEntry(u"TB_StuffStatus", dict);
  if (!status || !codes) return tstring();
  for (const tag_DictPair& code : codes->pairs)
    if (code.value == status->value) return tstring(code.key);
  return tstring();
}

tstring GetStuffStatusName(tstring_view key) { return GetStuffStatusName(key, ResMgr().GetGoodsDict()); }
