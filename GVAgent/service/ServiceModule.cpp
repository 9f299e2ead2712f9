/*
 * Runs a service program in one of three ways. WinMain splits the command line, and a registration
 * switch ends the program with that switch's result. Otherwise the AppID's LocalService value
 * decides between running in the foreground and handing this thread to the service control
 * dispatcher. The dispatcher enters ServiceMainThunk, which reaches the object through s_instance,
 * reports start-pending and calls Run. Run starts the work with PreMessageLoop and pumps messages
 * until WM_QUIT, which Handler posts after StopWork on a stop. Registration writes AppID keys
 * under the machine's or the user's classes and an event-log source under HKEY_LOCAL_MACHINE.
 */
#include "ServiceModule.h"

#include "EventLogSink.h"
#include "ScopedServiceHandle.h"

#include "base/LastError.h"
#include "base/ProgramPaths.h"
#include "base/RegKeyEx.h"
#include "base/ScopedHandle.h"
#include "base/ResourceString.h"
#include "base/Text.h"

#include <shellapi.h>

namespace {

constexpr const wchar_t* kEventLogKey = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application";
constexpr const wchar_t* kPerUserClasses = L"Software\\Classes";
// Upper bound in milliseconds that Uninstall waits for a stopped service; at 100 ms per poll that
// is about 300 status queries.
constexpr DWORD kStopWaitMs = 30000;

std::wstring ProgramPath()
{
    std::wstring path;
    // An empty result is the failure signal that Install and UpdateRegistryScript check for.
    if (FAILED(GetModulePath(nullptr, path))) return std::wstring();
    return path;
}

// HKEY_CLASSES_ROOT, or the user's own classes for a per-user registration.
LONG OpenClassesRoot(bool perUser, CRegKeyEx& root)
{
    // Create also makes Software\Classes when the user's hive lacks it, so a per-user registration
    // needs nothing to exist first.
    if (perUser) return root.Create(HKEY_CURRENT_USER, kPerUserClasses);
    return root.Open(HKEY_CLASSES_ROOT, nullptr, KEY_READ | KEY_WRITE);
}

LONG DeleteKeyIfPresent(CRegKeyEx& parent, const wchar_t* name)
{
    LONG error = parent.RecurseDeleteKey(name);
    // A key that is already gone counts as removed, so unregistering twice succeeds.
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

void ShowFailure(const wchar_t* text, const std::wstring& caption)
{
    MessageBoxW(nullptr, text, caption.c_str(), MB_OK | MB_ICONERROR);
}

// Waits a bounded time for a service to reach the stopped state.
void WaitUntilStopped(SC_HANDLE service)
{
    ULONGLONG deadline = GetTickCount64() + kStopWaitMs;
    SERVICE_STATUS status = {};
    // The wait also ends when the status query fails, and it gives no sign of whether the stopped
    // state was reached.
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED &&
           GetTickCount64() < deadline) {
        Sleep(100);
    }
}

} // namespace

CServiceModule* CServiceModule::s_instance = nullptr;

CServiceModule::CServiceModule(const ServiceModuleIdentity& identity)
    : m_identity(identity),
      m_serviceName(LoadResourceString(IDS_SERVICENAME)),
      m_displayName(LoadResourceString(IDS_DISPLAYNAME)),
      m_description(LoadResourceString(IDS_DESCRIPTION))
{
    // The dispatcher's ServiceMain callback has no context parameter, so the thunks find the
    // object through this static; only the last one constructed is reachable.
    s_instance = this;
    m_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    m_status.dwCurrentState = SERVICE_STOPPED;
    m_status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
}

CServiceModule::~CServiceModule()
{
    if (s_instance == this) s_instance = nullptr;
}

