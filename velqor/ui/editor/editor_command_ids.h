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
