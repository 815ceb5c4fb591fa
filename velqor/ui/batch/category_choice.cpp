/*
 * Wraps the marketplace category dialog in a closure capturing only `prompt`, running it modally
 * per call; cancelling gives nullopt.
 */
#include "velqor/ui/batch/category_choice.h"

#include "velqor/link/goods_downloader_classes.h"
#include "velqor/ui/pickers/category_select.h"

CategoryPicker MarketCategoryPicker(IPrompt* prompt) {
  return [prompt](QWidget* parent) -> std::optional<CategoryChoice> {
    CCategorySelect picker(parent);
    picker.SetPrompt(prompt);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    const tag_TbCategory* chosen = picker.ChosenNode();
    // Without a chosen node the path is empty, while the id still comes from CategoryId.
    return CategoryChoice{picker.CategoryId(), chosen ? FormatCategoryPath(*chosen) : tstring()};
  };
}
