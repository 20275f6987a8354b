#include "win32/rkWin32FileDialog.h"

#include <commdlg.h>

#include <vector>

namespace {

rkWin32SaveFileFunction& replacement()
{
    static rkWin32SaveFileFunction function;
    return function;
}

}  // namespace

std::wstring rkWin32SaveFileName(HWND owner, const std::wstring& suggested)
{
    if (replacement()) return replacement()(owner, suggested);
    std::vector<wchar_t> path(32768, L'\0');
    suggested.copy(path.data(), path.size() - 1);
    // Two strings per filter, the list ending in an empty one.
    static const wchar_t kFilter[] = L"Report page (*.html;*.htm)\0*.html;*.htm\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = L"Save Report";
    dialog.lpstrDefExt = L"html";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return {};
    return path.data();
}

void rkWin32SetSaveFileFunction(rkWin32SaveFileFunction function)
{
    replacement() = std::move(function);
}
