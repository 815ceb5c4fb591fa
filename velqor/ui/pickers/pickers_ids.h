#pragma once
// Control ids of the pickers' dialog (the category picker's template, which the shop-directory
// picker uses too). Each control carries its id as its objectName.
namespace pickers_ids {

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kSearch = 1018;
inline constexpr int kTree = 1019;
inline constexpr int kSearchText = 1020;

}  // namespace pickers_ids
