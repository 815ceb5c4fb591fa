#pragma once
// The right-hand view container: the goods list, the goods editor and the description page, one
// shown at a time, under a row with the view-switch caption bar and the strip of the shown view
// (the search strip with the list, the button strip with the editor, the description strip with
// the description page). It handles the caption bar's and the strips' commands.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "velqor/ui/workspace/goods_list_host.h"

class CCaptionBar;
class CDescriptionPage;
class CEditorPage;
class CMiniDescBar;
class CMiniSearchBar;
class CTbList;
class CTbMiniBtnBar;

class CTbPane final : public QWidget {
  Q_OBJECT

 public:
  // Without an editor or a description page, placeholders stand in; the container takes the
  // pages it is given as its children.
  explicit CTbPane(GoodsListHost host, CEditorPage* editor = nullptr, CDescriptionPage* description = nullptr,
                   QWidget* parent = nullptr);

  // Shows one of the three views; `loadSelected` hands the editor the list's selected goods.
  // Leaving the editor while it edits asks it first: a refusal keeps it shown.
  void ShowView(QWidget* view, bool loadSelected);
  // The manager's request: the list shown and, when it then is, switched to the type and filters.
  void ShowGoodsList(int type, const std::vector<int64_t>& shopCategories, const std::vector<int64_t>& goodsClasses);
  // A command of the caption bar, the strips or the list; false for one the container does not
  // handle.
  bool HandleCommand(int id);

  CTbList* List() const { return list_; }
  CEditorPage* Editor() const { return editor_; }
  CDescriptionPage* Description() const { return description_; }
  CCaptionBar* CaptionBar() const { return captionBar_; }
  CMiniSearchBar* SearchBar() const { return searchBar_; }
  CTbMiniBtnBar* ButtonBar() const { return buttonBar_; }
  CMiniDescBar* DescriptionBar() const { return descriptionBar_; }
  QWidget* VisibleView() const { return visible_; }

 protected:
  void customEvent(QEvent* event) override;

 private:
  CCaptionBar* captionBar_;
  CTbMiniBtnBar* buttonBar_;
  CMiniDescBar* descriptionBar_;
  CMiniSearchBar* searchBar_;
  CTbList* list_;
  CEditorPage* editor_;
  CDescriptionPage* description_;
  QWidget* visible_ = nullptr;
};
