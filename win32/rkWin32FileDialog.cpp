/*
 * Asks where to save a file: an installed replacement answers first, otherwise the question is
 * turned into the system dialog's filter, title and default suffix. A cancel and a failed dialog
 * both come back as an empty path.
 */
#include "win32/rkWin32FileDialog.h"

#include <commdlg.h>

#include <vector>

#include "platform/rkPlatformWin32_win32.h"

namespace {

using rkPlatformWin32::wide;

rkWin32SaveFileFunction& replacement()
{
    static rkWin32SaveFileFunction function;
    return function;
}

}  // namespace

std::wstring rkWin32SaveFileName(HWND owner, const rkSaveFileQuestion& question)
{
    if (replacement()) return replacement()(owner, question);
    std::vector<wchar_t> path(32768, L'\0');
    // At most 32767 characters are copied, so the last element stays the terminator.
    wide(question.suggestedName).copy(path.data(), path.size() - 1);
    // "Report page (*.html;*.htm)" and its patterns: two strings per filter, the list ending in an
    // empty one.
    std::wstring patterns;
    for (const std::string& suffix : question.suffixes) patterns += (patterns.empty() ? L"*." : L";*.") + wide(suffix);
    std::wstring filter = wide(question.kindName) + L" (" + patterns + L")";
    // This null ends the description and the next one the patterns; the string's own terminator is
    // then the empty string that closes the list.
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
    const std::wstring title = wide(question.caption);
    const std::wstring defaultSuffix = question.suffixes.empty() ? std::wstring() : wide(question.suffixes.front());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = defaultSuffix.empty() ? nullptr : defaultSuffix.c_str();
    // OFN_NOCHANGEDIR keeps the user's browsing from moving the process's current directory.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return {};
    return path.data();
}

void rkWin32SetSaveFileFunction(rkWin32SaveFileFunction function)
{
    replacement() = std::move(function);
}