HRESULT CServiceModule::WinMain(const wchar_t* commandLine)
{
    int count = 0;
    // A null or empty command line is replaced by a single word, so the loop below, which skips
    // element 0, sees no arguments.
    LPWSTR* raw = CommandLineToArgvW(commandLine && *commandLine ? commandLine : L"program", &count);
    ScopedLocalMemory rawMemory(raw);
    std::vector<std::wstring> arguments;
    for (int i = 1; raw && i < count; ++i) arguments.emplace_back(raw[i]);

    HRESULT result = S_OK;
    if (ParseCommandLine(arguments, result)) return result;

    // The mode comes from the registry rather than from a switch: a LocalService value on the
    // AppID, written by -Service, means a run as a service.
    m_isService = HasLocalService();
    if (!m_isService) return Run();
    // The table names one service and ends with the required null entry; the call blocks until the
    // service stops, and the result is then whatever ServiceMain stored.
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(m_serviceName.c_str()), ServiceMainThunk}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) return HResultFromLastError();
    return m_runResult;
}

bool CServiceModule::ParseCommandLine(const std::vector<std::wstring>& arguments, HRESULT& result)
{
    for (const std::wstring& argument : arguments) {
        // Only words starting with '-' or '/' are switches, compared without ASCII case; unknown
        // ones are skipped, and only the first known switch runs, e.g. "-RegServer -Service" only
        // registers.
        if (argument.empty() || (argument[0] != L'-' && argument[0] != L'/')) continue;
        std::wstring_view name = std::wstring_view(argument).substr(1);
        if (EqualsIgnoreAsciiCase(name, L"UnregServer")) {
            result = UnregisterAppId(false);
        } else if (EqualsIgnoreAsciiCase(name, L"RegServer")) {
            result = RegisterAppId(false, false);
        } else if (EqualsIgnoreAsciiCase(name, L"UnregServerPerUser")) {
            result = UnregisterAppId(true);
        } else if (EqualsIgnoreAsciiCase(name, L"RegServerPerUser")) {
            result = RegisterAppId(false, true);
        } else if (EqualsIgnoreAsciiCase(name, L"Service")) {
            // "Service" registers with service=true, which keeps an installed service, writes
            // LocalService and installs.
            result = RegisterAppId(true, false);
        } else {
            continue;
        }
        return true;
    }
    return false;
}

HRESULT CServiceModule::UpdateRegistryScript(bool registering, bool perUser)
{
    CRegKeyEx classes;
    LONG error = OpenClassesRoot(perUser, classes);
    if (error) return HResultFromWin32(error);
    std::wstring appIdKey = std::wstring(L"AppID\\") + m_identity.appId;
    std::wstring exeKey = std::wstring(L"AppID\\") + m_identity.exeName;
    std::wstring eventKey = std::wstring(kEventLogKey) + L"\\" + m_serviceName;

    // Unregistering tries all three deletions and returns the first failure in order; e.g. the
    // AppID key deleted, the exe key failing and the event-log key deleted gives the exe key's
    // error.
    if (!registering) {
        LONG first = DeleteKeyIfPresent(classes, appIdKey.c_str());
        LONG second = DeleteKeyIfPresent(classes, exeKey.c_str());
        CRegKeyEx eventLog;
        LONG third = eventLog.Open(HKEY_LOCAL_MACHINE, kEventLogKey, KEY_READ | KEY_WRITE);
        if (third == ERROR_SUCCESS) third = DeleteKeyIfPresent(eventLog, m_serviceName.c_str());
        if (third == ERROR_FILE_NOT_FOUND) third = ERROR_SUCCESS;
        return HResultFromWin32(first ? first : second ? second : third);
    }

    // The program's own path becomes EventMessageFile, so the event viewer takes message texts
    // from this executable's resources.
    std::wstring path = ProgramPath();
    if (path.empty()) return E_FAIL;
    CRegKeyEx key;
    // Each step stops at the first failure, leaving the keys written so far in place.
    if ((error = key.Create(classes.Get(), appIdKey.c_str())) != 0) return HResultFromWin32(error);
    if ((error = key.SetString(nullptr, m_identity.appIdName)) != 0) return HResultFromWin32(error);
    if ((error = key.Create(classes.Get(), exeKey.c_str())) != 0) return HResultFromWin32(error);
    if ((error = key.SetString(L"AppID", m_identity.appId)) != 0) return HResultFromWin32(error);
    if ((error = key.Create(HKEY_LOCAL_MACHINE, eventKey.c_str())) != 0) return HResultFromWin32(error);
    if ((error = key.SetString(L"EventMessageFile", path)) != 0) return HResultFromWin32(error);
    // 7 is the error, warning and information event types combined (1 | 2 | 4).
    if ((error = key.SetDWORD(L"TypesSupported", 7)) != 0) return HResultFromWin32(error);
    return S_OK;
}

