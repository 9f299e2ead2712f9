/*
 * Binds one text field, limited to kMessageLimit characters, directly to m_message.
 */
#include "SendMessageDlg.h"

#include "res/Resource.h"

CSendMessageDlg::CSendMessageDlg(HWND parent) : CDialog(IDD_SEND_MESSAGE, parent)
{
    BindFields(Fields(), m_message);
}

FieldTable<std::wstring> CSendMessageDlg::Fields()
{
    return {TextField(IDC_MESSAGE_TEXT).Limit(kMessageLimit)};
}
