// The rules without widgets, as tables: what each goods column shows, the list types and filters,
// the task texts, the caption bar's names, layout and mouse, the search history, the file
// choosers' filters, the sort keys, the columns of a report and the column chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "tests/test_text.h"
#include "velqor/foundation/xml_parser.h"
#include "velqor/store/goods_fields.h"
#include "velqor/ui/workspace/auto_task_rows.h"
#include "velqor/ui/workspace/caption_bar_theme.h"
#include "velqor/ui/workspace/column_chooser.h"
#include "velqor/ui/workspace/goods_list_filter.h"
#include "velqor/ui/workspace/goods_row_data.h"
#include "velqor/ui/qt_file_chooser.h"
#include "velqor/ui/workspace/report_columns.h"
#include "velqor/ui/workspace/report_model.h"
#include "velqor/ui/workspace/search_history.h"
#include "velqor/ui/command_ids.h"

namespace {

using platform::Utf8ToUtf16;

using test_text::T;
using test_text::U8;
// Qt counterpart of the test_text U8 for byte strings, so that QString cells compare against UTF-8
// literals; toStdString gives UTF-8.
std::string U8(const QString& text) { return text.toStdString(); }

// Dictionary text in the shape ParseDict reads: each entry runs from '#' to '#', starts with a
// name and caption joined by '%', then lists code%text pairs split by ';'. The codes are the
// stored field values, and the texts are what the cells show.
const char kDict[] =
    "#TB_StuffStatus%新旧程度;new%全新;second%二手;unused%闲置;#\n"
    "#AuctionType%出价方式;fixed%一口价;auction%拍卖;#\n"
    "#ShippingOption%运费承担;seller%卖家承担运费;buyer%买家承担运费;#\n"
    "#PutStore%宝贝状态;onsale%出售中;instock%仓库中;#\n";

class CellSource {
 public:
  // Category 50010850 has a path, so its cell shows the path. Category 7 has no text (nullopt).
  // The cell source keeps only a raw pointer to the dictionary.
  CellSource() : dict_(ParseDict(T(kDict))) {
    auto table = std::make_shared<tag_CategoryTable>();
    table->rows.push_back(tag_CategoryRow{50010850, T("女装>>连衣裙")});
    table->rows.push_back(tag_CategoryRow{7, std::nullopt});
    // dict_ is declared before source_, so source_ is destroyed first and never outlives the
    // dictionary it points into.
    source_ = std::make_unique<CGoodsCellSource>(dict_.get(), table);
  }
  const CGoodsCellSource& operator*() const { return *source_; }

