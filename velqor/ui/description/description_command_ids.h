#pragma once
// Command and control ids of the description side: the HTML editor's toolbar and edit commands,
// the description builder page and its source editor's menu. Every control and action carries its
// id as its objectName (actions also in QAction::data()).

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
