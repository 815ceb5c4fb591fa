#include "velqor/store/listed_records.h"

#include "velqor/foundation/pointer_table.h"

CListedRecords::CListedRecords(tag_TbUser& account, std::vector<const void*> keys)
    : account_(account), keys_(std::move(keys)), places_(keys_.size(), kUnknown) {}

CListedRecords::CListedRecords(tag_TbUser& account, std::vector<const void*> keys, std::vector<size_t> places)
    : account_(account), keys_(std::move(keys)), places_(std::move(places)) {
  places_.resize(keys_.size(), kUnknown);
}

void CListedRecords::ReadPlaces() {
  // The keys still to be placed, each with its number; then one walk over the list places them.
  // A flat table of the keys, made at once: for a command over 100,000 checked rows this runs on
  // the window thread, in the command's first slice.
  CPointerTable<size_t> keyOf;
  keyOf.Reserve(keys_.size());
  for (size_t i = 0; i < keys_.size(); ++i) {
    // A record once gone stays gone: a new record at its address is another record.
    if (places_[i] == kGone || keys_[i] == nullptr) continue;
    places_[i] = kGone;
    keyOf.Insert(keys_[i], i);
  }
  for (size_t place = 0; place < account_.goods.size() && !keyOf.Empty(); ++place)
    if (const size_t* i = keyOf.Find(account_.goods[place].get())) places_[*i] = place;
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