 private:
  std::unique_ptr<tag_Dict> dict_;
  std::unique_ptr<CGoodsCellSource> source_;
};

// Each field is set to a value a column can show, so one record drives every case of the column
// table below.
tag_TbGoods SampleGoods() {
  tag_TbGoods goods;
  goods.num_iid = u"1500012345";
  goods.numIidNumber = 1500012345;
  goods.iid = u"abc";
  goods.title = T("雪纺连衣裙");
  goods.cid = 50010850;
  goods.has_invoice = true;
  goods.has_warranty = false;
  goods.has_showcase = true;
  goods.num = 0;
  // valid_thru and num are plain numbers; their cells are the decimal text, so 0 shows "0", not an
  // empty cell.
  goods.valid_thru = 14;
  // Stored in upper case while the dictionary code is "fixed", yet the type cell reads the
  // dictionary text, so the code lookup ignores letter case.
  goods.type = u"FIXED";
  goods.seller_cids = u"12,34";
  goods.stuff_status = u"second";
  goods.freight_payer = u"seller";
  goods.approve_status = u"instock";
  goods.price = u"129.00";
  // A postage_id of 0 shows an empty cell, not "0".
  goods.postage_id = 0;
  goods.product_id = 5;
  goods.list_time = u"2012-02-25 12:30:30";
  goods.item_imgs = u"a:1:2:|;";
  goods.flags = kGoodsItemImgsChanged;  // a changed chain is not written into the text for a row
  goods.failed_reason = T("价格不对");
  // Upload state 8 is what the kFieldFlagTaobao column turns into text; it is the same text
  // UploadStateText gives for 8.
  goods.uploadState = 8;
  return goods;
}

struct CellCase {
  int field;
  const char* text;
};

// num_iid and iid read empty because CellKindOf marks them as icon columns. seller_cids and
// postage_id read empty as well. desc is empty until the record holds a loaded description.
TEST(GoodsCells, EachColumnShowsItsForm) {
  CellSource source;
  tag_TbGoods goods = SampleGoods();
  const CellCase cases[] = {
      {kFieldNumIid, ""},           {kFieldIid, ""},
      {kFieldCid, "女装>>连衣裙"},  {kFieldHasInvoice, "有"},
      {kFieldHasWarranty, "没有"},  {kFieldHasShowcase, "是"},
      {kFieldHasDiscount, "否"},    {kFieldNum, "0"},
      {kFieldValidThru, "14"},      {kFieldType, "一口价"},
      {kFieldSellerCids, ""},       {kFieldStuffStatus, "二手"},
      {kFieldFreightPayer, "卖家承担运费"}, {kFieldApproveStatus, "仓库中"},
      {kFieldFlagTaobao, "已修改上传失败"}, {kFieldTitle, "雪纺连衣裙"},
      {kFieldPrice, "129.00"},      {kFieldPostageId, ""},
      {kFieldProductId, "5"},       {kFieldListTime, "2012-02-25 12:30:30"},
      {kFieldItemImgs, "a:1:2:|;"}, {kFieldFailedReason, "价格不对"},
      {kFieldDesc, ""},             {95, ""},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.field);
    // SCOPED_TRACE prints the field id with any failure, so a broken case names its column.
    EXPECT_EQ(U8(GoodsCellText(c.field, goods, *source)), c.text);
  }
  EXPECT_EQ(goods.flags, kGoodsItemImgsChanged) << "reading cells changes nothing in the record";

  // A description the record holds is shown; an unknown category, code or missing dictionary
  // shows nothing.
  goods.desc = T("<p>面料</p>");
  // The description shows once kGoodsDescLoaded is set along with the text.
  goods.flags |= kGoodsDescLoaded;
  EXPECT_EQ(U8(GoodsCellText(kFieldDesc, goods, *source)), "<p>面料</p>");
  // Category 99 is absent from the table and "lottery" from the AuctionType codes; both give an
  // empty cell, not a raw code.
  goods.cid = 99;
  goods.type = u"lottery";
  EXPECT_EQ(GoodsCellText(kFieldCid, goods, *source), u"");
  EXPECT_EQ(GoodsCellText(kFieldType, goods, *source), u"");
  // A source with no dictionary and no category table still answers, with empty text for
  // dictionary and category columns.
  const CGoodsCellSource bare(nullptr, nullptr);
  EXPECT_EQ(GoodsCellText(kFieldStuffStatus, goods, bare), u"");
  EXPECT_EQ(GoodsCellText(kFieldCid, goods, bare), u"");
}

// States 4 and 5 share one text and are the only in-step states. States 0 and 9 have no text.
TEST(GoodsCells, UploadStatesNameTheirTextAndColour) {
  const char* texts[] = {"",           "新库存未上传", "新库存准备上传", "新库存上传失败", "淘宝同步待售",
                         "淘宝同步待售", "已修改未上传", "已修改准备上传", "已修改上传失败", ""};
  for (int state = 0; state <= 9; ++state) {
    SCOPED_TRACE(state);
    EXPECT_EQ(U8(tstring(UploadStateText(state))), texts[state]);
    EXPECT_EQ(IsInStepState(state), state == 4 || state == 5);
  }
}

