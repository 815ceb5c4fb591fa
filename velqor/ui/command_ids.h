#pragma once
// The numeric ids of the window program: commands, the controls that send them, timers and the
// tooltip keys. A command keeps its number wherever it travels (menu action data, posted command,
// dispatcher), and every control with an id carries it as its objectName.
//
// One header for the whole window program; each area adds its ids here.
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
inline constexpr int kIconCancelJob = 147;
inline constexpr int kIconAccountPane = 164;
inline constexpr int kIconPopupClose = 166;
inline constexpr int kPictureComingSoon = 167;
inline constexpr int kPictureAbout = 168;
inline constexpr int kIconStripTopBar = 171;   // 16 x 16: read-me, desktop shortcut, distribution page
inline constexpr int kIconStripPanes24 = 177;  // 24 x 24: panes 102, 103, 105, 104
inline constexpr int kIconStripPanes16 = 179;  // 16 x 16: the same
