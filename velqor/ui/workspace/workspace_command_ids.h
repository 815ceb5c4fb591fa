#pragma once
// The command and control ids of the goods workspace: the view container with its caption bar and
// strips, and the goods list page with its reports and menus. Controls carry their id as their
// objectName and menu actions carry it in QAction::data(), so tests drive them by id.
namespace workspace_ids {

// The caption bar and its three view buttons; the container's commands of the same ids.
inline constexpr int kCaptionBar = 101;
inline constexpr int kShowList = 1004;
inline constexpr int kShowDetail = 1005;
inline constexpr int kShowHtml = 1007;

// The search strip.
inline constexpr int kSearchOptions = 1006;
inline constexpr int kSearchText = 1007;  // the editable combo box
inline constexpr int kSearchGo = 1008;
inline constexpr int kSearchContents = 3200;             // options: "内容明细"
inline constexpr int kSearchContentsAndDescription = 3201;  // options: "内容明细和描述"

// The editor's button strip.
inline constexpr int kSave = 1009;
inline constexpr int kEdit = 1010;
inline constexpr int kNew = 1011;
inline constexpr int kCancel = 1012;

// The search-result strip.
inline constexpr int kResultText = 1003;
inline constexpr int kResultClose = 1013;

// The description strip.
inline constexpr int kSaveDescription = 1014;
inline constexpr int kOpenWebEditor = 1015;
inline constexpr int kDescriptionExtra = 1016;  // posted by the strip, ignored by the container
inline constexpr int kMoveDescImages = 1044;

// The container's "new goods" command, also the list's "新增" button.
inline constexpr int kNewGoods = 1199;

// The goods list page's controls.
inline constexpr int kMoveHotlinkedImages = 1143;
inline constexpr int kRefresh = 1432;
inline constexpr int kDelete = 1433;
inline constexpr int kCheckAll = 1434;
inline constexpr int kCountText = 1435;
inline constexpr int kInvertChecks = 1436;
inline constexpr int kQueueUpload = 1438;
inline constexpr int kBatchModify = 1439;
inline constexpr int kColumnLabel = 1440;
inline constexpr int kColumnChooser = 1441;
inline constexpr int kExchange = 1442;
inline constexpr int kQueueListing = 1044;  // "手动上架" on the list page

// The list page's reports.
inline constexpr int kReportOnMarket = 3201;  // list types 1 to 4
inline constexpr int kReportFailed = 3203;    // list type 5
inline constexpr int kReportAll = 3204;       // list type 0
inline constexpr int kReportSearch = 3205;    // the search result
inline constexpr int kReportTasks = 3206;     // list type 6

// The exchange-file menu.
inline constexpr int kBackupChecked = 3210;
inline constexpr int kRestoreReplacing = 3211;
inline constexpr int kRestoreKeeping = 3212;
inline constexpr int kExportCsv = 3220;
inline constexpr int kImportCsv = 3221;

// The row menu.
inline constexpr int kRowShowDetail = 3210;
inline constexpr int kRowShowLink = 3220;
inline constexpr int kRowCopyLink = 3221;
inline constexpr int kRowOpenLink = 3222;
inline constexpr int kRowCopyAsNew = 3230;
inline constexpr int kRowToggleChecks = 3240;
inline constexpr int kRowExportPictures = 3250;

// The column chooser's "恢复默认列".
inline constexpr int kRestoreDefaultColumns = 3200;

// The main window's command that shows the local goods (the import asks for it).
inline constexpr int kShowLocalGoods = 61402;

}  // namespace workspace_ids
