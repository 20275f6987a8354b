#pragma once

#include <cstdint>

class QLineEdit;
class QWidget;

// Unsigned decimal fields bound to edits, with inclusive ranges and the framework's two prompts.
namespace rkDataExchange {

// The program's title, the caption of the framework's prompts.
inline constexpr const char* kPromptCaption = "Korvel Storage Throughput Test";

void put(QLineEdit* edit, std::uint32_t value);
// Reads the edit into value. A text that does not begin with an unsigned decimal number shows
// "Enter a positive integer." and leaves value as it was; a number outside the range is stored in
// value first and then shows "Enter an integer between %1 and %2.". Both put the focus back on the
// edit and return false.
bool get(QLineEdit* edit, std::uint32_t& value, std::uint32_t low, std::uint32_t high, QWidget* owner);

}  // namespace rkDataExchange
