#pragma once
// The ids of the collect, download-option and batch dialogs: the commands that open them and the
// ids of their controls. Every control carries its id, in decimal, as its objectName.
namespace batch_ids {

// Commands of the top bar that open the collect dialogs.
inline constexpr int kCollectShop = 61530;     // "整店下载": the collect-a-shop dialog
inline constexpr int kCollectGoods = 61531;    // the collect dialog
inline constexpr int kCollectOneItem = 61532;  // "单个下载": one item by its address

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

}  // namespace batch_ids
