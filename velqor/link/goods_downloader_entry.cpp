#include "velqor/link/goods_downloader_entry.h"

#include <utility>

#include "platform/format.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/goods_sync.h"
#include "velqor/store/store_view.h"
#include "velqor/store/write_failures.h"

namespace {

constexpr char16_t kReportCaption[] = u"下载提示";
constexpr char16_t kDownloadFinished[] = u"从淘宝网下载数据完毕";
constexpr char16_t kDownloadCancelled[] = u"从淘宝网下载数据的任务已被取消";

// While logged out, asks whether to log in now and runs the log-in when the answer is yes.
// True when logged in afterwards.
bool AskToLogIn(const DownloadHost& host) {
  if (host.login.IsLoggedIn()) return true;
  if (host.prompt.MessageBox(u"您当前尚未登录淘宝网，要现在登录吗？", u"提示", kMbYesNo | kMbIconInformation) != kIdYes)
    return false;
  return host.login.EnsureLogin(1) != 0;
}

// The own shop's goods belong to the logged-in seller's account only.
bool CurrentIsLoggedIn(const DownloadHost& host) {
  tag_TbUser* current = host.store.accounts.Current();
  if (current && current == host.login.LoggedInAccount()) return true;
  host.prompt.MessageBox(u"您操作的数据与当前登录的淘宝帐号不符，请重新登录。", u"提示", kMbOk | kMbIconInformation);
  return false;
}

void ShowStatus(const DownloadHost& host, tstring_view text) {
  if (IStoreView* view = host.store.accounts.View()) view->ShowStatusText(text);
}

void ShowListAgain(const DownloadHost& host) {
  if (IStoreView* view = host.store.accounts.View()) view->ShowListType();
}

ExistingGoods ModeOf(bool skipExisting) { return skipExisting ? ExistingGoods::kSkip : ExistingGoods::kReplace; }

}  // namespace

int DownloadShopGoods(const DownloadHost& host, bool stock) {
  if (!AskToLogIn(host) || !CurrentIsLoggedIn(host)) return 0;
  CGoodsGetList job(host.store, ExistingGoods::kReplace, stock);
  return RunDownloader(host, job);
}

int DownloadShopGoodsFiltered(const DownloadHost& host, bool skipExisting, bool stock, int32_t categoryId,
                              std::optional<SystemTime> startDate, std::optional<SystemTime> endDate,
                              tstring_view keyword, std::optional<tstring> shopDirectory) {
  if (!AskToLogIn(host) || !CurrentIsLoggedIn(host)) return 0;
  ShopListChoices choices;
  if (categoryId != 0) choices.category = platform::Format(u"%d", categoryId);
  choices.startDate = startDate;
  choices.endDate = endDate;
  choices.keyword = keyword;
  choices.shopDirectory = std::move(shopDirectory);
  CGoodsGetList job(host.store, ModeOf(skipExisting), stock, std::move(choices));
  return RunDownloader(host, job);
}

int DownloadSellersGoods(const DownloadHost& host, tstring_view nicks, bool skipExisting,
                         tstring_view categoryFilter, bool saleProperties) {
  const tstring nick = GetField(u',', nicks, 0);
  const tstring filter(categoryFilter);
  CGoodsGetList2 job(host.store, nick, ModeOf(skipExisting), &filter, saleProperties);
  return RunDownloader(host, job);
}

int DownloadOneItem(const DownloadHost& host, tstring_view idText, bool skipExisting, bool saleProperties) {
  std::vector<tag_GoodsItem> list(1);
  list.front().numIidText = idText;
  list.front().numIid = ParseDecimalId(idText).value_or(0);
  return DownloadItemList(host, list, skipExisting, saleProperties);
}

int DownloadItemList(const DownloadHost& host, std::vector<tag_GoodsItem>& list, bool skipExisting,
                     bool saleProperties) {
  CGoodsGetItem job(host.store, list, ModeOf(skipExisting), saleProperties);
  return RunDownloader(host, job);
}

