#pragma once
// The numeric ids of the window program: commands, the controls that send them, timers and the
// tooltip keys. A command keeps its number wherever it travels (menu action data, posted command,
// dispatcher), and every control with an id carries it as its objectName.
//
// One header for the whole window program; each area adds its ids here. Areas whose ids repeat
// numbers another area uses (3200 and up, the dialog buttons) keep them in a namespace of their own.
#include "velqor/link/manager_shell.h"  // kCommandLoggedIn (3201), kCommandLoggedOut (3202)

// ---- The main frame ----
inline constexpr int kCmdNickButton = 101;           // the nick button on the top bar's tab row
inline constexpr int kCmdAbout = 32819;              // "关于"
inline constexpr int kIdQuickAccessCaption = 32820;  // "    登录淘宝网", a caption line of the log-in menu
inline constexpr int kCmdSyncClock = 32827;          // sets the computer's clock; nothing sends it
inline constexpr int kCmdAppAbout = 57664;           // the framework's about command
inline constexpr int kCmdExit = 57665;               // "退出"
inline constexpr int kIdFrameStatusBar = 0xE801;     // the frame's status bar (panes 0, 1, 2)
inline constexpr int kFrameMarketTimePane = 2;       // pane 2 shows the marketplace time
inline constexpr int kCmdHotSites = 61300;           // "热站导航", the hot-site menu's control
inline constexpr int kCmdSystemButton = 61565;       // the top bar's system button
inline constexpr int kMenuMain = 128;                // the top bar's menus
inline constexpr int kMenuQuickAccess = 148;         // the log-in menu of the quick-access drop-down

// Timers: the marketplace-time display (started after each time synchronisation) and the
// program clock's one-second refresh.
inline constexpr int kTimerMarketTime = 3232;
inline constexpr int kTimerProgramClock = 3233;

// The message the main frame is sent for the coming-soon popup; no part of the program sends it.
inline constexpr int kMsgShowComingSoon = 0x1594;

// ---- The main window ----
inline constexpr int kCmdAccountMenu = 3200;      // the account pane; also the status bar's id
inline constexpr int kIdMainStatusBar = 3200;
inline constexpr int kTimerStartup = 3200;        // loads the store 30 ms after the window exists
inline constexpr int kIdStatusTextPane = 0;
inline constexpr int kCmdCancelJob = 61200;       // the status bar's cancel button
inline constexpr int kIdJobProgressPane = 61201;  // the status bar's progress pane

// ---- Commands of the range the main window's dispatcher serves (60000-65000) ----
inline constexpr int kCommandRangeFirst = 60000;
inline constexpr int kCommandRangeLast = 65000;

// Scheduled re-listing and shop window: switched off, and the offset menus' items (29 each).
inline constexpr int kCmdAutoRelistOff = 60000;
inline constexpr int kCmdAutoRelistFirst = 60001;
inline constexpr int kCmdAutoRelistLast = 60029;
inline constexpr int kCmdAutoShowcaseOff = 60030;
inline constexpr int kCmdAutoShowcaseFirst = 60031;
inline constexpr int kCmdAutoShowcaseLast = 60059;
inline constexpr int kCmdAdvanceUpload = 60060;  // kept disabled
inline constexpr int kAutoOffsetSlots = 29;

inline constexpr int kCmdDownloadOnSale = 61400;         // "下载线上在售宝贝"
inline constexpr int kCmdDownloadInStock = 61401;        // "下载线上库存宝贝"
inline constexpr int kCmdPrepareUpload = 61402;          // "准备上传"
inline constexpr int kCmdDownloadPostages = 61403;       // "同步下载邮费模板"
inline constexpr int kCmdDownloadShopCategories = 61404; // "同步下载店内类目"
inline constexpr int kCmdReadme = 61430;                 // the read-me button
inline constexpr int kCmdDesktopShortcutButton = 61432;  // the desktop-shortcut button (the frame's)
inline constexpr int kCmdSyncGoodsState = 61434;         // "同步待售宝贝状态"
inline constexpr int kCmdCleanCache = 61435;             // "清理本地缓存文件"