HRESULT CServiceModule::RegisterAppId(bool service, bool perUser)
{
    // Registering as a plain server removes an installed service first, so the service control
    // manager does not keep an entry the AppID no longer names.
    if (!service) {
        HRESULT hr = Uninstall();
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = UpdateRegistryScript(true, perUser);
    if (FAILED(hr)) return hr;
    CRegKeyEx classes;
    LONG error = OpenClassesRoot(perUser, classes);
    if (error) return HResultFromWin32(error);
    CRegKeyEx appId;
    // Reopens the AppID key that UpdateRegistryScript has just written, to set or clear
    // LocalService.
    error = appId.Open(classes.Get(), (std::wstring(L"AppID\\") + m_identity.appId).c_str(), KEY_READ | KEY_WRITE);
    if (error) return HResultFromWin32(error);
    if (!service) {
        error = appId.DeleteValue(L"LocalService");
        // A missing LocalService value is already the wanted state.
        return error == ERROR_FILE_NOT_FOUND ? S_OK : HResultFromWin32(error);
    }
    error = appId.SetString(L"LocalService", m_serviceName);
    if (error) return HResultFromWin32(error);
    // Install returns at once when the service exists, so a repeated -Service keeps the existing
    // entry.
    return Install();
}

HRESULT CServiceModule::UnregisterAppId(bool perUser)
{
    // The service goes first; if removing it fails, the registry keys stay.
    HRESULT hr = Uninstall();
    if (FAILED(hr)) return hr;
    return UpdateRegistryScript(false, perUser);
}

bool CServiceModule::HasLocalService() const
{
    CRegKeyEx appId;
    // HKEY_CLASSES_ROOT merges per-user and machine classes, so a per-user registration is also
    // seen; only the presence of LocalService matters, not its text.
    if (appId.Open(HKEY_CLASSES_ROOT, (std::wstring(L"AppID\\") + m_identity.appId).c_str()) != 0) return false;
    std::wstring value;
    return appId.QueryString(L"LocalService", value) == 0;
}

bool CServiceModule::IsInstalled() const
{
    ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    // Failing to reach the service control manager counts as not installed.
    if (!manager.IsValid()) return false;
    ScopedServiceHandle service(OpenServiceW(manager.Get(), m_serviceName.c_str(), SERVICE_QUERY_CONFIG));
    return service.IsValid();
}

HRESULT CServiceModule::Install()
{
    if (IsInstalled()) return S_OK;
    std::wstring path = ProgramPath();
    if (path.empty() || path.size() >= MAX_PATH) return E_FAIL;
    ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.IsValid()) {
        HRESULT hr = HResultFromLastError();
        ShowFailure(L"Could not open Service Manager", m_serviceName);
        return hr;
    }
    // Quoted so that a path with spaces is taken as one executable.
    std::wstring commandLine = L"\"" + path + L"\"";
    ScopedServiceHandle service(CreateServiceW(manager.Get(), m_serviceName.c_str(), m_displayName.c_str(),
                                               SERVICE_ALL_ACCESS,
                                               SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                                               SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr,
                                               nullptr, nullptr, nullptr, nullptr));
    if (!service.IsValid()) {
        HRESULT hr = HResultFromLastError();
        ShowFailure(L"Could not start service", m_serviceName);
        return hr;
    }
    SERVICE_DESCRIPTIONW description = {const_cast<LPWSTR>(m_description.c_str())};
    // A failure to set the description is ignored; the service stays installed.
    ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_DESCRIPTION, &description);
    return S_OK;
}

