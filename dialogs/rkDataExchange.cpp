/*
 * Moves numbers between edits and variables. The reading side hands the edit's text to the parser,
 * whose empty result means success; otherwise the result is the prompt to show.
 */
#include "dialogs/rkDataExchange.h"

#include <cctype>

#include "dialogs/rkDialogView.h"

namespace rkDataExchange {

std::string check(const std::string& text, std::uint32_t& value, std::uint32_t low, std::uint32_t high)
{
    // Like scanf's "%u": leading blanks, then digits; what follows them is not looked at.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    constexpr std::uint64_t kLargest = 0xFFFFFFFFull;
    std::uint64_t number = 0;
    bool tooLarge = false;
    const std::size_t first = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Capping at kLargest + 1 keeps the next step at 42949672969 at most, so the 64-bit number
        // never wraps, however long the text.
        number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Past 32 bits the number cannot be stored, however many digits follow.
        if (number > kLargest) tooLarge = true;
        if (tooLarge) number = kLargest + 1;
    }
    // "-5" ends here too, as a sign is no digit.
    if (at == first || tooLarge) return "Enter a positive integer.";
    // Stored before the range test: "42" against 1 to 10 leaves 42 in value though a prompt is
    // returned.
    value = static_cast<std::uint32_t>(number);
    if (number < low || number > high)
        return "Enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
    return {};
}

void put(rkDialogView& view, int id, std::uint32_t value)
{
    view.setText(id, std::to_string(value));
}

bool get(rkDialogView& view, int id, std::uint32_t& value, std::uint32_t low, std::uint32_t high)
{
    const std::string prompt = check(view.text(id), value, low, high);
    if (prompt.empty()) return true;
    view.ask({prompt, kPromptCaption, rkQuestionButtons::ok, rkQuestionIcon::warning});
    // Comes after ask() has returned, so the focus lands in the edit once the box is answered.
    view.focus(id);
    return false;
}

}  // namespace rkDataExchange
