#pragma once

#include <cstdint>

#include "dialogs/rkDataExchange.h"

class QLineEdit;
class QWidget;

// The data exchange of dialogs/ on a bare Qt edit.
namespace rkDataExchange {

void put(QLineEdit* edit, std::uint32_t value);
// Reads the edit into value as check() does; a prompt shows as a warning, puts the focus back on
// the edit and returns false.
bool get(QLineEdit* edit, std::uint32_t& value, std::uint32_t low, std::uint32_t high, QWidget* owner);

}  // namespace rkDataExchange
