#pragma once
// Moving description pictures into the logged-in seller's picture space: the job for one
// description (the HTML builder) and the job for a list of goods (the goods list and the batch
// description page), and the two calls that run them under a modal wait dialog.
//
// Each foreign picture is downloaded into the store's temporary folder, uploaded through the
// service link and then kept as "<data folder>/<account>/descimage/<hash of its address>.<ext>";
// the image map (desc_images_map.h) records it. A picture whose download or upload fails keeps
// its address and is counted; it is tried again by the next conversion. While the map holds no
// account (nobody logged in) nothing is moved. The callers save the map once a job has ended.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/desc_images_convert.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"

class CPlugTaobao;

// Downloads the picture and uploads it into the picture space through the link, for the
// account's map; none when the download or the upload failed (nothing is then kept).
std::optional<MovedPicture> MovePictureToSpace(CPlugTaobao& link, tstring_view account, tstring_view address,
                                               const DescImageAddress& picture);

namespace TBGoodsDescImageManage {

// "　　正在进行宝贝描述引用图片转换...." (it begins with two ideographic spaces).
inline constexpr char16_t kConvertingText[] = u"\u3000\u3000正在进行宝贝描述引用图片转换....";

// One description, with its progress on the dialog's bar; it cannot be cancelled.
class CMoveImagesOfGoodsDescWorkProcDlg final : public IWaitEngine {
 public:
  CMoveImagesOfGoodsDescWorkProcDlg(CPlugTaobao& link, tstring html) : link_(link), html_(std::move(html)) {}

  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;

  const DescConversion& Result() const { return result_; }

 private:
  CPlugTaobao& link_;
  const tstring html_;
  DescConversion result_;
};

// The descriptions of a list of goods: the goods on the main bar, the title of the goods at work
// on the detail line and its pictures on the second bar. A changed description replaces the
// record's and is marked loaded and changed. The stop event ends the work after the current
// picture.
//
// The job changes the store's own records: it first waits until the upload step of `account`
// (null: none) is not working on any of them and keeps it off them until it ends, as a batch job
// does; `finish` (may be empty) runs on the job's thread with the changed records before the hold
// ends, so they are marked and written whole.
class CMoveImagesOfGoodsDescWorkProcDlg2 final : public IWaitEngine {
 public:
  using Finish = std::function<void(const std::vector<tag_TbGoods*>& changed)>;
  CMoveImagesOfGoodsDescWorkProcDlg2(CPlugTaobao& link, std::vector<tag_TbGoods*> goods, tag_TbUser* account,
                                     Finish finish)
      : link_(link), goods_(std::move(goods)), account_(account), finish_(std::move(finish)) {}

  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;

  bool Changed() const { return !changedGoods_.empty(); }
  int FailedPictures() const { return failed_; }

 private:
  CPlugTaobao& link_;
  const std::vector<tag_TbGoods*> goods_;
  tag_TbUser* const account_;
  const Finish finish_;
  std::vector<tag_TbGoods*> changedGoods_;
  int failed_ = 0;
};

}  // namespace TBGoodsDescImageManage

// Runs the one-description job in a one-bar wait dialog. 1 when the description changed, with
// the new HTML in `newHtml`; 0 otherwise (`newHtml` untouched). `failedPictures` (may be null)
// receives the number of pictures that could not be moved.
int ConvertDescImages(IJobRunner& runner, CPlugTaobao& link, tstring_view html, tstring& newHtml,
                      int* failedPictures = nullptr);
// Runs the goods-list job over a copy of the list in a two-bar wait dialog, holding the records
// off the upload step of their account. Each record whose description changed is then a changed
// record like any other: stamped, moved from state 4 or 5 to 6 (queue.MarkGoodsChanged) and
// written with its description file before the hold ends (store.SaveGoodsNow, which tells a
// failure). 1 when at least one description changed (also when the job was cancelled after that),
// else 0.
int ConvertGoodsDescImages(IJobRunner& runner, CPlugTaobao& link, CGoodsStore& store, CUploadQueue& queue,
                           std::vector<tag_TbGoods*> goods, int* failedPictures = nullptr);