// The marketplace's pages, opened through the logged-in session.
inline constexpr int kCmdPageHome = 61500;          // "淘宝首页"
inline constexpr int kCmdPageOnSale = 61501;        // "出售中的宝贝"
inline constexpr int kCmdPageSold = 61502;          // "已卖出的宝贝"
inline constexpr int kCmdPageShopDesign = 61503;    // no sender
inline constexpr int kCmdPageMyTaobao = 61504;      // "我的淘宝"
inline constexpr int kCmdPageSellerAdmin = 61505;   // "店铺管理平台"
inline constexpr int kCmdPagePictureSpace = 61563;  // "管理图片空间"

// Goods of other sellers.
inline constexpr int kCmdCollectWholeShop = 61530;  // "整店下载指定店铺的宝贝"
inline constexpr int kCmdCollectChosen = 61531;     // "选择下载指定店铺的宝贝"
inline constexpr int kCmdCollectOne = 61532;        // "单个下载指定店铺的宝贝"

// The log-in menu and the rest.
inline constexpr int kCmdLogin = 61560;             // "用户登录"
inline constexpr int kCmdLogout = 61561;            // "退出登录"
inline constexpr int kCmdRelogin = 61562;           // "重新登录"
inline constexpr int kCmdToggleWebShopwin = 61564;  // no sender
inline constexpr int kCmdDesktopShortcut = 61566;   // no sender
inline constexpr int kCmdCheckUpdate = 61567;       // "检查版本更新"
inline constexpr int kCmdDistributionPage = 61568;  // no sender (the frame's)

