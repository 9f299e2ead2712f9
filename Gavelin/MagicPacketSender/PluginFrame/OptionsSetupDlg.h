#pragma once
// A setup dialog that edits one options object of its plug-in: what the frame's setup export needs of a dialog
// (LoadOptions, SaveOptions), on top of CSetupDlgBase. Param has Read(const wchar_t*) and Write(std::wstring&).

#include "PluginOptions.h"
#include "SetupDlgBase.h"

#include "base/ResourceString.h"

#include <string>

template <typename Param>
class COptionsSetupDlg : public CSetupDlgBase {
public:
    using CSetupDlgBase::CSetupDlgBase;

    HRESULT LoadOptions(const wchar_t* options) { return m_param.Read(options); }
    HRESULT SaveOptions(std::wstring& options) const { return m_param.Write(options); }

protected:
    // The port typed into the edit, 1 to 65535. Anything else shows the plug-in's string `warningId` in a warning
    // box, puts the focus back on the edit and answers false, so that the dialog stays open.
    bool ReadPortItem(int id, UINT warningId, DWORD& port)
    {
        if (ParsePortText(GetItemText(id), port)) return true;
        ShowWarning(LoadModuleString(m_module, warningId));
        SetFocus(GetItem(id));
        return false;
    }

    Param m_param;
};
