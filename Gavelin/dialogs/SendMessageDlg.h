#pragma once
#include "ui/Dialog.h"

#include <string>

// The text of a message to the users of the chosen hosts; an empty message is a message too.
class CSendMessageDlg : public CDialog {
public:
    explicit CSendMessageDlg(HWND parent = nullptr);

    static constexpr UINT kMessageLimit = 1024;
    static FieldTable<std::wstring> Fields();

    std::wstring m_message;
};
