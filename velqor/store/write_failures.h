#pragma once
// Goods that could not be written: what one save could not write and what the seller is told of
// it, and the failure spells of each record over time. A spell runs from a record's first failed
// write to the next write of it that goes well. A store that cannot be written retries every
// second; the log gets one line when a record's spell begins and one with the number of failed
// attempts when it ends, not one per attempt, and the seller hears of a spell once.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

// The goods a save could not write: how many, the first one's title, the system's error (errno)
// of the first failure, and the records' keys (GoodsWriteSpells::KeyOf).
struct GoodsWriteFailures {
  int count = 0;
  int error = 0;
  tstring firstTitle;
  std::vector<tstring> keys;

  void Add(const tag_TbGoods& record, int why);
};
// What the seller is told about them: which goods (or how many) could not be written and the
// system's reason; at exit, always how many and that those changes are lost, otherwise that a
// later save tries again.
tstring UnwrittenGoodsText(const GoodsWriteFailures& failures, bool atExit);

class CGoodsWriteSpells {
 public:
  // The record's files as the spells know them: owner and id.
  static tstring KeyOf(const tag_TbGoods& record);

  // A write of the record failed with `error`: a spell begins (logged) or goes on (counted).
  void Failed(const tag_TbGoods& record, int error);
  // A write of the record went well: its spell, if any, ends with a line that counts the failed
  // attempts.
  void Written(const tag_TbGoods& record);
  // True when a spell of one of the keys was not told yet; all of them count as told afterwards
  // when `markTold`.
  bool AnyUntold(const std::vector<tstring>& keys, bool markTold);
  // At exit: every spell still running ends with its count.
  void EndAll();

 private:
  struct Spell {
    int failures = 0;
    bool told = false;
  };
  std::mutex lock_;
  std::unordered_map<tstring, Spell> spells_;
};
