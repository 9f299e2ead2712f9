// The one source of every kit fixture DLL (see TestPluginKit.h). TEST_PLUGIN_FAMILY picks the family: 1 magic-packet
// sender, 2 virtual-machine controller, 3 power module. Identity and deliberate faults come from the DLL's own
// strings, so that one compiled family serves every variant.

#include "TestPluginKit.h"

#include "PluginFrame/PluginFrame.h"
#include "PluginFrame/PluginResource.h"

#include "base/GavelinParams.h"
#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <stdexcept>
#include <string>

// The values TEST_PLUGIN_FAMILY is compared with below; each build compiles only one family's
// exports and helpers.
#define TEST_PLUGIN_MPS 1
#define TEST_PLUGIN_VMC 2
#define TEST_PLUGIN_GVM 3

namespace {

// Shared by every thread calling this DLL and changed only through Interlocked calls: g_inFlight
// counts operations running now, g_arrivals counts every RENDEZVOUS call so far and is never
// reset.
LONG g_inFlight = 0;
LONG g_arrivals = 0;

// The DLL's file name without its folder, e.g. C:\Tests\Kit.dll gives Kit.dll; a path without any
// slash is returned whole.
std::wstring ModuleFileName()
{
    std::wstring path = GetPluginPath();
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The identity comes from the DLL's string resource, so variants of one family differ by resources
// alone; id starts as GUID_NULL before the parse.
GUID PluginId()
{
    GUID id = GUID_NULL;
    GuidFromString(LoadPluginString(IDS_TEST_PLUGIN_ID).c_str(), &id);
    return id;
}

// A plain substring search in the flags string, so a flag also matches inside a longer word.
bool HasFlag(const wchar_t* flag)
{
    return LoadPluginString(IDS_TEST_PLUGIN_FLAGS).find(flag) != std::wstring::npos;
}

// Base 0 lets wcstoul take decimal, 0x-hex and leading-zero octal: "0x80070005" gives 0x80070005
// and "5" gives 5. Empty text gives the fallback, unparsable text gives 0.
DWORD ParseCode(const std::wstring& text, DWORD fallback)
{
    if (text.empty()) return fallback;
    return static_cast<DWORD>(wcstoul(text.c_str(), nullptr, 0));
}

// Two upper-case hex digits per byte, high nibble first: the bytes 0x0A 0xFF render as "0AFF",
// which TestPluginEvent::Bytes turns back.
std::string Hex(const void* data, size_t size)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

// Always ten characters: 5 renders as "0x00000005".
std::string HexCode(DWORD code)
{
    return FormatA("0x%08lX", static_cast<unsigned long>(code));
}

// Appends one line to the record file. Several kit DLLs of one process (and the threads calling them) write to the
// same file, so the lines are serialized by a mutex named after the file.
void Record(CGavelinParams& fields)
{
    // An unset variable (n == 0) turns recording off; n >= MAX_PATH means the path did not fit,
    // since the call then returns the size it needs, and that skips recording too.
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(kTestPluginLogVariable, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;

    // Added here so every line, whatever its event, names the DLL and the thread that wrote it.
    fields.AddParam(L"FILE", ModuleFileName().c_str());
    fields.AddParam(L"ID", GuidToString(PluginId()).c_str());
    fields.AddNumber(L"THREAD", GetCurrentThreadId());
    const std::wstring rendered = fields.Render();
    // Each wide character is narrowed to one byte; CTestPluginLog::Read widens each byte back the
    // same way.
    std::string line(rendered.begin(), rendered.end());
    line += "\r\n";

    // The mutex name comes from a hash of the upper-cased path, so spellings of one path that
    // differ only in case share a mutex, while different log files get different ones.
    DWORD hash = 2166136261u;
    for (const wchar_t* p = path; *p; ++p) hash = (hash ^ static_cast<DWORD>(towupper(*p))) * 16777619u;
    ScopedHandle mutex(CreateMutexW(nullptr, FALSE, Format(L"GavelinTestPluginLog-%08lX", hash).c_str()));
    // The wait is bounded at 10 s so one stuck writer cannot hang every caller; without a mutex
    // the line is written unserialized.
    if (mutex) WaitForSingleObject(mutex.Get(), 10000);
    {
        // FILE_APPEND_DATA makes each write land at the current end of the file, and OPEN_ALWAYS
        // creates it with the first line. The inner block closes the handle before the mutex is
        // released.
        ScopedHandle file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file) WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    if (mutex) ReleaseMutex(mutex.Get());
}

// Runs from the global recorder's constructor and destructor while the DLL attaches and detaches,
// so any exception is swallowed here.
void RecordEvent(const wchar_t* event)
{
    try {
        CGavelinParams fields;
        fields.AddParam(L"EVENT", event);
        Record(fields);
    } catch (...) {
    }
}

// Records the DLL's load and unload: constructed when the DLL is attached, destroyed when it is freed.
struct LoadRecorder {
    // Built while the DLL is being loaded, so its load line comes before any export call of that
    // DLL.
    LoadRecorder() { RecordEvent(L"load"); }
    ~LoadRecorder() { RecordEvent(L"unload"); }
} g_loadRecorder;

// One call of an operation export, with what the kit recorded about it.
struct Call {
    // exportName is recorded and selects the export's own <ExportName>.RESULT option. target and
    // request are recorded as targetSize and requestSize raw bytes; a null pointer leaves its
    // field out.
    const wchar_t* exportName = L"";
    const void* target = nullptr;
    size_t targetSize = 0;
    LPCWSTR hostName = nullptr;
    LPCWSTR options = nullptr;
    const void* request = nullptr;
    size_t requestSize = 0;
    HANDLE cancelEvent = nullptr;
    LPCWSTR input = nullptr;

    // params holds the parsed option string that decides the behaviour; fields gathers what is
    // recorded, filled in across Operate and Behave.
    CGavelinParams params;
    CGavelinParams fields;
};

// m_count is the value right after this object's increment, so it counts the call itself: a lone
// call reads 1.
class InFlight {
public:
    InFlight() : m_count(InterlockedIncrement(&g_inFlight)) {}
    ~InFlight() { InterlockedDecrement(&g_inFlight); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    LONG Count() const { return m_count; }

private:
    LONG m_count;
};

// The behaviour of every operation: answers, waits and throws as the option string says.
HRESULT Behave(Call& call)
{
    // Taken before the options are parsed, so INFLIGHT and TICK describe the moment of entry even
    // when parsing then fails with E_INVALIDARG.
    InFlight inFlight;
    call.fields.AddNumber(L"INFLIGHT", static_cast<DWORD>(inFlight.Count()));
    call.fields.AddNumber(L"TICK", GetTickCount());
    if (!call.params.Parse(call.options)) return E_INVALIDARG;
    const CGavelinParams& p = call.params;

    // Checked before any waiting, so a throwing call neither sleeps nor counts as a rendezvous
    // arrival.
    if (p.GetParam(L"THROW") == L"1") throw std::bad_alloc();

    DWORD rendezvous = 0;
    if (p.GetNumber(L"RENDEZVOUS", rendezvous) && rendezvous > 0) {
        // Arrivals are counted in batches of n; a call leaves only when its whole batch has arrived, so every call of
        // a batch was running at the moment the last one came. Counting arrivals (not calls in flight) means a
        // sleeping waiter cannot miss the moment.
        const LONG ticket = InterlockedIncrement(&g_arrivals);
        // The end of this call's batch: with RENDEZVOUS=3, tickets 1 to 3 wait for the count to
        // reach 3, while ticket 4 computes ((4-1)/3+1)*3 = 6 and waits for tickets 5 and 6.
        const LONG batchEnd = ((ticket - 1) / static_cast<LONG>(rendezvous) + 1) * static_cast<LONG>(rendezvous);
        bool reached = false;
        // At most 2000 rounds of 5 ms bound the wait to about 10 s; the compare-exchange of 0 with
        // 0 is only an atomic read.
        for (int i = 0; i < 2000 && !reached; ++i) {
            reached = InterlockedCompareExchange(&g_arrivals, 0, 0) >= batchEnd;
            if (!reached) Sleep(5);
        }
        call.fields.AddNumber(L"REACHED", reached ? 1 : 0);
    }

    DWORD delay = 0;
    const bool hasDelay = p.GetNumber(L"DELAY", delay);
    // hasDelay still tells whether DELAY was given, so WAITCANCEL=1 with DELAY=0 only samples the
    // cancel event.
    if (delay > 60000) delay = 60000;
    // WAITCANCEL without a cancel event falls to the plain sleep. When the wait times out (30000
    // ms by default) the call goes on to its ordinary result.
    if (p.GetParam(L"WAITCANCEL") == L"1" && call.cancelEvent) {
        if (WaitForSingleObject(call.cancelEvent, hasDelay ? delay : 30000) == WAIT_OBJECT_0) {
            return static_cast<HRESULT>(ParseCode(p.GetParam(L"CANCELRESULT"), kTestPluginCancelResult));
        }
    } else if (delay > 0) {
        Sleep(delay);
    }

    // The export's own result wins whenever present, even as 0: with RESULT=0x80004005 and
    // GVMShutdownW.RESULT=0, GVMShutdownW answers 0 and every other export 0x80004005.
    std::wstring own = p.GetParam((std::wstring(call.exportName) + L".RESULT").c_str());
    if (!own.empty()) return static_cast<HRESULT>(ParseCode(own, 0));
    return static_cast<HRESULT>(ParseCode(p.GetParam(L"RESULT"), 0));
}

// Runs one operation: records what arrived, behaves, records the answer. Nothing thrown leaves the DLL.
template <typename After>
HRESULT Operate(Call& call, After&& after)
{
    // The hr recorded and returned is GuardedCall's answer. Fields are added before the
    // null-target check, so a rejected call still leaves a full line.
    HRESULT hr = GuardedCall([&] {
        call.fields.AddParam(L"EVENT", L"call");
        call.fields.AddParam(L"EXPORT", call.exportName);
        if (call.options) call.fields.AddParam(L"OPTIONS", call.options);
        if (call.target) call.fields.SetBytes("TARGET", Hex(call.target, call.targetSize));
        if (call.hostName) call.fields.AddParam(L"HOSTNAME", call.hostName);
        if (call.request) call.fields.SetBytes("REQUEST", Hex(call.request, call.requestSize));
        if (call.input) call.fields.AddParam(L"INPUT", call.input);
        if (call.cancelEvent) {
            // A zero timeout only samples the event: CANCELSET is 1 when cancellation was
            // signalled before the call arrived.
            call.fields.AddNumber(L"CANCELSET", WaitForSingleObject(call.cancelEvent, 0) == WAIT_OBJECT_0 ? 1 : 0);
        }
        if (!call.target) return E_INVALIDARG;
        HRESULT result = Behave(call);
        // after sees Behave's answer and may change it; it does not run for a null target or when
        // Behave throws.
        return after(result);
    });
    // Rendering and recording can allocate; a throw here is swallowed so the answer still reaches
    // the caller.
    try {
        call.fields.SetBytes("RESULT", HexCode(static_cast<DWORD>(hr)));
        Record(call.fields);
    } catch (...) {
    }
    return hr;
}

// The after step of operations with nothing to add; one family never refers to it.
[[maybe_unused]] HRESULT NoAfter(HRESULT hr)
{
    return hr;
}

// Whether the host process has asked this DLL's information export to fail from now on (kTestPluginInfoFailVariable
// names the DLL's file), so that a plug-in loaded while it answered can later stop answering.
bool InfoFailureAsked()
{
    // The variable must hold exactly the file name, compared case-insensitively: "kit.dll" matches
    // Kit.dll, a full path does not.
    wchar_t named[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(kTestPluginInfoFailVariable, named, MAX_PATH);
    return length > 0 && length < MAX_PATH && lstrcmpiW(named, ModuleFileName().c_str()) == 0;
}

HRESULT KitGetInfo(PLUGININFOW* info)
{
    // Checked on every call before anything is filled, so the answer changes as soon as the
    // variable is set or cleared.
    if (InfoFailureAsked()) return E_FAIL;
    HRESULT hr = GetPluginInfo(info, PluginId());
    if (FAILED(hr)) return hr;
    try {
        // Applied after GetPluginInfo filled the structure, overwriting every character of the
        // four text fields.
        if (HasFlag(L"UNTERMINATED")) {
            // A careless plug-in: every text runs to the end of its field without a terminator.
            for (WCHAR& c : info->Copyright) c = L'C';
            for (WCHAR& c : info->FileName) c = L'F';
            for (WCHAR& c : info->DisplayName) c = L'D';
            for (WCHAR& c : info->Description) c = L'E';
        }
        // A non-empty info-result resource, parsed like an option number, becomes the answer even
        // though info was filled.
        const std::wstring forced = LoadPluginString(IDS_TEST_PLUGIN_INFO_RESULT);
        if (!forced.empty()) return static_cast<HRESULT>(ParseCode(forced, 0));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Fills exactly *size characters with no terminator and answers TRUE; a null buffer or size
// answers FALSE.
BOOL Misbehave(LPWSTR buffer, DWORD* size)
{
    if (!buffer || !size) return FALSE;
    for (DWORD i = 0; i < *size; ++i) buffer[i] = L'M';
    return TRUE;
}

BOOL KitGetMessage(DWORD code, LPWSTR buffer, DWORD* size)
{
    // Handled in every family before the DLL's own tables are consulted.
    if (code == kTestPluginMisbehavingMessage) return Misbehave(buffer, size);
#if TEST_PLUGIN_FAMILY == TEST_PLUGIN_MPS
    // The MPS and VMC families look codes up in the message tables listed; the GVM family goes
    // through its string table with the two codes given.
    return GetMessageFromTables(code, buffer, size, {kOwnMessageTable});
#elif TEST_PLUGIN_FAMILY == TEST_PLUGIN_VMC
    return GetMessageFromTables(code, buffer, size, {kOwnMessageTable, L"wmiutils.dll"});
#else
    return GetStringTableMessage(code, buffer, size, 0x8007F230, 0x8007F618);
#endif
}

// The kit's setup dialog.
class CTestPluginSetupDlg : public CSetupDlgBase {
public:
    using CSetupDlgBase::CSetupDlgBase;

    // The dialog shows what was parsed here; SaveOptions renders m_params back, including what
    // OnOK added.
    HRESULT LoadOptions(LPCWSTR options) { return m_params.Parse(options) ? S_OK : E_INVALIDARG; }

    HRESULT SaveOptions(std::wstring& options) const
    {
        options = m_params.Render();
        return S_OK;
    }

    BOOL OnInitDialog() override
    {
        SetTitleFromString(IDS_PLUGIN_DISPLAYNAME);
        // TEXT fills the edit; only FLAG=1 checks the box.
        SetItemText(IDC_TEST_PLUGIN_TEXT, m_params.GetParam(L"TEXT"));
        CheckItem(IDC_TEST_PLUGIN_FLAG, m_params.GetParam(L"FLAG") == L"1");
        const std::wstring action = m_params.GetParam(L"DIALOG");
        // THROW leaves from inside dialog initialization. OK and CANCEL are posted, so the click
        // is handled by the dialog's loop after this handler returns, with DIALOGTEXT already in
        // the edit.
        if (action == L"THROW") throw std::runtime_error("setup dialog failed");
        if (action == L"OK" || action == L"CANCEL") {
            const std::wstring typed = m_params.GetParam(L"DIALOGTEXT");
            if (!typed.empty()) SetItemText(IDC_TEST_PLUGIN_TEXT, typed);
            PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(action == L"OK" ? IDOK : IDCANCEL, BN_CLICKED), 0);
        }
        return TRUE;
    }

    void OnOK() override
    {
        // The controls are read back into m_params before the dialog ends; CONFIRMED counts up
        // across runs: absent gives 1, CONFIRMED=1 gives 2.
        m_params.AddParam(L"TEXT", GetItemText(IDC_TEST_PLUGIN_TEXT).c_str());
        m_params.AddNumber(L"FLAG", IsItemChecked(IDC_TEST_PLUGIN_FLAG) ? 1 : 0);
        DWORD confirmed = 0;
        m_params.GetNumber(L"CONFIRMED", confirmed);
        m_params.AddNumber(L"CONFIRMED", confirmed + 1);
        EndDialog(IDOK);
    }

private:
    CGavelinParams m_params;
};

#if TEST_PLUGIN_FAMILY == TEST_PLUGIN_MPS
// Each family's setup dialog has its own resource id; ShowSetupDialog is given the one compiled
// here.
constexpr UINT kSetupDialogId = 101;
#elif TEST_PLUGIN_FAMILY == TEST_PLUGIN_VMC
constexpr UINT kSetupDialogId = 9;
#else
constexpr UINT kSetupDialogId = 102;
#endif

int KitShowSetupDlg(const wchar_t* exportName, HWND owner, LPWSTR options, DWORD cch)
{
    // Reads at most cch characters, so an unterminated buffer is not read past its end; copied
    // before the dialog runs, so the record shows the options as they came in.
    const std::wstring given = options ? std::wstring(options, wcsnlen(options, cch)) : std::wstring();
    CGavelinParams asked;
    int result = 0;
    // Needs a present, non-empty buffer, since this path writes all cch characters.
    if (options && cch > 0 && asked.Parse(given.c_str()) && asked.GetParam(L"SETUP") == L"UNTERMINATED") {
        // A careless plug-in: it confirms with the whole buffer filled and no terminator.
        for (DWORD i = 0; i < cch; ++i) options[i] = L'U';
        result = 1;
    } else {
        result = ShowSetupDialog<CTestPluginSetupDlg>(owner, options, cch, kSetupDialogId);
    }
    // Setup calls are recorded here, not by Operate, with CCH and the int answer rendered as hex:
    // 1 gives "0x00000001".
    try {
        CGavelinParams fields;
        fields.AddParam(L"EVENT", L"call");
        fields.AddParam(L"EXPORT", exportName);
        if (options) fields.AddParam(L"OPTIONS", given.c_str());
        fields.AddNumber(L"CCH", cch);
        fields.SetBytes("RESULT", HexCode(static_cast<DWORD>(result)));
        Record(fields);
    } catch (...) {
    }
    return result;
}

#if TEST_PLUGIN_FAMILY == TEST_PLUGIN_VMC
// Packs a controller export's arguments into a Call; HOSTNAME and the cancel event are taken only
// from pointers that are present.
HRESULT ControllerOperation(const wchar_t* name, const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    Call call;
    call.exportName = name;
    call.target = target;
    call.targetSize = sizeof(ModuleTarget);
    call.hostName = target ? target->HostName : nullptr;
    call.options = options;
    call.request = request;
    call.requestSize = sizeof(PluginRequest);
    call.cancelEvent = request ? request->CancelEvent : nullptr;
    return Operate(call, NoAfter);
}

#elif TEST_PLUGIN_FAMILY == TEST_PLUGIN_GVM
HRESULT ModuleOperation(const wchar_t* name, const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    Call call;
    call.exportName = name;
    call.target = target;
    call.targetSize = sizeof(ModuleTarget);
    call.hostName = target ? target->HostName : nullptr;
    call.options = options;
    call.request = request;
    call.requestSize = sizeof(ModuleRequest);
    call.cancelEvent = request ? request->CancelEvent : nullptr;
    // INPUT records the request's input text; the after step writes output back into the same
    // request.
    call.input = request ? request->InputText : nullptr;
    return Operate(call, [&](HRESULT hr) {
        const auto& pairs = call.params.Pairs();
        // The presence of OUTPUT decides, not its text: an empty OUTPUT still returns an empty
        // string. Output is written whatever hr is.
        if (request && pairs.find("OUTPUT") != pairs.end()) {
            const std::wstring output = call.params.GetParam(L"OUTPUT");
            // Allocated with new[], to be released by GVMFreeStringW's delete[]; OutputLength
            // counts the terminator, so OUTPUT=abc gives 4.
            auto* text = new wchar_t[output.size() + 1];
            memcpy(text, output.c_str(), (output.size() + 1) * sizeof(wchar_t));
            request->OutputText = text;
            if (request->OutputLength) *request->OutputLength = static_cast<DWORD>(output.size() + 1);
        }
        return hr;
    });
}

#endif

} // namespace

extern "C" {

#if TEST_PLUGIN_FAMILY == TEST_PLUGIN_MPS

HRESULT WINAPI MPSGetInfoW(PLUGININFOW* info)
{
    return KitGetInfo(info);
}

BOOL WINAPI MPSGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
{
    return KitGetMessage(code, buffer, size);
}

int WINAPI MPSShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
{
    return KitShowSetupDlg(L"MPSShowSetupDlgW", owner, options, cch);
}

// A sender target has no host name, so this family never records HOSTNAME.
HRESULT WINAPI MPSSendPacketW(const SenderTarget* target, LPCWSTR options, PluginRequest* request)
{
    Call call;
    call.exportName = L"MPSSendPacketW";
    call.target = target;
    call.targetSize = sizeof(SenderTarget);
    call.options = options;
    call.request = request;
    call.requestSize = sizeof(PluginRequest);
    call.cancelEvent = request ? request->CancelEvent : nullptr;
    return Operate(call, NoAfter);
}

#elif TEST_PLUGIN_FAMILY == TEST_PLUGIN_VMC

HRESULT WINAPI VMCGetInfoW(PLUGININFOW* info)
{
    return KitGetInfo(info);
}

BOOL WINAPI VMCGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
{
    return KitGetMessage(code, buffer, size);
}

int WINAPI VMCShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
{
    return KitShowSetupDlg(L"VMCShowSetupDlgW", owner, options, cch);
}

// Not recorded and not driven by options: it only looks a key up through CopyOptionValue.
HRESULT WINAPI VMCGetOptionValueW(LPCWSTR options, LPCWSTR key, LPWSTR buffer, DWORD cch, DWORD)
{
    return CopyOptionValue(options, key, buffer, cch);
}

HRESULT WINAPI VMCNoopW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCNoopW", target, options, request);
}

HRESULT WINAPI VMCStartupW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCStartupW", target, options, request);
}

HRESULT WINAPI VMCTurnOffW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCTurnOffW", target, options, request);
}

HRESULT WINAPI VMCResetW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCResetW", target, options, request);
}

HRESULT WINAPI VMCPauseW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCPauseW", target, options, request);
}

HRESULT WINAPI VMCResumeW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCResumeW", target, options, request);
}

