#pragma once

#include <optional>
#include <string>
#include <vector>

class rkDialogView;

// A drop-down list of the view and the items the logic put in it, so that the choice is read back
// as the item's own text.
class rkChoiceList {
public:
    explicit rkChoiceList(int id) : id_(id) {}

    // Replaces the items and selects the first, when there is one.
    void fill(rkDialogView& view, std::vector<std::string> items);
    void select(rkDialogView& view, int index) const;
    // The selected item, item 0 when nothing is selected, none for an empty list.
    std::optional<std::string> chosen(const rkDialogView& view) const;
    const std::vector<std::string>& items() const { return items_; }

private:
    int id_;
    std::vector<std::string> items_;
};
