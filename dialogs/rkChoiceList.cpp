#include "dialogs/rkChoiceList.h"

#include "dialogs/rkDialogView.h"
#include "dialogs/rkDriveChoices.h"

void rkChoiceList::fill(rkDialogView& view, std::vector<std::string> items)
{
    items_ = std::move(items);
    view.setItems(id_, items_);
    if (!items_.empty()) view.select(id_, 0);
}

void rkChoiceList::select(rkDialogView& view, int index) const
{
    view.select(id_, index);
}

std::optional<std::string> rkChoiceList::chosen(const rkDialogView& view) const
{
    return rkChosenItem(items_, view.selection(id_));
}
