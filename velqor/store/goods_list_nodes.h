#pragma once
// The entries of a goods record's five lists: item pictures and the main picture, property
// pictures, videos and SKUs. Each list is kept as an encoded text in the record and turned into
// one of these chains only when some code needs it (goods_lists.h). An empty text is "none".
//
// The chains are std::list so that an entry a caller holds stays where it is while others are
// added or removed.
#include <cstdint>
#include <list>
#include <memory>

#include "shared/tstring.h"

// An item picture, or the main picture.
struct tag_GoodsImg {
  int64_t id = 0;        // the picture's id on the marketplace; 0 before it was uploaded
  int32_t position = 0;
  tstring localId;       // the picture's id in the picture index: 32 hexadecimal digits
  tstring url;           // its address on the marketplace's picture servers

  bool operator==(const tag_GoodsImg&) const = default;
};

// The picture of one or more property values (a colour, say).
struct tag_GoodsPropImg {
  int64_t id = 0;        // on the marketplace
  int32_t position = 0;
  tstring url;
  tstring properties;    // the pair or pairs "pid:vid" the picture shows
  tstring localId;

  bool operator==(const tag_GoodsPropImg&) const = default;
};

struct tag_GoodsSku {
  int64_t skuId = 0;     // on the marketplace; 0 for a SKU not yet uploaded
  int32_t quantity = 0;
  tstring price;
  tstring outer_id;
  tstring properties;    // "pid:vid" pairs, each closed by ";"

  bool operator==(const tag_GoodsSku&) const = default;
};

struct tag_GoodsVideo {
  int64_t recordId = 0;  // the video record's id
  int64_t videoId = 0;
  tstring url;           // the address of the video's picture
  tstring localId;       // that picture in the picture index

  bool operator==(const tag_GoodsVideo&) const = default;
};

using GoodsImgList = std::list<tag_GoodsImg>;
using GoodsPropImgList = std::list<tag_GoodsPropImg>;
using GoodsSkuList = std::list<tag_GoodsSku>;
using GoodsVideoList = std::list<tag_GoodsVideo>;

// A record's five parsed lists.
struct tag_GoodsChains {
  GoodsImgList itemImgs;
  GoodsPropImgList propImgs;
  GoodsVideoList videos;
  GoodsSkuList skus;
  GoodsImgList mainPics;

  bool operator==(const tag_GoodsChains&) const = default;
};

// A record's parsed lists, made when the first of them is parsed: most records of a big store
// never have a list parsed, and hold nothing but this pointer. Copied whole with the record.
class CGoodsChains {
 public:
  CGoodsChains() = default;
  CGoodsChains(const CGoodsChains& other)
      : chains_(other.chains_ ? std::make_unique<tag_GoodsChains>(*other.chains_) : nullptr) {}
  CGoodsChains(CGoodsChains&&) noexcept = default;
  CGoodsChains& operator=(const CGoodsChains& other) {
    if (this != &other) chains_ = other.chains_ ? std::make_unique<tag_GoodsChains>(*other.chains_) : nullptr;
    return *this;
  }
  CGoodsChains& operator=(CGoodsChains&&) noexcept = default;

  // The lists, made empty when there were none.
  tag_GoodsChains& Get() {
    if (!chains_) chains_ = std::make_unique<tag_GoodsChains>();
    return *chains_;
  }
  // The lists when there are any.
  const tag_GoodsChains* Find() const { return chains_.get(); }
  // Frees every list.
  void Drop() { chains_.reset(); }

 private:
  std::unique_ptr<tag_GoodsChains> chains_;
};