int RunDownloader(const DownloadHost& host, CGoodsDownloader& job) {
  ShowStatus(host, u"下载进行中......");
  const int result = host.jobs.RunWaitDialog(job);
  if (job.ClassesChanged() && host.window) host.window->ReloadClassTree();
  // What the report counts as downloaded reached the disk; the records that could not be written
  // are told apart on every path, also when the store told a write failure before this download.
  const int32_t unwritten = job.Unwritten();
  const int32_t stored = job.Stored() - unwritten;
  const int32_t failed = job.Failed();
  // Items that unanswered adds had made went to the records of those adds, not into records of
  // their own: the status line tells them apart from the goods downloaded.
  const int32_t taken = job.TakenByUnansweredAdds();
  const tstring takenStatus =
      taken == 0 ? tstring()
                 : platform::Format(u"，%d件是此前发布未收到回复的本地宝贝在淘宝网上的宝贝，已归入这些本地宝贝，等待上传",
                                    taken);
  const tstring unwrittenStatus =
      takenStatus + (unwritten == 0 ? tstring() : platform::Format(u"，%d件无法写入磁盘", unwritten));
  // Told as the editor's and the batch's saves tell it: which goods or how many, and the reason.
  const tstring unwrittenBox = unwritten == 0 ? tstring() : u"\r\n" + UnwrittenGoodsText(job.UnwrittenGoods(), false);
  if (result == 1 && job.ListingFailed()) {
    // The items that failed one by one are told too, as in a download whose listing went through.
    if (failed == 0) {
      ShowStatus(host, platform::Format(u"下载宝贝列表失败：%s%s", job.ListingFailure(), unwrittenStatus));
      host.prompt.MessageBox(platform::Format(u"从淘宝网下载宝贝列表失败，已下载%d件宝贝。\r\n%s%s", stored,
                                              job.ListingFailure(), unwrittenBox),
                             kReportCaption, kMbOk | kMbIconError);
    } else {
      ShowStatus(host, platform::Format(u"下载宝贝列表失败：%s，%d件下载失败%s", job.ListingFailure(), failed,
                                        unwrittenStatus));
      host.prompt.MessageBox(platform::Format(u"从淘宝网下载宝贝列表失败，已下载%d件宝贝，%d件下载失败。\r\n%s\r\n%s%s",
                                              stored, failed, job.ListingFailure(), job.FirstFailure(), unwrittenBox),
                             kReportCaption, kMbOk | kMbIconError);
    }
  } else if (result == 1) {
    const tstring done = job.HasCategoryFilter() ? platform::Format(u"%d件符合条件的宝贝下载成功", stored)
                                                 : platform::Format(u"%d件宝贝下载成功", stored);
    if (failed == 0 && unwritten == 0) {
      ShowStatus(host, done + takenStatus + u"！");
      host.prompt.MessageBox(kDownloadFinished, kReportCaption, kMbOk | kMbIconInformation);
    } else if (failed == 0) {
      ShowStatus(host, done + unwrittenStatus + u"！");
      host.prompt.MessageBox(tstring(kDownloadFinished) + u"。" + unwrittenBox, kReportCaption, kMbOk | kMbIconWarning);
    } else {
      ShowStatus(host, platform::Format(u"%s，%d件下载失败%s！", done, failed, unwrittenStatus));
      host.prompt.MessageBox(platform::Format(u"从淘宝网下载数据完毕，%d件宝贝下载失败，本地原有的记录未被改动。\r\n%s%s",
                                              failed, job.FirstFailure(), unwrittenBox),
                             kReportCaption, kMbOk | kMbIconWarning);
    }
  } else if (result == 2) {
    ShowStatus(host, failed == 0 ? platform::Format(u"操作被取消，已成功下载%d件宝贝%s！", stored, unwrittenStatus)
                                 : platform::Format(u"操作被取消，已成功下载%d件宝贝，%d件下载失败%s！", stored, failed,
                                                    unwrittenStatus));
    host.prompt.MessageBox(tstring(kDownloadCancelled) + unwrittenBox, kReportCaption,
                           kMbOk | (unwritten == 0 ? kMbIconInformation : kMbIconWarning));
  }
  // The marketplace no longer takes the session: the seller logs in again before going on.
  if (job.SessionRefused()) {
    host.login.SessionRefused();
    if (host.prompt.MessageBox(u"淘宝网的登录已失效，要现在重新登录吗？", u"提示", kMbYesNo | kMbIconQuestion) == kIdYes)
      host.login.EnsureLogin(1);
  }
  const int filled = job.Stock() ? kListTypeInStock : kListTypeOnSale;
  if ((result == 1 || result == 2) && host.window && host.window->ShownListType() == filled) ShowListAgain(host);
  return result;
}

int SyncGoodsState(const DownloadHost& host) {
  if (!host.window || !AskToLogIn(host) || !CurrentIsLoggedIn(host)) return 0;
  CGoodsSyncState job(host.store);
  const int result = host.window->RunStatusBarJob(job);
  if (result == 1) host.prompt.MessageBox(kDownloadFinished, kReportCaption, kMbOk | kMbIconInformation);
  else if (result == 2) host.prompt.MessageBox(kDownloadCancelled, kReportCaption, kMbOk | kMbIconInformation);
  ShowListAgain(host);
  return result;
}
