/*
 * Keeps a copy of the items handed to the view, so that the view's selected index can be turned
 * back into text. Refilling carries a choice over by its text, since its index may differ in the
 * new items.
 */
#include "dialogs/rkChoiceList.h"

#include <algorithm>

#include "dialogs/rkDialogView.h"
#include "dialogs/rkDriveChoices.h"

void rkChoiceList::fill(rkDialogView& view, std::vector<std::string> items)
{
    items_ = std::move(items);
    view.setItems(id_, items_);
    if (!items_.empty()) view.select(id_, 0);
}

void rkChoiceList::refill(rkDialogView& view, std::vector<std::string> items, std::size_t fallback)
{
    // Read before fill() replaces items_, or the old index would be looked up among the new items.
    const std::optional<std::string> before = items_.empty() ? std::nullopt : chosen(view);
    fill(view, std::move(items));
    const auto kept = before ? std::find(items_.begin(), items_.end(), *before) : items_.end();
    if (kept != items_.end())
        select(view, static_cast<int>(kept - items_.begin()));
    else if (fallback < items_.size())
        select(view, static_cast<int>(fallback));
}

void rkChoiceList::select(rkDialogView& view, int index) const
{
    view.select(id_, index);
}

std::optional<std::string> rkChoiceList::chosen(const rkDialogView& view) const
{
    return rkChosenItem(items_, view.selection(id_));
}
