#pragma once
// Which of many records are still in their account's goods list, asked again and again while a
// long piece of work goes on a slice at a time (a command over 100,000 checked rows, a list that
// fills): a record may leave the list, and be freed, between two slices. Each record's place in
// the list is remembered, so a slice looks at its own records only; the list is read whole again
// only when a place no longer holds its record (records before it left).
//
// The account's goods lock is held around every Find: a record found is not freed, nor its
// content replaced, until the lock is let go.
#include <cstddef>
#include <vector>

#include "velqor/store/accounts.h"

class CListedRecords {
 public:
  // The records by their addresses (the goods rows' keys), in the order the work takes them.
  CListedRecords(tag_TbUser& account, std::vector<const void*> keys);
  // The same with each record's place in the list, as the caller read it under the goods lock.
  CListedRecords(tag_TbUser& account, std::vector<const void*> keys, std::vector<size_t> places);

  size_t Count() const { return keys_.size(); }
  const void* Key(size_t i) const { return keys_[i]; }
  tag_TbUser& Account() const { return account_; }
  // The record of the i-th key while the account lists it; null once it left. The account's
  // goods lock is held.
  tag_TbGoods* Find(size_t i);

 private:
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  static constexpr size_t kGone = static_cast<size_t>(-2);
  // Every key's place read anew from the list.
  void ReadPlaces();

  tag_TbUser& account_;
  std::vector<const void*> keys_;
  std::vector<size_t> places_;
};