HRESULT CServiceModule::Uninstall()
{
    // Not installed counts as success, so Uninstall can run before every registration.
    if (!IsInstalled()) return S_OK;
    ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.IsValid()) return HResultFromLastError();
    ScopedServiceHandle service(
        OpenServiceW(manager.Get(), m_serviceName.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service.IsValid()) return HResultFromLastError();
    SERVICE_STATUS status = {};
    // The wait runs only when the stop request was accepted; an already stopped service makes
    // ControlService fail, and deletion follows at once.
    if (ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) WaitUntilStopped(service.Get());
    if (!DeleteService(service.Get())) {
        DWORD error = GetLastError();
        // A deletion already pending counts as done.
        if (error != ERROR_SERVICE_MARKED_FOR_DELETE) return HResultFromWin32(static_cast<LONG>(error));
    }
    return S_OK;
}

void CServiceModule::LogEvent(const wchar_t* text)
{
    GetEventLogSink()->Report(m_serviceName, EVENTLOG_INFORMATION_TYPE, 0, text);
}

void WINAPI CServiceModule::ServiceMainThunk(DWORD, LPWSTR*)
{
    try {
        // No exception may leave the callback into the dispatcher; one is swallowed, and
        // m_runResult keeps whatever was last stored.
        if (s_instance) s_instance->ServiceMain();
    } catch (...) {
    }
}

DWORD WINAPI CServiceModule::HandlerThunk(DWORD control, DWORD, LPVOID, LPVOID)
{
    try {
        return s_instance ? s_instance->Handler(control) : ERROR_CALL_NOT_IMPLEMENTED;
    } catch (...) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void CServiceModule::SetStatus(DWORD state, DWORD waitHintMs)
{
    m_status.dwCurrentState = state;
    m_status.dwWaitHint = waitHintMs;
    // Only a running service accepts stop. The checkpoint restarts at 0 on running or stopped and
    // grows on each pending report, e.g. start-pending gives 1, running 0, stop-pending 1, stopped
    // 0.
    m_status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    if (state == SERVICE_RUNNING || state == SERVICE_STOPPED) {
        m_status.dwCheckPoint = 0;
    } else {
        ++m_status.dwCheckPoint;
    }
    // Before ServiceMain registers the handler, and always in the foreground, only the local copy
    // changes.
    if (m_statusHandle) SetServiceStatus(m_statusHandle, &m_status);
}

void CServiceModule::ServiceMain()
{
    m_statusHandle = RegisterServiceCtrlHandlerExW(m_serviceName.c_str(), HandlerThunk, nullptr);
    if (!m_statusHandle) {
        m_runResult = HResultFromLastError();
        return;
    }
    m_status.dwWin32ExitCode = NO_ERROR;
    m_status.dwServiceSpecificExitCode = 0;
    SetStatus(SERVICE_START_PENDING, 3000);
    // Run goes on the thread the dispatcher gave ServiceMain and returns after WM_QUIT.
    m_runResult = Run();
    if (FAILED(m_runResult)) {
        m_status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
        // A failed run is reported as a service-specific exit code, e.g. E_FAIL appears as
        // 0x80004005.
        m_status.dwServiceSpecificExitCode = static_cast<DWORD>(m_runResult);
    }
    SetStatus(SERVICE_STOPPED);
}

DWORD CServiceModule::Handler(DWORD control)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
        // A repeated stop returns at once, so StopWork runs only once.
        if (m_stopped) return NO_ERROR;
        m_stopped = true;
        // Reported before the server stops: a stop waits up to 15 s for the accept and connection threads.
        SetStatus(SERVICE_STOP_PENDING, 20000);
        StopWork();
        // WM_QUIT goes to the thread recorded by Run and ends its message loop.
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        if (m_statusHandle) SetServiceStatus(m_statusHandle, &m_status);
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

HRESULT CServiceModule::Run()
{
    m_threadId = GetCurrentThreadId();
    // The thread needs its message queue before anyone can post WM_QUIT to it.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);

    HRESULT hr = PreMessageLoop();
    if (FAILED(hr)) return hr;
    // Running is reported only while still start-pending, so a stop that came in during
    // PreMessageLoop is not reported over.
    if (m_isService && m_status.dwCurrentState == SERVICE_START_PENDING) {
        SetStatus(SERVICE_RUNNING);
        LogEvent(L"Service started/resumed");
    }
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // In the foreground nobody else stops the work.
    if (!m_isService) StopWork();
    // Only a PreMessageLoop failure reaches the caller; after the loop the result is always S_OK.
    return S_OK;
}