HRESULT WINAPI VMCGetPropertyW(const ModuleTarget* target, LPCWSTR options, PluginRequest* request)
{
    return ControllerOperation(L"VMCGetPropertyW", target, options, request);
}

HRESULT WINAPI VMCGetStateW(const ModuleTarget* target, LPCWSTR options, DWORD* state)
{
    // No request means no cancel event, so WAITCANCEL falls back to the plain delay.
    Call call;
    call.exportName = L"VMCGetStateW";
    call.target = target;
    call.targetSize = sizeof(ModuleTarget);
    call.hostName = target ? target->HostName : nullptr;
    call.options = options;
    return Operate(call, [&](HRESULT hr) {
        // Checked only after Behave, so a call with a null state still waits as its options say
        // before answering E_INVALIDARG.
        if (!state) return E_INVALIDARG;
        // VmStateRunning stands when STATE is absent; the state is written whatever Behave
        // answered.
        DWORD value = VmStateRunning;
        call.params.GetNumber(L"STATE", value);
        *state = value;
        return hr;
    });
}

#else

HRESULT WINAPI GVMGetInfoW(PLUGININFOW* info)
{
    return KitGetInfo(info);
}

BOOL WINAPI GVMGetMessageW(DWORD code, LPWSTR buffer, DWORD* size)
{
    return KitGetMessage(code, buffer, size);
}

