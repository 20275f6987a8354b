#pragma once

#include <cstdint>
#include <string>

class rkDialogView;

// Unsigned decimal fields bound to edits, with inclusive ranges and two prompts.
namespace rkDataExchange {

// The program's title, the caption of both prompts.
inline constexpr const char* kPromptCaption = "Korvel Storage Throughput Test";

// Reads the unsigned decimal number a text begins with: leading blanks are skipped and whatever
// follows the digits is ignored (" 42abc" is 42). A text without such a number, or with one that
// does not fit 32 bits, gives "Enter a positive integer." and leaves value as it was; a number
// outside the range is stored in value first and gives "Enter an integer between %1 and %2.".
// Empty when the number is in range.
std::string check(const std::string& text, std::uint32_t& value, std::uint32_t low, std::uint32_t high);

void put(rkDialogView& view, int id, std::uint32_t value);
// Reads the edit into value; a prompt is shown as a warning, the focus goes back to the edit with
// its text selected, and the result is false.
bool get(rkDialogView& view, int id, std::uint32_t& value, std::uint32_t low, std::uint32_t high);

}  // namespace rkDataExchange
