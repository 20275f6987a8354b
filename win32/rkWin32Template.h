#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "dialogs/rkDialogTables.h"

// A dialog table as the in-memory extended dialog template that DialogBoxIndirectParamW and
// CreateDialogIndirectParamW take, so that a native dialog stands exactly where the table puts
// every control, in the dialog units of "MS Shell Dlg" 8.
class rkWin32Template {
public:
    explicit rkWin32Template(const rkDialogTemplate& table);

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

    // The window class and styles a control of the table is created with.
    static const wchar_t* className(rkControlKind kind);
    static DWORD style(const rkControlTemplate& control);
    static DWORD dialogStyle();

private:
    void add(std::uint16_t word) { words_.push_back(word); }
    void add32(std::uint32_t value);
    void addText(const wchar_t* text);
    void addText(const char* utf8);
    void alignTo32();

    // Words, as the template is a sequence of WORDs aligned to DWORDs at every control.
    std::vector<std::uint16_t> words_;
};
