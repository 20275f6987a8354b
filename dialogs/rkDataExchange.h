#pragma once

#include <cstdint>
#include <string>

class rkDialogView;

// Unsigned decimal fields bound to edits, with inclusive ranges and the framework's two prompts.
namespace rkDataExchange {

// The program's title, the caption of the framework's prompts.
inline constexpr const char* kPromptCaption = "Korvel Storage Throughput Test";

// Reads a text as the framework reads an unsigned field. A text that does not begin with an
// unsigned decimal number gives "Enter a positive integer." and leaves value as it was; a number
// outside the range is stored in value first and gives "Enter an integer between %1 and %2.".
// Empty when the number is in range.
std::string check(const std::string& text, std::uint32_t& value, std::uint32_t low, std::uint32_t high);

void put(rkDialogView& view, int id, std::uint32_t value);
// Reads the edit into value; a prompt is shown as a warning, the focus goes back to the edit with
// its text selected, and the result is false.
bool get(rkDialogView& view, int id, std::uint32_t& value, std::uint32_t low, std::uint32_t high);

}  // namespace rkDataExchange
