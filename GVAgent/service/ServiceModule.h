#pragma once
// The frame of both service programs: the command line ("Service", "RegServer", "UnregServer", "RegServerPerUser",
// "UnregServerPerUser"), registration with the AppID and the event-log source, installation in the service control
// manager, and the run, either as a service or in the foreground until WM_QUIT.

#include <windows.h>

#include <string>
#include <vector>

struct ServiceModuleIdentity {
    const wchar_t* appId;       // "{...}"
    const wchar_t* appIdName;   // default value of the AppID key, e.g. "GVAgentSvc"
    const wchar_t* exeName;     // e.g. "GVAgentSvc.EXE"
};

// String ids of the service's names in the program's string table.
constexpr UINT IDS_SERVICENAME = 100;
constexpr UINT IDS_DISPLAYNAME = 101;
constexpr UINT IDS_DESCRIPTION = 102;

class CServiceModule {
public:
    explicit CServiceModule(const ServiceModuleIdentity& identity);
    virtual ~CServiceModule();
    CServiceModule(const CServiceModule&) = delete;
    CServiceModule& operator=(const CServiceModule&) = delete;

    // The program after Winsock has started: a switch, or the run. The result is the program's exit code.
    HRESULT WinMain(const wchar_t* commandLine);

    const std::wstring& ServiceName() const { return m_serviceName; }

    // Registration script plus, for a service, the AppID's LocalService value and the installed service. Without
    // `service` an installed service is removed first and the program registers as a plain local server.
    HRESULT RegisterAppId(bool service, bool perUser = false);
    // Removes the installed service and everything the registration wrote.
    HRESULT UnregisterAppId(bool perUser = false);
    bool IsInstalled() const;
    HRESULT Install();
    HRESULT Uninstall();

protected:
    // true when a switch was found and handled; the program then ends with `result`.
    virtual bool ParseCommandLine(const std::vector<std::wstring>& arguments, HRESULT& result);
    // Starts the work of the run (the server); a failure ends the run with it.
    virtual HRESULT PreMessageLoop() = 0;
    // Stops it again; called on the control handler's thread for a service and after the loop in the foreground.
    virtual void StopWork() = 0;

    // One information event with event id 0 in the service's event log.
    void LogEvent(const wchar_t* text);

private:
    static void WINAPI ServiceMainThunk(DWORD argc, LPWSTR* argv);
    static DWORD WINAPI HandlerThunk(DWORD control, DWORD eventType, LPVOID eventData, LPVOID context);
    void ServiceMain();
    DWORD Handler(DWORD control);
    HRESULT Run();
    bool HasLocalService() const;
    HRESULT UpdateRegistryScript(bool registering, bool perUser);
    void SetStatus(DWORD state, DWORD waitHintMs = 0);

    ServiceModuleIdentity m_identity;
    std::wstring m_serviceName;
    std::wstring m_displayName;
    std::wstring m_description;
    bool m_isService = false;
    bool m_stopped = false;
    DWORD m_threadId = 0;
    HRESULT m_runResult = S_OK;
    SERVICE_STATUS_HANDLE m_statusHandle = nullptr;
    SERVICE_STATUS m_status = {};

    static CServiceModule* s_instance;
};
