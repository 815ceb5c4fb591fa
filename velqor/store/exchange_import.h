#pragma once
// The import of the marketplace's exchange file into the current account: one new local goods
// record per data row, its pictures taken from the ".tbi" files beside the file into the store.
#include <functional>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/exchange_template.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"

class CTbImportCsv final : public CWaitObject {
 public:
  static constexpr char16_t kNoAccount[] = u"当前没有选择淘宝帐号，无法导入！";
  static constexpr char16_t kNotCsv[] = u"指定的文件不是CSV格式，解析失败！";
  static constexpr char16_t kNoRecords[] = u"指定的文件中没有找到记录！";
  static constexpr char16_t kTooFewColumns[] = u"可用数据列太少，不支持导入！";
  static constexpr char16_t kColumnsDiffer[] =
      u"此文件包含的数据跟模板不同，文件列数%d，模板列数%d。强行导入可能造成程序运行不稳定！是否继续？";
  static constexpr char16_t kNoPictureFolder[] = u"图片目录不存在，未导入图片";
  static constexpr char16_t kImported[] = u"成功导入%d条记录";
  static constexpr char16_t kImportCancelled[] = u"操作被您取消，已成功导入%d条记录";
  // Fewer columns than this, in a file that does not match the template, cannot be imported.
  static constexpr int kFewestColumns = 20;

  // The template and the stores must outlive the job.
  CTbImportCsv(const tag_TbCsvTable& table, CAccountStore& accounts, CGoodsStore& store, CPictureStore& pictures)
      : table_(table), accounts_(accounts), store_(store), pictures_(pictures) {}

  // A template without columns lets no job start.
  bool HasColumns() const { return !table_.items.empty(); }
  void SetFile(tstring file) { file_ = std::move(file); }
  const tstring& File() const { return file_; }
  // Asks the main window to show the local goods before rows arrive (on the job's thread).
  void SetShowLocalGoods(std::function<void()> show) { showLocalGoods_ = std::move(show); }
  // The records stored by the last run.
  int Imported() const { return imported_; }
  // What the last run that reached the rows has to tell ("成功导入%d条记录", or its cancelled
  // form); empty when it was refused before.
  const tstring& ResultText() const { return result_; }

  // Refused, with nothing read or stored, while no account is current. Records stored before a
  // stop stay stored.
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  const tag_TbCsvTable& table_;
  CAccountStore& accounts_;
  CGoodsStore& store_;
  CPictureStore& pictures_;
  tstring file_;
  std::function<void()> showLocalGoods_;
  int imported_ = 0;
  tstring result_;
};
