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
    // Replaces the items and keeps the chosen one where it is still there; otherwise selects the
    // item at `fallback`, or the first when there are fewer.
    void refill(rkDialogView& view, std::vector<std::string> items, std::size_t fallback);
    void select(rkDialogView& view, int index) const;
    // The selected item, item 0 when nothing is selected, none for an empty list.
    std::optional<std::string> chosen(const rkDialogView& view) const;
    const std::vector<std::string>& items() const { return items_; }

private:
    int id_;
    std::vector<std::string> items_;
};
