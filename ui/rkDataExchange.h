#pragma once

#include <cstdint>

class QLineEdit;
class QWidget;

// Unsigned decimal fields bound to edits, with inclusive ranges and the framework's two prompts.
namespace rkDataExchange {

// The program's title, the caption of the framework's prompts.
inline constexpr const char* kPromptCaption = "Korvel Storage Throughput Test";

void put(QLineEdit* edit, std::uint32_t value);
// Reads the edit into value; on a text that does not begin with an unsigned decimal number shows
// "Enter a positive integer.", outside the range "Enter an integer between %1 and %2.", puts the
// focus back on the edit and returns false, leaving value as it was.
bool get(QLineEdit* edit, std::uint32_t& value, std::uint32_t low, std::uint32_t high, QWidget* owner);

}  // namespace rkDataExchange
