#include "velqor/store/listed_records.h"

#include <unordered_map>

CListedRecords::CListedRecords(tag_TbUser& account, std::vector<const void*> keys)
    : account_(account), keys_(std::move(keys)), places_(keys_.size(), kUnknown) {}

CListedRecords::CListedRecords(tag_TbUser& account, std::vector<const void*> keys, std::vector<size_t> places)
    : account_(account), keys_(std::move(keys)), places_(std::move(places)) {
  places_.resize(keys_.size(), kUnknown);
}

void CListedRecords::ReadPlaces() {
  std::unordered_map<const void*, size_t> placeOf;
  placeOf.reserve(account_.goods.size());
  for (size_t i = 0; i < account_.goods.size(); ++i) placeOf.emplace(account_.goods[i].get(), i);
  for (size_t i = 0; i < keys_.size(); ++i) {
    // A record once gone stays gone: a new record at its address is another record.
    if (places_[i] == kGone) continue;
    const auto found = placeOf.find(keys_[i]);
    places_[i] = found == placeOf.end() ? kGone : found->second;
  }
}

tag_TbGoods* CListedRecords::Find(size_t i) {
  const auto holds = [&] {
    const size_t place = places_[i];
    return place < account_.goods.size() && account_.goods[place].get() == keys_[i];
  };
  if (places_[i] == kGone) return nullptr;
  if (!holds()) {
    ReadPlaces();
    if (places_[i] == kGone) return nullptr;
  }
  return account_.goods[places_[i]].get();
}
