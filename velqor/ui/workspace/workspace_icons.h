#pragma once
// The workspace's pictures, drawn for this program and kept as PNG files named by their number in
// the library's resources (res/icons/workspace).
#include <QIcon>

inline constexpr int kSearchIcon = 139;         // the search strip's search button
inline constexpr int kSearchOptionsIcon = 140;  // the search strip's options button
inline constexpr int kCloseResultIcon = 141;    // the search-result strip's close button
inline constexpr int kOnMarketplaceIcon = 145;  // the mark of goods that are on the marketplace
inline constexpr int kColumnChooserIcon = 146;  // the list page's column-chooser button

// The picture of that number, loaded once (user-interface thread only).
const QIcon& WorkspaceIcon(int number);
