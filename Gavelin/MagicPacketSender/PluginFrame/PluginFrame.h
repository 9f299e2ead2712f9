#pragma once
// The frame every plug-in DLL is built on: the entry point (in PluginFrame.cpp), the bodies of the information,
// message and setup-dialog exports, and the guard that keeps exceptions inside the DLL. A plug-in's exports are
// one-liners on top of these, e.g.
//
//   HRESULT WINAPI MPSGetInfoW(PLUGININFOW* info) { return GetPluginInfo(info, kPluginId); }
//   BOOL WINAPI MPSGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
//   { return GetMessageFromTables(code, buffer, size, {kOwnMessageTable}); }
//   int WINAPI MPSShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
//   { return ShowSetupDialog<CMPSWebHopSetupDlg>(owner, options, cch, 101); }
//   HRESULT WINAPI MPSSendPacketW(const SenderTarget* target, LPCWSTR options, PluginRequest* request)
//   { return GuardedCall([&] { return SendPacket(target, options, request); }); }

#include "SetupDlgBase.h"

#include "plugin/PluginExports.h"

#include <cwchar>
#include <initializer_list>
#include <new>
#include <string>

// The plug-in's own module handle, stored by the entry point on process attach.
HMODULE GetPluginModule();
// The plug-in's own full path; empty when it cannot be read.
std::wstring GetPluginPath();
// A string of the plug-in's own string table; empty when it has none.
std::wstring LoadPluginString(UINT id);

// Runs an operation body and turns anything it throws into a failure: an exception must never unwind into the host.
template <typename Body>
HRESULT GuardedCall(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The information export. E_INVALIDARG for a null record or a Size other than 1572, E_FAIL when the plug-in's own
// version resource cannot be read; in both cases nothing is written. Otherwise every field but Size is written from
// the string table (1001-1004, cut to their fields and terminated) and the file version, and the result is S_OK.
HRESULT GetPluginInfo(PLUGININFOW* info, const GUID& pluginId) noexcept;

// Stands for the plug-in's own file in the source lists of GetMessageFromTables.
extern const wchar_t* const kOwnMessageTable;

// A message export whose *size counts bytes. The sources are tried in order: a module's message table (null means the
// system's table; kOwnMessageTable the plug-in's own), where a module that lacks the message falls back to the system.
// When a text is found and it fits with its terminator it is copied (TRUE); when it does not fit, *size receives the
// bytes it needs and the answer is FALSE with the buffer untouched. A code without text anywhere gives FALSE.
BOOL GetMessageFromTables(DWORD code, LPWSTR buffer, DWORD* size,
                          std::initializer_list<const wchar_t*> sources) noexcept;

// A message export whose *size counts characters. Codes firstCode..lastCode are explained by string
// (code - 0x80070000) of the plug-in's own string table; any other code by the system's text of at most 255
// characters. The text is cut to *size - 1 characters and terminated (TRUE). A code without text, a longer system
// text, or *size 0 give FALSE with the buffer untouched.
BOOL GetStringTableMessage(DWORD code, LPWSTR buffer, DWORD* size, DWORD firstCode, DWORD lastCode) noexcept;

// The body of VMCGetOptionValueW: the value of `key` in the option string (empty when absent) copied with its
// terminator when it is shorter than cch; otherwise HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) and the buffer is
// left alone. E_INVALIDARG for a null buffer or an option string that cannot be read.
HRESULT CopyOptionValue(LPCWSTR options, LPCWSTR key, LPWSTR buffer, DWORD cch) noexcept;

// Copies a rendered option string into the setup export's buffer of cch characters, cut to cch - 2 characters and
// terminated (one character fewer than the buffer holds, as hosts have always received it). A buffer of one
// character receives only the terminator; none at all receives nothing.
void CopyOptionText(const std::wstring& text, LPWSTR options, DWORD cch) noexcept;

// The setup-dialog export. Dialog derives from CSetupDlgBase, is constructed from (owner, module, dialog id) and has
//   HRESULT LoadOptions(LPCWSTR options);   // a failure leaves the defaults and the dialog opens anyway
//   HRESULT SaveOptions(std::wstring& options) const;
// On result 1 the buffer receives the rendered options; any other result leaves it untouched. -1 when the dialog
// could not be shown or anything failed.
template <typename Dialog>
int ShowSetupDialog(HWND owner, LPWSTR options, DWORD cch, UINT dialogId) noexcept
{
    try {
        Dialog dialog(owner, GetPluginModule(), dialogId);
        // The buffer is read no further than the caller said it reaches, terminated or not.
        const std::wstring current = options ? std::wstring(options, wcsnlen(options, cch)) : std::wstring();
        (void)dialog.LoadOptions(current.c_str());
        const int result = static_cast<int>(dialog.DoModal());
        if (result != kSetupDialogConfirmed) return result;
        std::wstring text;
        if (FAILED(dialog.SaveOptions(text))) return -1;
        CopyOptionText(text, options, cch);
        return result;
    } catch (...) {
        return -1;
    }
}