// ---- The collect, download-option and batch dialogs ----
// Their commands are the dispatcher's above (61400, 61401, 61530-61532) and the goods list's
// batch button; these are the ids of their controls, per dialog. Every control carries its id,
// in decimal, as its objectName.
namespace batch_ids {

// Dialog buttons.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

// The collect dialog.
inline constexpr int kCollectStatus = 1005;
inline constexpr int kCollectFilter = 1020;
inline constexpr int kCollectNick = 1030;
inline constexpr int kCollectClass = 1031;
inline constexpr int kCollectPickCategory = 1032;
inline constexpr int kCollectKeyword = 1033;
inline constexpr int kCollectList = 1035;
inline constexpr int kCollectReport = 1037;
inline constexpr int kCollectCheckAll = 1038;
inline constexpr int kCollectInvert = 1039;
inline constexpr int kCollectDownload = 1040;
inline constexpr int kCollectSaleProps = 1043;
inline constexpr int kCollectSkipExisting = 1060;
inline constexpr int kCollectMinVolume = 1088;
inline constexpr int kCollectSort = 1106;
// Posted by the list thread when it ends.
inline constexpr int kCollectListEnded = 17152;

// The own-shop download options.
inline constexpr int kGetListKeyword = 1020;
inline constexpr int kGetListSkipExisting = 1027;
inline constexpr int kGetListClass = 1031;
inline constexpr int kGetListPickCategory = 1032;
inline constexpr int kGetListShopDir = 1042;
inline constexpr int kGetListStartDate = 1086;
inline constexpr int kGetListEndDate = 1087;

// One item by its address.
inline constexpr int kSampleAddress = 1029;
inline constexpr int kSampleSaleProps = 1043;
inline constexpr int kSampleSkipExisting = 1060;

// Another seller's shop.
inline constexpr int kShopNickLabel = 1003;
inline constexpr int kShopByCategory = 1027;
inline constexpr int kShopNick = 1041;
inline constexpr int kShopCategories = 1042;
inline constexpr int kShopFetchCategories = 1044;
inline constexpr int kShopSaleProps = 1043;
inline constexpr int kShopSkipExisting = 1060;

// The batch dialog: "保存" and "退出" are kOk and kCancel. Its pages carry the numbers of their
// templates: the field form, the adjustment page, the HTML builder page, the description page.
inline constexpr int kBatchStatus = 1005;
inline constexpr int kBatchTabs = 1046;
inline constexpr int kBatchEditPage = 135;
inline constexpr int kBatchUpdatePage = 157;
inline constexpr int kBatchHtmlPage = 144;
inline constexpr int kBatchDescriptionPage = 156;

// Its adjustment page ("宝贝明细调整").
inline constexpr int kUpdateTitleFix = 1044;      // "执行": prefix and suffix
inline constexpr int kUpdateTitlePrefix = 1054;
inline constexpr int kUpdateTitleSuffix = 1056;
inline constexpr int kUpdateTitleReplace = 1058;  // "执行": find and replace
inline constexpr int kUpdateTitleFind = 1055;
inline constexpr int kUpdateTitleReplacement = 1057;
inline constexpr int kUpdatePrice = 1064;         // "执行"
inline constexpr int kUpdatePriceAdd = 1059;      // 加, 减, 乘, 除: 1059 to 1062
inline constexpr int kUpdatePriceOperand = 1063;
inline constexpr int kUpdateAmount = 1070;        // "执行"
inline constexpr int kUpdateAmountAdd = 1065;     // 加, 减, 乘, 除: 1065 to 1068
inline constexpr int kUpdateAmountOperand = 1069;
inline constexpr int kUpdatePostage = 1082;       // "执行"
inline constexpr int kUpdatePostFee = 1090;
inline constexpr int kUpdateExpressFee = 1091;
inline constexpr int kUpdateEmsFee = 1092;
inline constexpr int kUpdateClearShopDirs = 1078;  // "清除店内类目"
inline constexpr int kUpdateAutoTime = 1077;      // "执行"
inline constexpr int kUpdateStartDate = 1071;
inline constexpr int kUpdateStartTime = 1072;
inline constexpr int kUpdateInterval = 1073;
inline constexpr int kUpdateMinutes = 1074;       // 分钟, 小时, 天: 1074 to 1076

// Its description page ("宝贝描述调整").
inline constexpr int kDescAddFix = 1048;          // "增加前后缀"
inline constexpr int kDescReplace = 1049;         // "文字替换"
inline constexpr int kDescFirstLabel = 1050;
inline constexpr int kDescFirst = 1051;
inline constexpr int kDescSecondLabel = 1052;
inline constexpr int kDescSecond = 1053;
inline constexpr int kDescRun = 1035;             // "执行"
inline constexpr int kDescMoveImages = 1044;      // "描述图链处理"

}  // namespace batch_ids

// ---- Tooltip keys of "VelqorTips.xml" ----
inline constexpr int kTipNickButton = 60001;
inline constexpr int kTipQuickAccess = 60002;
inline constexpr int kTipAccountPane = 60003;
inline constexpr int kTipSyncMenu = 60004;
inline constexpr int kTipAdvancedMenu = 60005;
inline constexpr int kTipCollectMenu = 60006;
inline constexpr int kTipPagesMenu = 60007;
inline constexpr int kTipHotSites = 60009;
inline constexpr int kTipReadme = 60010;
inline constexpr int kTipDesktopShortcut = 60011;
inline constexpr int kTipSystemButton = 61565;

// ---- Icons and pictures (res/icons/<number>.png) ----
inline constexpr int kIconProgram = 130;
inline constexpr int kIconSearch = 139;           // the search strip's search button
inline constexpr int kIconSearchOptions = 140;    // the search strip's options button
inline constexpr int kIconCloseResult = 141;      // the search-result strip's close button
inline constexpr int kIconOnMarketplace = 145;    // the mark of goods that are on the marketplace
inline constexpr int kIconColumnChooser = 146;    // the list page's column-chooser button
inline constexpr int kIconCancelJob = 147;
inline constexpr int kIconAccountPane = 164;
inline constexpr int kIconPopupClose = 166;
inline constexpr int kPictureComingSoon = 167;
inline constexpr int kPictureAbout = 168;
inline constexpr int kIconStripTopBar = 171;   // 16 x 16: read-me, desktop shortcut, distribution page
inline constexpr int kIconPictureStripLeft = 173;   // the picture strip's top-left corner
inline constexpr int kIconPictureStripRight = 174;  // and its top-right corner
inline constexpr int kIconStripPanes24 = 177;  // 24 x 24: panes 102, 103, 105, 104
inline constexpr int kIconStripPanes16 = 179;  // 16 x 16: the same