int WINAPI GVMShowSetupDlgW(HWND owner, LPWSTR options, DWORD cch, DWORD)
{
    return KitShowSetupDlg(L"GVMShowSetupDlgW", owner, options, cch);
}

HRESULT WINAPI GVMRebootW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMRebootW", target, options, request);
}

HRESULT WINAPI GVMShutdownW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMShutdownW", target, options, request);
}

HRESULT WINAPI GVMLogoffW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMLogoffW", target, options, request);
}

HRESULT WINAPI GVMSuspendW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMSuspendW", target, options, request);
}

HRESULT WINAPI GVMHibernateW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMHibernateW", target, options, request);
}

HRESULT WINAPI GVMNoopW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMNoopW", target, options, request);
}

HRESULT WINAPI GVMCreateProcessW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMCreateProcessW", target, options, request);
}

HRESULT WINAPI GVMSendMessageW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMSendMessageW", target, options, request);
}

HRESULT WINAPI GVMGetPropertyW(const ModuleTarget* target, LPCWSTR options, ModuleRequest* request)
{
    return ModuleOperation(L"GVMGetPropertyW", target, options, request);
}

HRESULT WINAPI GVMFreeStringW(LPWSTR text)
{
    // Recorded before the string is freed, with the text as INPUT, matching the OUTPUT returned
    // earlier; a null text leaves no line and answers S_OK.
    if (text) {
        try {
            CGavelinParams fields;
            fields.AddParam(L"EVENT", L"free");
            fields.AddParam(L"EXPORT", L"GVMFreeStringW");
            fields.AddParam(L"INPUT", text);
            Record(fields);
        } catch (...) {
        }
    }
    // Matches the new[] of ModuleOperation; deleting null does nothing.
    delete[] text;
    return S_OK;
}

#endif

} // extern "C"