// CGoodsRowTexts keeps the title and every cell in one shared block, and Cell(i) hands back a view
// into it.
TEST(GoodsCells, ARowsTextsAreKeptInOnePlaceAndReadBackCellByCell) {
  // 70000 characters exceed a 16-bit length, so a cell after it is read back correctly only if
  // offsets are held wider than 16 bits.
  const tstring longCell(70000, u'长');  // beyond what 16 bits count
  struct Case {
    const char* what;
    std::vector<tstring_view> cells;
    int titleCell;
  };
  const Case cases[] = {
      {"no title cell", {u"12.50", u"", u"淘宝同步待售"}, -1},
      {"the title cell first", {u"", u"12.50"}, 0},
      {"the title cell in the middle", {u"a", u"", u"b"}, 1},
      {"no cells", {}, -1},
      {"a very long cell before another", {longCell, u"after"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third argument is the index of the cell that shows the title; -1 means none.
    const CGoodsRowTexts texts(u"雪纺连衣裙", c.cells, c.titleCell);
    EXPECT_EQ(texts.Title().toString().toStdU16String(), u"雪纺连衣裙");
    ASSERT_EQ(texts.CellCount(), c.cells.size());
    for (size_t i = 0; i < c.cells.size(); ++i) {
      // The title cell reads back the title even though an empty text was passed for it.
      const tstring expected = int(i) == c.titleCell ? tstring(u"雪纺连衣裙") : tstring(c.cells[i]);
      EXPECT_EQ(texts.Cell(i).toString().toStdU16String(), expected) << i;
    }
    // Asking one past the last cell gives an empty view, not an error.
    EXPECT_TRUE(texts.Cell(c.cells.size()).isEmpty());
    const CGoodsRowTexts copy = texts;
    // Equal data pointers show that copying a row copies a handle to the block, not the texts.
    EXPECT_EQ(copy.Title().data(), texts.Title().data()) << "a copy shares the texts";
  }
  // A default row has no title and no cells.
  EXPECT_TRUE(CGoodsRowTexts().Title().isEmpty());
  EXPECT_EQ(CGoodsRowTexts().CellCount(), 0u);
}

TEST(GoodsCells, ARowCopiesTheColumnsAndTheFilterFields) {
  CellSource source;
  tag_TbGoods goods = SampleGoods();
  // A further bit beside kGoodsOnMarketplace must not hide the flag: onMarketplace still reads
  // true.
  goods.s_flags = kGoodsOnMarketplace | 0x10;
  // The cells follow the order of this column list, not the field ids' order.
  const GoodsRowData row = BuildGoodsRow(goods, {kFieldTitle, kFieldSellerCids, kFieldNum, kFieldNumIid}, *source);
  ASSERT_EQ(row.CellCount(), 4u);
  EXPECT_EQ(U8(row.Cell(0).toString()), "雪纺连衣裙");
  EXPECT_EQ(U8(row.Cell(1).toString()), "") << "a seller_cids column keeps the later columns under their own headers";
  EXPECT_EQ(U8(row.Cell(2).toString()), "0");
  // The num_iid column is an icon cell, so its text is empty; the id itself reaches the row
  // through numIid.
  EXPECT_EQ(U8(row.Cell(3).toString()), "");
  EXPECT_EQ(U8(row.Cell(4).toString()), "") << "no cell outside the row";
  EXPECT_EQ(U8(row.Title().toString()), "雪纺连衣裙");
  EXPECT_EQ(row.numIid, 1500012345);
  EXPECT_TRUE(row.onMarketplace);
  EXPECT_EQ(row.uploadState, goods.uploadState);
  // The cell kind decides how a column is drawn and compared: an icon, a number or a plain text.
  EXPECT_EQ(CellKindOf(kFieldNumIid), GoodsCellKind::kIcon);
  EXPECT_EQ(CellKindOf(kFieldIid), GoodsCellKind::kIcon);
  EXPECT_EQ(CellKindOf(kFieldNum), GoodsCellKind::kNumber);
  EXPECT_EQ(CellKindOf(kFieldValidThru), GoodsCellKind::kNumber);
  EXPECT_EQ(CellKindOf(kFieldPrice), GoodsCellKind::kText);
}

struct TypeCase {
  const char* name;
  int32_t state;
  bool onMarketplace;
  const char* approve;
  // Index 0 is the full list. 1 holds in-stock records on the marketplace, 2 and 3 on-sale ones, 4
  // queued states 2 and 7, and 5 failed states 3 and 8. Type 6 takes none of these records.
  bool shown[7];  // list types 0 to 6
};

TEST(GoodsListFilter, ListTypesTakeTheirRecords) {
  // approve_status is compared without letter case: "OnSale" and "INSTOCK" are read as onsale and
  // instock.
  const TypeCase cases[] = {
      {"local new", 1, false, "onsale", {true, false, false, false, false, false, false}},
      {"on sale", 4, true, "OnSale", {true, false, true, true, false, false, false}},
      {"in stock", 5, true, "INSTOCK", {true, true, false, false, false, false, false}},
      {"in stock, not on the marketplace", 5, false, "instock", {true, false, false, false, false, false, false}},
      {"queued new", 2, false, "", {true, false, false, false, true, false, false}},
      {"queued changed", 7, true, "onsale", {true, false, true, true, true, false, false}},
      {"failed new", 3, false, "", {true, false, false, false, false, true, false}},
      {"failed changed", 8, true, "instock", {true, true, false, false, false, true, false}},
  };
  for (const TypeCase& c : cases) {
    tag_TbGoods goods;
    goods.uploadState = c.state;
    goods.s_flags = c.onMarketplace ? kGoodsOnMarketplace : 0;
    goods.approve_status = T(c.approve);
    // The filter reads this snapshot of the record. Matches also takes the record itself, as in
    // the check below.
    const GoodsFilterFields fields = FilterFieldsOf(goods);
    for (int type = 0; type < kListTypeCount; ++type) {
      SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
      GoodsListFilter filter;
      filter.type = type;
      EXPECT_EQ(filter.Matches(fields), c.shown[type]);
      // A filter that claims to let every record through (the refill then reads none) must.
      if (filter.LetsAllThrough()) {
        EXPECT_TRUE(filter.Matches(goods));
      }
      // Any class or shop-category id means the filter must read every record, so LetsAllThrough
      // turns false whatever the type.
      filter.goodsClasses = {1};
      EXPECT_FALSE(filter.LetsAllThrough());
      filter.goodsClasses = {};
      filter.shopCategories = {1};
      EXPECT_FALSE(filter.LetsAllThrough());
    }
  }
}

TEST(GoodsListFilter, ClassAndShopCategoryFiltersNarrowTheType) {
  GoodsFilterFields fields;
  fields.cid = 50010850;
  // Zero ids and the empty piece after the trailing comma are dropped.
  fields.sellerCids = ParseSellerCids(u"12,0,34,");
  EXPECT_EQ(fields.sellerCids, (std::vector<int32_t>{12, 34}));
  GoodsListFilter filter;
  // The class filter passes when the record's cid is any of the listed ids.
  filter.goodsClasses = {7, 50010850};
  EXPECT_TRUE(filter.Matches(fields));
  filter.goodsClasses = {7};
  EXPECT_FALSE(filter.Matches(fields));
  filter.goodsClasses = {};
  // The shop-category filter passes when any of the record's seller cids is listed.
  filter.shopCategories = {34};
  EXPECT_TRUE(filter.Matches(fields));
  filter.shopCategories = {35};
  EXPECT_FALSE(filter.Matches(fields));
  // An empty seller_cids never passes a shop-category filter.
  fields.sellerCids = ParseSellerCids(u"");
  filter.shopCategories = {34};
  EXPECT_FALSE(filter.Matches(fields));
  // Arrays as the panes give them: nothing before a leading 0, ids up to the first 0.
  EXPECT_TRUE(StoredFilterIds({0, 5}).empty());
  EXPECT_EQ(StoredFilterIds({5, 6, 0, 7}), (std::vector<int64_t>{5, 6}));
}

struct TaskCase {
  const char* name;
  uint32_t state;
  int64_t relistTime;
  int64_t showcaseTime;
  const char* relist;
  const char* showcase;
};

TEST(AutoTaskRows, TheActionsReadAsTheirStateSays) {
  const int64_t t = 1330144230;  // 2012-02-25 12:30:30 in the shop's zone
  // A done and succeeded action shows its time and a success text. Done without success shows the
  // time and the result as eight hex digits: 7 prints "00000007". A failed bit drops the time and
  // shows the retry text with the result. A zero time with no bits reads as disabled.
  const TaskCase cases[] = {
      {"pending", 0, t, t, "2012-02-25 12:30:30 等待操作", "2012-02-25 12:30:30 等待推荐"},
      {"done", kAutoRelistDone | kAutoRelistSucceeded | kAutoShowcaseDone | kAutoShowcaseSucceeded, t, t,
       "2012-02-25 12:30:30 已上架成功", "2012-02-25 12:30:30 已推荐成功"},
      {"done, failed", kAutoRelistDone | kAutoShowcaseDone, t, t, "2012-02-25 12:30:30 上架失败（8f010101）",
       "2012-02-25 12:30:30 推荐失败（00000007）"},
      {"off", 0, 0, 0, "自动上架禁用", "自动推荐禁用"},
      {"retry", kAutoRelistFailed | kAutoShowcaseFailed, t, t, "等待重试（8f010101）", "等待重试（00000007）"},
  };
  for (const TaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbAutoItem task;
    task.title = T("雪纺连衣裙");
    task.delistTime = t;
    task.state = c.state;
    task.relistTime = c.relistTime;
    task.showcaseTime = c.showcaseTime;
    // The cast makes the result negative, yet it prints as the unsigned hex "8f010101".
    task.relistResult = int32_t(0x8f010101);
    task.showcaseResult = 7;
    const AutoTaskRowData row = BuildAutoTaskRow(task);
    EXPECT_EQ(U8(row.Cell(kTaskColumnTitle)), "雪纺连衣裙");
    EXPECT_EQ(U8(row.Cell(kTaskColumnDelist)), "2012-02-25 12:30:30");
    EXPECT_EQ(U8(row.Cell(kTaskColumnRelist)), c.relist);
    EXPECT_EQ(U8(row.Cell(kTaskColumnShowcase)), c.showcase);
    // Column 9 reads empty rather than failing.
    EXPECT_EQ(U8(row.Cell(9)), "");
  }
}

TEST(CaptionBarTheme, ViewNamesGiveTheThreeCaptions) {
  // The list caption is the view name with "列表" appended; the detail and description captions do
  // not depend on the name.
  const CaptionNames names = CaptionNamesFor(QString::fromUtf8("出售中的宝贝"));
  EXPECT_EQ(U8(names.list), "出售中的宝贝列表");
  EXPECT_EQ(U8(names.detail), "宝贝明细");
  EXPECT_EQ(U8(names.description), "宝贝描述");
}

TEST(CaptionBarTheme, ButtonsAreLaidOutAndWidenedForTheirCaptions) {
  CCaptionBarTheme theme;
  // Text width is 10 pixels a character, so a caption's need is its length times 10.
  const auto width = [](const QString& text) { return int(text.size()) * 10; };
  theme.Layout(QRect(0, 0, 272, 28), width);
  // Parts are one pixel lower than the bar. The three default widths 116 + 78 + 78 fill the 272
  // pixels.
  EXPECT_EQ(theme.Parts()[0].Rect(), QRect(0, 0, 116, 27));
  EXPECT_EQ(theme.Parts()[1].Rect(), QRect(116, 0, 78, 27));
  EXPECT_EQ(theme.Parts()[2].Rect(), QRect(194, 0, 78, 27));
  // A caption wider than its button less the margin widens the button, at the next layout.
  theme.SetViewName(QString::fromUtf8("自动橱窗推荐及上架任务"));
  // SetViewName alone leaves the rectangles unchanged until Layout runs again.
  EXPECT_EQ(theme.Parts()[0].Rect().width(), 116);
  theme.Layout(QRect(0, 0, 272, 28), width);
  EXPECT_EQ(theme.Parts()[0].Rect().width(), 13 * 10 + 8);
  EXPECT_EQ(theme.Parts()[1].Rect().left(), 138);
  // In this 272-pixel bar the task-list width gives the first button the bar's whole width.
  theme.SetFirstButtonWidth(CCaptionBarTheme::kTaskListWidth);
  theme.Layout(QRect(0, 0, 272, 28), width);
  EXPECT_EQ(theme.Parts()[0].Rect().width(), 272);
}

TEST(CaptionBarTheme, APressReleasedInsideClicksAndSelects) {
  CCaptionBarTheme theme;
  // An empty width function leaves the default widths.
  theme.Layout(QRect(0, 0, 272, 28), {});
  theme.Select(workspace_ids::kShowList);
  // x = 150 falls in the second part (116 to 194) and x = 20 in the first.
  const QPoint editor(150, 10);
  const QPoint list(20, 10);
  EXPECT_TRUE(theme.MouseMove(editor));
  EXPECT_TRUE(theme.Part(workspace_ids::kShowDetail)->Has(CCaptionBarThemePart::kHot));
  EXPECT_TRUE(theme.MousePress(editor));
  // A release on the part that took the press returns its command id and moves the selection
  // there; the pressed state is then cleared.
  EXPECT_EQ(theme.MouseRelease(editor), workspace_ids::kShowDetail);
  EXPECT_TRUE(theme.Part(workspace_ids::kShowDetail)->Has(CCaptionBarThemePart::kSelected));
  EXPECT_FALSE(theme.Part(workspace_ids::kShowList)->Has(CCaptionBarThemePart::kSelected));
  EXPECT_FALSE(theme.Part(workspace_ids::kShowDetail)->Has(CCaptionBarThemePart::kPressed));

  // Pressed on one button and released on another: no click.
  EXPECT_TRUE(theme.MousePress(list));
  EXPECT_TRUE(theme.MouseMove(editor));
  // Moving off the pressed part clears its kPressedInside, which is why the release on another
  // part returns no id.
  EXPECT_FALSE(theme.Part(workspace_ids::kShowList)->Has(CCaptionBarThemePart::kPressedInside));
  EXPECT_EQ(theme.MouseRelease(editor), std::nullopt);
  EXPECT_TRUE(theme.Part(workspace_ids::kShowDetail)->Has(CCaptionBarThemePart::kSelected));

  // A disabled button takes no press; leaving the bar clears hot and pressed.
  theme.Part(workspace_ids::kShowHtml)->SetEnabled(false);
  // x = 200 lies in the third part, now disabled, so the press is refused.
  EXPECT_FALSE(theme.MousePress(QPoint(200, 10)));
  theme.MouseMove(list);
  theme.MousePress(list);
  // MouseLeft(true) clears hot and pressed but keeps kPressedInside; MouseLeft(false) clears that
  // too.
  EXPECT_TRUE(theme.MouseLeft(true));
  EXPECT_FALSE(theme.Part(workspace_ids::kShowList)->Has(CCaptionBarThemePart::kHot));
  EXPECT_FALSE(theme.Part(workspace_ids::kShowList)->Has(CCaptionBarThemePart::kPressed));
  EXPECT_TRUE(theme.Part(workspace_ids::kShowList)->Has(CCaptionBarThemePart::kPressedInside));
  EXPECT_TRUE(theme.MouseLeft(false));
  EXPECT_FALSE(theme.Part(workspace_ids::kShowList)->Has(CCaptionBarThemePart::kPressedInside));
}

TEST(SearchHistory, ATextIsKeptOnceAndNotWhenAnEntryBeginsWithIt) {
  QStringList history;
  EXPECT_TRUE(AddToSearchHistory(history, QString::fromUtf8("连衣裙 Spring")));
  EXPECT_FALSE(AddToSearchHistory(history, QString::fromUtf8("连衣裙 Spring")));
  // Refused because an entry begins with this text regardless of letter case ("SPR" against
  // "Spring").
  EXPECT_FALSE(AddToSearchHistory(history, QString::fromUtf8("连衣裙 SPR")));
  // Accepted though it begins with an existing entry; only the opposite direction counts as a
  // duplicate.
  EXPECT_TRUE(AddToSearchHistory(history, QString::fromUtf8("连衣裙 Spring 2012")));
  EXPECT_EQ(history.size(), 2);
}

// The dialog matches letter case; the filters were written for a system that ignores it.
TEST(QtFileChooser, FiltersBecomeWhatTheFileDialogUnderstands) {
  // Full-width parentheses become " (" and ")". Patterns split by ';' become space-separated, each
  // followed by its other-case twin. '|' between filters becomes ";;". "*.*" and text with no
  // pattern pass unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"备份文件（*.tdb）", "备份文件 (*.tdb *.TDB)"},
      {"CSV文件（*.csv）", "CSV文件 (*.csv *.CSV)"},
      {"图片文件（*.JPG）", "图片文件 (*.JPG *.jpg)"},
      {"图片（*.jpg;*.png）", "图片 (*.jpg *.JPG *.png *.PNG)"},
      {"All files (*.*)", "All files (*.*)"},
      {"A（*.a）|B（*.b）", "A (*.a *.A);;B (*.b *.B)"},
      {"纯文本", "纯文本"},
  };
  for (const auto& [core, qt] : cases) {
    SCOPED_TRACE(core);
    EXPECT_EQ(U8(QtFileFilter(T(core))), qt);
  }
}

// Empty comes first. Then numbers by value, with "1e5" read as 100000 and so after "100.50". Then
// texts, upper case before lower.
TEST(ReportSortKey, EmptyFirstThenNumbersByValueThenTexts) {
  const QString values[] = {QStringLiteral("abc"), QStringLiteral("100.50"), QString(), QStringLiteral("-3"),
                            QStringLiteral("20"),  QStringLiteral("1e5"),    QStringLiteral("ABC")};
  std::vector<ReportSortKey> keys;
  for (const QString& value : values) keys.push_back(ReportSortKey::Of(value));
  std::vector<int> order{0, 1, 2, 3, 4, 5, 6};
  // Sorting indices with stable_sort keeps equal keys in input order and maps the result back to
  // the values.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
  std::vector<std::string> sorted;
  for (int i : order) sorted.push_back(U8(values[i]));
  EXPECT_EQ(sorted, (std::vector<std::string>{"", "-3", "20", "100.50", "1e5", "ABC", "abc"}));
}

// The key set's first entries and a view set of the shipped files' form.
tag_PageLvColumn Column(int id, const char* key, int fieldId, const char* title, int width = 80, int hidden = 0) {
  // Width defaults to 80 and hidden to 0, so most columns show.
  tag_PageLvColumn column;
  column.columnId = id;
  column.key = T(key);
  column.fieldId = fieldId;
  column.title = T(title);
  column.width = width;
  column.hidden = hidden;
  return column;
}

tag_ColumnSets SampleSets() {
  tag_ColumnSets sets;
  // The key set has six columns; desc is hidden. lists[0] is left empty, which the next test
  // relies on.
  sets.goodsKeys.columns = {Column(10, "num_iid", kFieldNumIid, "宝贝ID", 110), Column(20, "title", kFieldTitle, "宝贝名称", 240),
                            Column(30, "price", kFieldPrice, "价格", 70),     Column(40, "num", kFieldNum, "数量", 60),
                            Column(60, "cid", kFieldCid, "宝贝类目", 100),   Column(470, "desc", kFieldDesc, "宝贝描述", 80, 1)};
  sets.lists[1].columns = {Column(10, "num_iid", kFieldNumIid, "宝贝ID", 110), Column(30, "price", kFieldPrice, "价格", 70),
                           Column(40, "num", kFieldNum, "数量", 60)};
  return sets;
}

TEST(ReportColumns, TheCheckColumnLeadsTheSetOrTheKeySetsFirstThree) {
  const tag_ColumnSets sets = SampleSets();
  const std::vector<ReportColumn> columns = BuildGoodsColumns(sets.lists[1], sets.goodsKeys);
  ASSERT_EQ(columns.size(), 4u);
  // The check column comes first, with no caption and its own width; FieldIdsOf leaves it out, so
  // four columns give three ids.
  EXPECT_EQ(columns[0], (ReportColumn{kCheckColumnId, QString(), kCheckColumnWidth}));
  EXPECT_EQ(columns[2], (ReportColumn{kFieldPrice, QString::fromUtf8("价格"), 70}));
  EXPECT_EQ(FieldIdsOf(columns), (std::vector<int>{kFieldNumIid, kFieldPrice, kFieldNum}));
  // An empty set shows the first three columns of the key set.
  EXPECT_EQ(FieldIdsOf(BuildGoodsColumns(sets.lists[0], sets.goodsKeys)),
            (std::vector<int>{kFieldNumIid, kFieldTitle, kFieldPrice}));
  std::vector<int> taskIds;
  for (const ReportColumn& column : TaskColumns()) taskIds.push_back(column.columnId);
  // TaskColumns order puts id 4 third, before id 3; index 2 is therefore the showcase column.
  EXPECT_EQ(taskIds, (std::vector<int>{1, 2, 4, 3}));
  EXPECT_EQ(U8(TaskColumns()[2].caption), "下架前自动橱窗推荐");
}

TEST(ColumnChooser, ColumnsGoAndComeBackAtTheEndOfTheReportAndAtTheirPlaceInTheSet) {
  // The process id in the folder name keeps concurrent runs from sharing files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velqor_chooser_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const tstring user = T((dir / "tb_list.xml").c_str());
  tag_ColumnSets sets = SampleSets();
  // The chooser edits list set 1, writes to the user file and finds no defaults file.
  CGoodsColumnChooser chooser(sets, 1, ColumnSetFiles{user, T((dir / "missing.xml").c_str()), {}});
  std::vector<ReportColumn> columns = BuildGoodsColumns(sets.lists[1], sets.goodsKeys);

  std::vector<CGoodsColumnChooser::Entry> entries = chooser.Entries(columns);
  // Six key columns less the hidden desc leave five entries; an entry is checked when its field is
  // in the report.
  ASSERT_EQ(entries.size(), 5u) << "hidden entries are not offered";
  EXPECT_TRUE(entries[0].checked);
  EXPECT_FALSE(entries[1].checked);

  chooser.Begin();
  // Unchecking removes the column from the report.
  columns = chooser.Toggle(kFieldNumIid, columns);
  EXPECT_EQ(FieldIdsOf(columns), (std::vector<int>{kFieldPrice, kFieldNum}));
  columns = chooser.Toggle(kFieldNumIid, columns);
  // Checking again appends it at the report's end, while the set keeps num_iid first, as the next
  // check shows.
  EXPECT_EQ(FieldIdsOf(columns), (std::vector<int>{kFieldPrice, kFieldNum, kFieldNumIid}));
  std::vector<int> setFields;
  for (const tag_PageLvColumn& column : sets.lists[1].columns) setFields.push_back(column.fieldId);
  EXPECT_EQ(setFields, (std::vector<int>{kFieldNumIid, kFieldPrice, kFieldNum}));
  EXPECT_TRUE(chooser.Changed());
  // Finish writes the changed set to the user file.
  ASSERT_TRUE(chooser.Finish());
  EXPECT_TRUE(std::filesystem::exists(dir / "tb_list.xml"));

  // Without defaults the reset keeps the columns, and the run still counts as a change.
  chooser.Begin();
  // The defaults file does not exist, so the reset yields no columns.
  EXPECT_EQ(chooser.ResetColumns(), std::nullopt);
  EXPECT_TRUE(chooser.Changed());
  std::filesystem::remove_all(dir);
}

}  // namespace