// ---- The shortcut bar's panes ----
namespace panes_ids {

// The panes' trees: tree i of a pane (counted from 0) carries 3200 + i.
inline constexpr int kFirstTree = 3200;
inline constexpr int kLastTree = 3299;
// The one item of the management pane's context menus: clear or delete what was clicked.
inline constexpr int kMenuDelete = 3200;

// The shortcut bar's items, by their icons (index in the strips 177 and 179, counted from 0).
inline constexpr int kItemOnSale = 102;
inline constexpr int kItemLibrary = 103;
inline constexpr int kItemManager = 105;
inline constexpr int kIconIndexOnSale = 0;
inline constexpr int kIconIndexLibrary = 1;
inline constexpr int kIconIndexManager = 2;

}  // namespace panes_ids

// ---- The description side: the HTML editor's toolbar and edit commands, the description builder
// page and its source editor's menu ----
namespace description_ids {

// Edit commands of the HTML editor (the standard edit ids).
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kUndo = 57643;

// The HTML editor's formatting toolbar.
inline constexpr int kToolBar = 0xE800;
inline constexpr int kBold = 32802;
inline constexpr int kUnderline = 32803;
inline constexpr int kItalic = 32804;
inline constexpr int kJustifyLeft = 32805;
inline constexpr int kJustifyCenter = 32806;
inline constexpr int kJustifyRight = 32807;
inline constexpr int kHyperlink = 32808;
inline constexpr int kImage = 32809;
inline constexpr int kFont = 32810;
inline constexpr int kIndent = 32811;
inline constexpr int kOutdent = 32812;
inline constexpr int kOrderedList = 32813;
inline constexpr int kUnorderedList = 32814;
inline constexpr int kRedo = 32815;
inline constexpr int kToolBarUndo = 32816;
inline constexpr int kHorizontalLine = 32818;
// Puts the editor into design mode.
inline constexpr int kDesignMode = 60000;

// The description builder page (commands of the view container's description strip).
inline constexpr int kSaveDescription = 1014;
inline constexpr int kOpenWebEditor = 1015;
inline constexpr int kMoveHotlinkedImages = 1044;
inline constexpr int kTabs = 1017;
// The HTML source editor; as a command, its text replaces the editing view's document.
inline constexpr int kSourceEdit = 1198;

// The source editor's context menu.
inline constexpr int kSourceUndo = 3200;
inline constexpr int kSourceCut = 3201;
inline constexpr int kSourceCopy = 3202;
inline constexpr int kSourcePaste = 3203;
inline constexpr int kSourceDelete = 3204;
inline constexpr int kSourceSelectAll = 3205;

}  // namespace description_ids

// ---- The pickers' dialog (the category picker's template, which the shop-directory picker uses
// too) ----
namespace pickers_ids {

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kSearch = 1018;
inline constexpr int kTree = 1019;
inline constexpr int kSearchText = 1020;

}  // namespace pickers_ids

// ---- The goods workspace: the view container with its caption bar and strips, and the goods
// list page with its reports and menus. The ids repeat across its controls and menus (a menu's
// entry 3220 is not the report 3220), so they keep a namespace of their own. ----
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

}  // namespace workspace_ids

