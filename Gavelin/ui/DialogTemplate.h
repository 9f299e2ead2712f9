#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What a dialog template says about itself.
struct DialogTemplateInfo {
    bool extended = false;
    DWORD style = 0;
    WORD itemCount = 0;
    bool hasFont = false;
    WORD pointSize = 0;
    std::wstring faceName;
    // The bytes up to the end of the last control.
    size_t totalSize = 0;
};

// Reads a template (DLGTEMPLATE or DLGTEMPLATEEX); FALSE when it is cut short or malformed.
bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplateInfo& info);

// A copy of the template that names another font: DS_SETFONT set, the font block replaced (an extended template keeps
// its weight, italic flag and character set), the controls unchanged. Empty when the template cannot be read.
std::vector<BYTE> SetDialogTemplateFont(const BYTE* data, size_t size, const std::wstring& faceName, WORD pointSize);

// A template resource as bytes; empty when the module has none of that id.
std::vector<BYTE> LoadDialogTemplate(HMODULE module, UINT id);
