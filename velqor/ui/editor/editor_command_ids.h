#pragma once
// Control and command ids of the goods editor and its controls. Every control carries its id as
// its objectName; menu actions carry theirs in QAction::data().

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