// ---- The goods editor page and its controls: the field form, the item-property page, the SKU
// page and the picture strips. The menu and the lists repeat numbers of other areas (3200 and up,
// 1090 to 1092), so they keep a namespace of their own. ----
namespace editor_ids {

// The picture strip's menu.
inline constexpr int kIdDeletePicture = 3200;      // "删除图片"
inline constexpr int kIdChooseLocalPicture = 3201; // "选择本地图片"
inline constexpr int kIdChooseSpacePicture = 3202; // "选择空间图片"

// The editor's picture strip (five slots).
inline constexpr int kIdItemPictureStrip = 1449;

// The property page: the grid and the standard-product button "获取标准商品信息".
inline constexpr int kIdPropertyGrid = 3200;
inline constexpr int kIdGetProduct = 1018;

// The sale-property and SKU page: the tabs of the sale properties, the SKU list, the colour
// value's one-slot picture strip, and the value list of tab i (3200 + i).
inline constexpr int kIdSaleTabs = 1090;
inline constexpr int kIdSkuList = 1091;
inline constexpr int kIdValuePictureStrip = 1092;
inline constexpr int kIdFirstValueList = 3200;

// The goods editor page: the tab control with the property page ("宝贝细节参数") and the SKU page
// ("宝贝销售属性"), the form's controls, and the page's timers.
inline constexpr int kIdGoodsTabs = 1017;
inline constexpr int kIdTitle = 1126;             // "宝贝名称"
inline constexpr int kIdCategory = 1139;          // "宝贝分类"
inline constexpr int kIdChooseCategory = 1434;
inline constexpr int kIdShopDirNames = 1369;      // "店内类目", always read-only
inline constexpr int kIdChooseShopDirs = 1435;
inline constexpr int kIdProvince = 1443;          // "宝贝所在" "省"
inline constexpr int kIdCity = 1444;              // "市"
inline constexpr int kIdStuffStatus = 1445;       // "新旧程度"
inline constexpr int kIdWarranty = 1446;          // "有保修"
inline constexpr int kIdInvoice = 1447;           // "有发票"
inline constexpr int kIdAuctionType = 1448;       // "出价方式"
inline constexpr int kIdPriceLabel = 1462;        // "一口价" / "起拍价"
inline constexpr int kIdPrice = 1044;
inline constexpr int kIdPriceUnit = 1534;
inline constexpr int kIdNumLabel = 1535;          // "数量"
inline constexpr int kIdNum = 1464;
inline constexpr int kIdCustomIncrement = 1473;   // "自定义加价幅度"
inline constexpr int kIdIncrement = 1474;
inline constexpr int kIdIncrementUnit = 1475;
inline constexpr int kIdFreightPayer = 1240;      // "运费"
inline constexpr int kIdUsePostage = 1451;        // "使用邮费模板"
inline constexpr int kIdPostage = 1452;
inline constexpr int kIdPostFee = 1090;           // "平邮"
inline constexpr int kIdExpressFee = 1091;        // "快递"
inline constexpr int kIdEmsFee = 1092;            // "EMS"
// The fee edits' labels: each fee's name and unit.
inline constexpr int kIdFeeLabels[] = {1134, 1135, 1136, 1137, 1138, 1140};
inline constexpr int kIdDiscount = 1454;          // "会员打折"
inline constexpr int kIdShowcase = 1455;          // "橱窗推荐"
inline constexpr int kIdAutoRepost = 1459;        // "自动重发"
inline constexpr int kIdValidThru = 1456;         // "有效期"
inline constexpr int kIdPublishNow = 1463;        // "立刻发布"
inline constexpr int kIdPublishTimed = 1458;      // "定时发布"
inline constexpr int kIdPublishInStore = 1457;    // "放入仓库"
inline constexpr int kIdListDate = 1460;
inline constexpr int kIdListTime = 1461;
inline constexpr int kIdOuterId = 1088;           // "商家编码"
inline constexpr int kIdFailedReason = 1479;      // "上传失败原因：%s"
// The first fill of the lists, shortly after the page is made; the load of the goods handed in.
inline constexpr int kIdFillTimer = 12852;
inline constexpr int kIdLoadTimer = 12850;

}  // namespace editor_ids
