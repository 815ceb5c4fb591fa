/*
 * Checks that the marketplace login is the program's current account, offering a log-in first, and
 * then moves the images linked in the chosen goods' descriptions into the shop's picture space
 * after a confirmation giving their number.
 */
#include "velqor/ui/workspace/hotlinked_images.h"

#include "platform/format.h"
#include "velqor/link/desc_images.h"
#include "velqor/link/desc_images_map.h"
#include "velqor/link/tb_manager.h"

namespace {

constexpr char16_t kHotlinkCaption[] = u"提示";
constexpr char16_t kAskLogin[] = u"当前未登录淘宝网，请登录淘宝网上再执行此操作，要现在登录吗？";
constexpr char16_t kOtherAccount[] = u"您操作的数据与当前登录的淘宝帐号不符，请重新登录。";

}  // namespace

bool LoggedInAsCurrentAccount(CTbManager& manager, IPrompt& prompt, bool declinedEnds) {
  if (!manager.IsLoggedIn()) {
    const bool yes = prompt.MessageBox(kAskLogin, kHotlinkCaption, kMbYesNo | kMbIconQuestion) == kIdYes;
    // A Yes runs the log-in; failing ends the check, while success still goes on to the account
    // match below.
    if (yes && !manager.EnsureLogin(1)) return false;
    if (!yes && declinedEnds) return false;
  }
  tag_TbUser* current = manager.Accounts().Current();
  // No current account fails the same way as a different logged-in one.
  if (!current || current != manager.LoggedInAccount()) {
    prompt.MessageBox(kOtherAccount, kHotlinkCaption, kMbOk | kMbIconInformation);
    return false;
  }
  return true;
}

void MoveHotlinkedImagesOf(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs,
                           const std::vector<tag_TbGoods*>& records) {
  // The log-in check runs before the empty test, so its prompts can appear even with no records.
  if (!LoggedInAsCurrentAccount(manager, prompt, false) || records.empty()) return;
  const tstring question =
      platform::Format(u"有%d件您选中的宝贝描述中的盗链图片将转存至您的淘宝图片空间，是否继续？", int(records.size()));
  if (prompt.MessageBox(question, kHotlinkCaption, kMbYesNo | kMbIconQuestion) != kIdYes) return;
  CPlugTaobao* link = manager.Link();
  if (!link) return;
  // The picture index is saved only when the conversion reports true.
  if (ConvertGoodsDescImages(jobs, *link, manager.Goods(), manager.Queue(), records))
    DescImageMap().SaveDescImageIndex();
}
