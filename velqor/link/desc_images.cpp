#include "velqor/link/desc_images.h"

#include <filesystem>
#include <system_error>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/my_string.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/http_download.h"
#include "velqor/store/upload_hold.h"

namespace {

namespace fs = std::filesystem;

void RemoveFile(tstring_view path) {
  std::error_code ignored;
  fs::remove(NativePath(path), ignored);
}

// The map's account and seller; no map while no account is held, so nothing is moved for nobody.
DescImageContext ContextFor(CPlugTaobao& link) {
  DescImageContext context;
  CDescImageMap& map = DescImageMap();
  const tstring account = map.Account();
  if (account.empty()) return context;
  context.pictureDomain = PictureServerDomain();
  context.ownFolder = map.UserId();
  context.map = &map;
  context.mover = [&link, account](tstring_view address, const DescImageAddress& picture) {
    return MovePictureToSpace(link, account, address, picture);
  };
  return context;
}

}  // namespace

std::optional<MovedPicture> MovePictureToSpace(CPlugTaobao& link, tstring_view account, tstring_view address,
                                               const DescImageAddress& picture) {
  const std::optional<tstring> copyFolder = DescImageCopyFolder(account);
  const tstring name = LocalCopyName(address, picture.fileName);
  // The link uploads local files only from the store's picture and temporary folders, so the
  // picture travels through the temporary folder and is kept in "descimage" once it is uploaded.
  const tstring root = StoreRoot();
  if (root.empty() || !copyFolder) return std::nullopt;
  const std::optional<tstring> download = FormatPath(u"%s/TMP/%s", root, name);
  if (!download) return std::nullopt;
  if (!HttpDownload(address, nullptr, *download)) return std::nullopt;

  CMyString spaceAddress;
  if (link.UploadPicture(*download, spaceAddress) != 0 || spaceAddress.length() == 0) {
    RemoveFile(*download);
    return std::nullopt;
  }

  MovedPicture moved{tstring(spaceAddress.view()), *copyFolder + u"/" + name};
  std::error_code error;
  if (CreateFolderPathBelow(root, *copyFolder)) fs::rename(NativePath(*download), NativePath(moved.localFile), error);
  else error = std::make_error_code(std::errc::no_such_file_or_directory);
  if (error) {
    // The picture is in the space all the same; only the local copy is lost.
    RemoveFile(*download);
    moved.localFile.clear();
  }
  return moved;
}

namespace TBGoodsDescImageManage {

void CMoveImagesOfGoodsDescWorkProcDlg::OnInit(IWait& wait) {
  wait.EnableCancel(false);
  wait.SetText(kConvertingText);
}

void CMoveImagesOfGoodsDescWorkProcDlg::Run(IWait& wait, platform::Event& stop) {
  DescImageProgress progress;
  progress.range = [&wait](int count) { wait.SetRange(0, count, true); };
  progress.position = [&wait](int index) { wait.SetPos(index); };
  result_ = ConvertDescription(html_, ContextFor(link_), progress, &stop);
}

void CMoveImagesOfGoodsDescWorkProcDlg2::OnInit(IWait& wait) {
  if (IWait2* detail = wait.GetWait2()) {
    detail->ShowDetail(true);
    detail->SetDetailText(u"");
  }
  wait.SetText(kConvertingText);
}

void CMoveImagesOfGoodsDescWorkProcDlg2::Run(IWait& wait, platform::Event& stop) {
  IWait2* detail = wait.GetWait2();
  // Without a second bar the pictures are not shown: the first bar counts the goods.
  DescImageProgress progress;
  if (detail) {
    progress.range = [detail](int count) { detail->SetRange2(0, count, true); };
    progress.position = [detail](int index) { detail->SetPos2(index); };
  }
  const DescImageContext context = ContextFor(link_);
  wait.SetRange(0, static_cast<int>(goods_.size()), true);
  const CUploadHold hold(account_, std::vector<const tag_TbGoods*>(goods_.begin(), goods_.end()), &stop);
  if (!hold.Held()) return;  // cancelled while an upload of one of them ran: nothing changed
  for (size_t index = 0; index < goods_.size(); ++index) {
    tag_TbGoods& goods = *goods_[index];
    const tstring description = GetGoodsDesc(goods);
    if (detail) detail->SetDetailText(goods.title);
    DescConversion conversion = ConvertDescription(description, context, progress, &stop);
    failed_ += conversion.failed;
    if (conversion.changed) {
      goods.desc = std::move(conversion.html);
      goods.flags |= kGoodsDescLoaded | kGoodsDescChanged;
      changedGoods_.push_back(&goods);
    }
    if (stop.IsSet()) break;
    wait.SetPos(static_cast<int>(index));
  }
  if (finish_ && !changedGoods_.empty()) finish_(changedGoods_);
}

}  // namespace TBGoodsDescImageManage

int ConvertDescImages(IJobRunner& runner, CPlugTaobao& link, tstring_view html, tstring& newHtml,
                      int* failedPictures) {
  TBGoodsDescImageManage::CMoveImagesOfGoodsDescWorkProcDlg job(link, tstring(html));
  runner.RunWaitDialog(job);
  if (failedPictures) *failedPictures = job.Result().failed;
  if (!job.Result().changed) return 0;
  newHtml = job.Result().html;
  return 1;
}

int ConvertGoodsDescImages(IJobRunner& runner, CPlugTaobao& link, CGoodsStore& store, CUploadQueue& queue,
                           std::vector<tag_TbGoods*> goods, int* failedPictures) {
  tag_TbUser* account = goods.empty() ? nullptr : queue.AccountOf(*goods.front());
  // A new description is a change to upload like any other, and it is on disk at once. (A file
  // that cannot be written now is told and stays unsaved; the timed save tries it again.)
  TBGoodsDescImageManage::CMoveImagesOfGoodsDescWorkProcDlg2 job(
      link, std::move(goods), account, [&store, &queue](const std::vector<tag_TbGoods*>& changed) {
        for (tag_TbGoods* record : changed) queue.MarkGoodsChanged(*record);
        store.SaveGoodsNow(changed);
      });
  runner.RunWaitDialog2(job);
  if (failedPictures) *failedPictures = job.FailedPictures();
  return job.Changed() ? 1 : 0;
}
