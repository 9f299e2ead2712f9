// VMCHostVirt.dll loaded from the controller folder beside the programs and bound like the hosts bind it, against the
// tests' fake WMI server; the setup dialog with its connection test driven under the test display.

#include "fakewmi/FakeWmiTest.h"
#include "support/RunTogether.h"
#include "support/TestPaths.h"

#include "plugin/VirtualMachineController.h"
#include "plugin/VirtualMachineControllerManager.h"

#include "base/ErrorText.h"
#include "base/GavelinParams.h"
#include "base/Guid.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// WBEM_E_NOT_FOUND is cast once so EXPECT_EQ compares it with the controller's HRESULT.
constexpr HRESULT kNotFound = static_cast<HRESULT>(WBEM_E_NOT_FOUND);
// What GetOptionValue returns when the value and its terminator do not fit in cch characters; the
// buffer is left as it was.
constexpr HRESULT kInsufficientBuffer = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

std::wstring ControllerPath()
{
    return BinPath(L"VirtualMachineController\\VMCHostVirt.dll");
}

class VMCHostVirtTest : public FakeWmiTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FakeWmiTest::SetUp());
        FakeWmiHost host;
        host.OsVersion = L"6.3.9600";
        // Each entry is an id, the display name, a text these tests leave empty, the EnabledState
        // the fake reports and the ReturnValue it gives to a start request; the two Twins and the
        // pair of Bob's machines, differing only by a backslash, check which one a name lookup
        // finds.
        host.Vms = {
            {L"A1", L"Running", L"", 2, 32775},   {L"B2", L"Off", L"", 3, 0},
            {L"C3", L"Paused", L"", 32768, 4096}, {L"D4", L"Saved", L"", 32769, 32777},
            {L"E5", L"Starting", L"", 32770, 0},  {L"F6", L"Snapshotting", L"", 32771, 0},
            {L"G7", L"Stopping", L"", 32774, 0},  {L"H8", L"Saving", L"", 32773, 0},
            {L"I9", L"Twin", L"", 3, 32768},      {L"J10", L"Twin", L"", 2, 0},
            {L"K11", L"Bob's \\VM", L"", 3, 0},   {L"L12", L"Bob's VM", L"", 2, 0},
        };
        m_fake.SetHost(L"hyperv01", host);
        // The same machines on an older host behind an account: its connects go to
        // root\virtualization instead of v2, and a wrong or absent account is refused with
        // E_ACCESSDENIED.
        host = FirstGenerationHost(host);
        host.User = L"CORP\\admin";
        host.Password = L"pa&ss";
        m_fake.SetHost(L"hyperv2012", host);

        // Binding fetches the exports the tests call through m_controller; a failure ends the test
        // before it runs.
        ASSERT_EQ(m_controller.Load(ControllerPath()), S_OK);
        ASSERT_EQ(m_controller.Bind(), S_OK);
    }

    HRESULT GetState(const wchar_t* options, DWORD& state)
    {
        ModuleTarget target = {};
        // The controller only checks that a target is given, so the host name here never reaches a
        // server.
        target.HostName = L"ignored";
        return m_controller.GetState(&target, options, &state);
    }
    HRESULT Startup(const wchar_t* options)
    {
        ModuleTarget target = {};
        // The request is sized as the hosts pass it; the start path does not read it.
        PluginRequest request = {kPluginRequestSize};
        return m_controller.Startup(&target, options, &request);
    }

    CVirtualMachineController m_controller;
};

TEST_F(VMCHostVirtTest, InformationAndMessagesComeFromItsOwnResources)
{
    PLUGININFOW info;
    ASSERT_EQ(m_controller.QueryInfo(info), S_OK);
    GUID id = GUID_NULL;
    ASSERT_EQ(GuidFromString(L"{35C62C49-74D0-4AAA-AAEA-7B2BD41E1891}", &id), S_OK);
    EXPECT_TRUE(GuidEquals(info.PluginId, id));
    EXPECT_STREQ(info.FileName, L"VMCHostVirt.dll");
    EXPECT_STREQ(info.DisplayName, L"Hyper-V WMI Provider");
    EXPECT_STREQ(info.Description,
                 L"Hyper-V WMI Provider を使用して、Hyper-V上の VM を制御する Virtual Machine Controller です。");

    struct Case {
        DWORD code;
        const wchar_t* japanese;
        const wchar_t* english;
    } cases[] = {
        {0xA0040101, L"VMの状態の変更が開始されました。", L"VM transition started."},
        {0xA0040109, L"この操作に対して無効な状態です。", L"Invalid state for this operation."},
        {0xA004010C, L"メモリ不足によりVMの操作に失敗しました。", L"Failed to operate the VM due to out of memory."},
        {0xA004010D, L"VMを操作中に予期せぬエラーが発生しました。", L"Unknown error has been occured."},
    };
    for (const Case& c : cases) {
        // Without a language asked for, the text is the Japanese one, ending in the CRLF the table
        // entry carries.
        EXPECT_EQ(m_controller.GetMessageText(static_cast<HRESULT>(c.code)), std::wstring(c.japanese) + L"\r\n")
            << std::hex << c.code;
        wchar_t english[256] = {};
        // The same id asked for in US English must also come from the module's table, so both
        // languages are present.
        ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 m_controller.Module.Get(), c.code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                 english, 256, nullptr),
                  0u)
            << std::hex << c.code;
        EXPECT_EQ(std::wstring(english), std::wstring(c.english) + L"\r\n");
    }
    // Codes of others come from the system; the size counts bytes.
    std::wstring system;
    ASSERT_TRUE(GetErrorText(static_cast<DWORD>(E_ACCESSDENIED), system));
    // A code not in its own table must read exactly as the system's text for that code.
    EXPECT_EQ(m_controller.GetMessageText(E_ACCESSDENIED), system);
    wchar_t buffer[64];
    DWORD size = 10;
    // Ten bytes cannot hold the message: the call fails and sets size to what it needs, (16 + 2 +
    // 1) characters × 2 = 38 bytes.
    EXPECT_FALSE(m_controller.GetMessage(0xA0040109, buffer, &size));
    EXPECT_EQ(size, (wcslen(L"この操作に対して無効な状態です。\r\n") + 1) * sizeof(wchar_t));
}

TEST_F(VMCHostVirtTest, TheHostsFindItInTheControllerFolderBesideThePrograms)
{
    CVirtualMachineControllerManager manager;
    // Scanning the program folder must find exactly this one controller, then reach it by its id
    // with the three exports the hosts call.
    ASSERT_EQ(manager.LoadControllers(BinPath()), S_OK);
    EXPECT_EQ(manager.GetCount(), 1u);
    GUID id = GUID_NULL;
    ASSERT_EQ(GuidFromString(L"{35C62C49-74D0-4AAA-AAEA-7B2BD41E1891}", &id), S_OK);
    CVirtualMachineController* controller = manager.Lookup(id);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->Startup && controller->GetState && controller->GetOptionValue);
}

TEST_F(VMCHostVirtTest, OptionValuesNeverPassTheBuffer)
{
    const wchar_t* options = L"SERVER=hyperv0001&VMNAME=Web&UID=CORP%5cadmin";
    struct Case {
        const char* what;
        const wchar_t* key;
        DWORD cch;
        HRESULT result;
        const wchar_t* text;  // null: the buffer is untouched
    } cases[] = {
        {"10 characters in 11", L"SERVER", 11, S_OK, L"hyperv0001"},
        {"10 characters in 10", L"SERVER", 10, kInsufficientBuffer, nullptr},
        {"10 characters in 1", L"SERVER", 1, kInsufficientBuffer, nullptr},
        {"nothing in 0", L"SERVER", 0, kInsufficientBuffer, nullptr},
        {"a missing key is empty", L"PWD", 1, S_OK, L""},
        {"an empty text needs its terminator", L"PWD", 0, kInsufficientBuffer, nullptr},
        {"names compare with case", L"server", 32, S_OK, L""},
        {"escapes are read", L"UID", 32, S_OK, L"CORP\\admin"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[40];
        // Filling with '#' shows any character written past the expected terminator.
        wmemset(buffer, L'#', 40);
        EXPECT_EQ(m_controller.GetOptionValue(options, c.key, buffer, c.cch, 0), c.result) << c.what;
        // Characters the call may write: the text plus its terminator, 11 for hyperv0001; none on
        // failure, so the check from index 0 proves the buffer was left alone.
        const size_t written = c.text ? wcslen(c.text) + 1 : 0;
        if (c.text) {
            EXPECT_EQ(std::wstring(buffer), c.text) << c.what;
        }
        for (size_t i = written; i < 40; ++i) ASSERT_EQ(buffer[i], L'#') << c.what << ": wrote at " << i;
    }
    wchar_t buffer[8];
    EXPECT_EQ(m_controller.GetOptionValue(options, L"SERVER", nullptr, 40, 0), E_INVALIDARG);
    EXPECT_EQ(m_controller.GetOptionValue(options, nullptr, buffer, 8, 0), E_INVALIDARG);
    // Null options count as options without the key, so the value is empty and the call succeeds.
    EXPECT_EQ(m_controller.GetOptionValue(nullptr, L"SERVER", buffer, 8, 0), S_OK);
    EXPECT_STREQ(buffer, L"");
}

TEST_F(VMCHostVirtTest, UnofferedOperationsTouchNothing)
{
    ModuleTarget target = {};
    PluginRequest request = {kPluginRequestSize};
    for (VMCOperationProc operation : {m_controller.Noop, m_controller.TurnOff, m_controller.Reset,
                                       m_controller.Pause, m_controller.Resume, m_controller.GetProperty}) {
        ASSERT_TRUE(operation);
        // The options name a real server and machine, so E_NOTIMPL shows these exports never read
        // them.
        EXPECT_EQ(operation(&target, L"SERVER=hyperv01&VMNAME=Running", &request), E_NOTIMPL);
        EXPECT_EQ(operation(nullptr, nullptr, nullptr), E_NOTIMPL);
    }
    // No connection, query or method reached the fake.
    EXPECT_TRUE(m_fake.Calls().empty());
}

TEST_F(VMCHostVirtTest, StateOfEachMachineAsTheHostSeesIt)
{
    struct Case {
        const wchar_t* name;
        HRESULT result;
        DWORD state;
    } cases[] = {
        {L"Running", S_OK, VmStateRunning},
        {L"Off", S_OK, VmStateOff},
        {L"Paused", S_OK, VmStatePaused},
        {L"Saved", S_OK, VmStateSaved},
        {L"Starting", S_OK, VmStateStarting},
        {L"Snapshotting", S_OK, VmStateSnapshotting},
        {L"Stopping", S_OK, VmStateStopping},
        {L"Saving", S_OK, VmStateUnknown},
        {L"Twin", S_OK, VmStateOff},  // the first the server returns
        {L"Bob's \\VM", S_OK, VmStateOff},
        {L"Bob's VM", S_OK, VmStateRunning},
        {L"Nobody", kNotFound, 1234},
    };
    for (const Case& c : cases) {
        CGavelinParams params;
        params.AddParam(L"SERVER", L"hyperv01");
        params.AddParam(L"VMNAME", c.name);
        // 1234 marks the output untouched: the controller writes state only when the read
        // succeeded, which the Nobody case checks.
        DWORD state = 1234;
        EXPECT_EQ(GetState(params.Render().c_str(), state), c.result) << c.name;
        EXPECT_EQ(state, c.state) << c.name;
    }
    // Reading state must never call a method on the server.
    EXPECT_TRUE(m_fake.Calls(FakeWmiCallKind::ExecMethod).empty());
}

TEST_F(VMCHostVirtTest, StartAsksForTheRightStateAndMapsTheAnswer)
{
    struct Case {
        const wchar_t* name;
        HRESULT result;
        // The RequestedState the fake saw, or -1 when no method may be called at all.
        long requested;
    } cases[] = {
        {L"Off", S_OK, 2},
        {L"Paused", S_OK, 32777},  // 4096: the job runs on
        {L"Running", static_cast<HRESULT>(0xA0040109), 2},
        {L"Saved", static_cast<HRESULT>(0xA004010B), 2},
        {L"Twin", static_cast<HRESULT>(0xA0040102), 2},
        {L"Nobody", kNotFound, -1},
    };
    // Results follow each machine's ReturnValue in SetUp: 0 and 4096 succeed, Running's 32775
    // becomes 0xA0040109, the first Twin's 32768 becomes 0xA0040102; a paused machine is asked for
    // 32777, every other for 2.
    for (const Case& c : cases) {
        // Calls are cleared per case so methods holds only this start's.
        m_fake.ClearCalls();
        CGavelinParams params;
        params.AddParam(L"SERVER", L"hyperv01");
        params.AddParam(L"VMNAME", c.name);
        EXPECT_EQ(Startup(params.Render().c_str()), c.result) << c.name;
        auto methods = m_fake.Calls(FakeWmiCallKind::ExecMethod);
        if (c.requested < 0) {
            EXPECT_TRUE(methods.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(methods.size(), 1u) << c.name;
        EXPECT_EQ(methods[0].RequestedState, c.requested) << c.name;
        EXPECT_EQ(methods[0].Server, L"hyperv01");
        // hyperv01 reports version 6.3, which puts the start in the v2 namespace.
        EXPECT_EQ(methods[0].Namespace, L"root\\virtualization\\v2");
    }
}

TEST_F(VMCHostVirtTest, TheAccountOfTheOptionsReachesEveryCall)
{
    // %5c and %26 are the escaped backslash and ampersand, so the account arrives as CORP\admin
    // with pa&ss.
    const wchar_t* options = L"SERVER=hyperv2012&VMNAME=Off&UID=CORP%5cadmin&PWD=pa%26ss";
    DWORD state = 0;
    ASSERT_EQ(GetState(options, state), S_OK);
    EXPECT_EQ(state, static_cast<DWORD>(VmStateOff));
    auto connects = m_fake.Calls(FakeWmiCallKind::Connect);
    // Two connects, both with the account: root\cimv2 first, where the version is read, then the
    // first-generation virtualization namespace.
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects[0].Namespace, L"root\\cimv2");
    EXPECT_EQ(connects[1].Namespace, L"root\\virtualization");
    for (const FakeWmiCall& call : connects) {
        EXPECT_EQ(call.Server, L"hyperv2012");
        EXPECT_EQ(call.User, L"CORP\\admin");
        EXPECT_EQ(call.Password, L"pa&ss");
    }
    // The proxy identity splits UID at its backslash into domain and user.
    for (const FakeWmiCall& call : m_fake.Calls(FakeWmiCallKind::Security)) {
        EXPECT_EQ(call.IdentityDomain, L"CORP");
        EXPECT_EQ(call.IdentityUser, L"admin");
        EXPECT_EQ(call.IdentityPassword, L"pa&ss");
    }
    EXPECT_EQ(GetState(L"SERVER=hyperv2012&VMNAME=Off&UID=CORP%5cadmin&PWD=wrong", state), E_ACCESSDENIED);
    // Without UID and PWD the call runs as the test's own account, which this host refuses too.
    EXPECT_EQ(GetState(L"SERVER=hyperv2012&VMNAME=Off", state), E_ACCESSDENIED);
}

TEST_F(VMCHostVirtTest, BadArgumentsAndAnEmptyServerAreRefusedBeforeAnyConnection)
{
    ModuleTarget target = {};
    DWORD state = 77;
    // A missing target or state pointer is refused before the options are even read.
    EXPECT_EQ(m_controller.GetState(nullptr, L"SERVER=hyperv01&VMNAME=Off", &state), E_INVALIDARG);
    EXPECT_EQ(m_controller.GetState(&target, L"SERVER=hyperv01&VMNAME=Off", nullptr), E_INVALIDARG);
    EXPECT_EQ(m_controller.Startup(nullptr, L"SERVER=hyperv01&VMNAME=Off", nullptr), E_INVALIDARG);
    EXPECT_TRUE(m_fake.Calls().empty());

    // A missing and an empty SERVER both stop before COM connects, and state keeps its 77.
    EXPECT_EQ(GetState(L"VMNAME=Off", state), static_cast<HRESULT>(WBEM_E_INVALID_PARAMETER));
    EXPECT_EQ(Startup(L"SERVER=&VMNAME=Off"), static_cast<HRESULT>(WBEM_E_INVALID_PARAMETER));
    EXPECT_EQ(state, 77u);
    EXPECT_TRUE(m_fake.Calls().empty()) << "an empty server would have been this computer";

    // A machine without a name is no machine to look for.
    EXPECT_EQ(GetState(L"SERVER=hyperv01&VMNAME=", state), E_INVALIDARG);
    EXPECT_EQ(GetState(L"SERVER=hyperv01", state), E_INVALIDARG);
    EXPECT_EQ(Startup(L"SERVER=hyperv01&VMNAME="), E_INVALIDARG);
    EXPECT_EQ(state, 77u);
    EXPECT_TRUE(m_fake.Calls().empty()) << "an empty name was looked up";
    EXPECT_EQ(GetState(L"SERVER=hyperv01&VMNAME=Off", state), S_OK) << "the same server with a name";
    // A server the fake does not know fails as an unreachable RPC server, passed through
    // unchanged.
    EXPECT_EQ(GetState(L"SERVER=elsewhere&VMNAME=Off", state), HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
}

TEST_F(VMCHostVirtTest, CallsRunSideBySideOnTheirOwnThreads)
{
    constexpr int kThreads = 8;
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Even workers read Stopping and odd ones Paused, so an answer mixed up between threads
        // would show.
        threads.emplace_back([&, i] {
            // Each worker is a thread of the host's own that has not initialised COM.
            ModuleTarget target = {};
            DWORD state = 0;
            const wchar_t* options = i % 2 ? L"SERVER=hyperv01&VMNAME=Paused" : L"SERVER=hyperv01&VMNAME=Stopping";
            const DWORD expected = i % 2 ? VmStatePaused : VmStateStopping;
            // The controller initialises COM itself for each call, so this succeeds without the
            // worker doing so.
            if (m_controller.GetState(&target, options, &state) == S_OK && state == expected) ++right;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(right.load(), kThreads);
}

TEST_F(VMCHostVirtTest, FifteenWorkersAtOnceTakeTurnsAtThisProcesssWmi)
{
    // The server's root\cimv2 is this computer's own WMI, which runs inside this process under Wine: every call's
    // choice of namespace reaches it, from as many threads as a host's run has workers.
    FakeWmiHost host;
    host.PlatformCimv2 = true;
    // Both virtualization namespaces exist here, so the choice between them rests on what
    // root\cimv2 answers.
    host.Namespaces = {L"root\\virtualization", L"root\\virtualization\\v2"};
    host.Vms = {{L"A1", L"Paused", L"", 32768, 4096}, {L"B2", L"Off", L"", 3, 0}};
    m_fake.SetHost(L"hyperv-here", host);

    constexpr int kWorkers = 15;
    constexpr int kCallsPerWorker = 2;
    std::atomic<int> right{0};
    // Worker i calls with j = 0 and 1, so (i + j) % 2 gives each worker one start and one state
    // read: 15 of each.
    RunTogether(kWorkers, 60000, [&](int i) {
        for (int j = 0; j < kCallsPerWorker; ++j) {
            ModuleTarget target = {};
            if ((i + j) % 2) {
                PluginRequest request = {kPluginRequestSize};
                if (m_controller.Startup(&target, L"SERVER=hyperv-here&VMNAME=Off", &request) == S_OK) ++right;
                continue;
            }
            DWORD state = 0;
            HRESULT hr = m_controller.GetState(&target, L"SERVER=hyperv-here&VMNAME=Paused", &state);
            if (hr == S_OK && state == VmStatePaused) ++right;
        }
    });
    EXPECT_EQ(right.load(), kWorkers * kCallsPerWorker);
    // Each of the 15 starts calls exactly one method; the 15 reads call none.
    EXPECT_EQ(m_fake.Calls(FakeWmiCallKind::ExecMethod).size(), static_cast<size_t>(kWorkers * kCallsPerWorker / 2));
}

// Drives the setup dialog from another thread: fills its four edits, presses the connection test, reads the message
// box it shows and closes it, then ends the dialog with `button`. It gives up after two minutes whatever happens.
class SetupDialogDriver {
public:
    struct Texts {
        std::wstring server, vmName, user, password;
    };
    // The thread starts at once and waits for the dialog that ShowSetupDlg opens on the test
    // thread; m_thread is declared last, so every member it writes is built before it runs.
    SetupDialogDriver(DWORD threadId, Texts texts, bool test, int button)
        : m_thread([=, this] { Drive(threadId, texts, test, button); })
    {
    }
    ~SetupDialogDriver()
    {
        // Setting the flag first cuts any wait short, so a dialog that never appears cannot hold
        // the join past one poll.
        m_stop = true;
        m_thread.join();
    }
    std::wstring BoxText() const { return m_boxText; }
    std::wstring BoxTitle() const { return m_boxTitle; }
    // The dialog's texts as the driver found them on opening.
    Texts Initial() const { return m_initial; }

private:
    struct Search {
        HWND owner;
        HWND found;
    };
    static BOOL CALLBACK Visit(HWND window, LPARAM param)
    {
        auto* search = reinterpret_cast<Search*>(param);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        // The setup dialog and the message box both have the system dialog class #32770; hidden
        // ones are passed over.
        if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        if (GetWindow(window, GW_OWNER) != search->owner) return TRUE;
        // An ownerless dialog counts only if it has the SERVER edit, 1008, so other top-level
        // dialogs on the thread are not taken for setup.
        if (!search->owner && !GetDlgItem(window, 1008)) return TRUE;
        search->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    // The setup dialog (no owner), or the box the dialog owns.
    static HWND FindWindowOf(DWORD threadId, HWND owner)
    {
        Search search = {owner, nullptr};
        EnumThreadWindows(threadId, Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    HWND WaitFor(DWORD threadId, HWND owner)
    {
        // 2400 polls 50 ms apart make the two minutes, cut short when the destructor sets m_stop.
        for (int i = 0; i < 2400 && !m_stop; ++i) {
            HWND window = FindWindowOf(threadId, owner);
            if (window) return window;
            Sleep(50);
        }
        return nullptr;
    }
    static std::wstring TextOf(HWND window)
    {
        wchar_t text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }

    void Drive(DWORD threadId, const Texts& texts, bool test, int button)
    {
        HWND dialog = WaitFor(threadId, nullptr);
        if (!dialog) return;
        // Read before anything is typed, so Initial shows what OnInitDialog put there from the
        // options.
        m_initial = {TextOf(GetDlgItem(dialog, 1008)), TextOf(GetDlgItem(dialog, 1009)),
                     TextOf(GetDlgItem(dialog, 1004)), TextOf(GetDlgItem(dialog, 1005))};
        SetDlgItemTextW(dialog, 1008, texts.server.c_str());
        SetDlgItemTextW(dialog, 1009, texts.vmName.c_str());
        SetDlgItemTextW(dialog, 1004, texts.user.c_str());
        SetDlgItemTextW(dialog, 1005, texts.password.c_str());
        if (test) {
            // Posted, not sent: the dialog's thread runs the test and then a modal box, and a sent
            // message would keep this thread waiting for the box it has to close.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
            HWND box = WaitFor(threadId, dialog);
            if (!box) return;
            m_boxTitle = TextOf(box);
            m_boxText = TextOf(GetDlgItem(box, 0xFFFF));
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The dialog is its own again once the box is gone.
            for (int i = 0; i < 2400 && !m_stop && IsWindow(box); ++i) Sleep(50);
        }
        // IDOK saves the typed options, and IDCANCEL leaves the buffer as passed in.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }

    std::atomic<bool> m_stop{false};
    // Written by Drive before it posts the closing button, so they are complete once ShowSetupDlg
    // has returned.
    std::wstring m_boxText;
    std::wstring m_boxTitle;
    Texts m_initial;
    std::thread m_thread;
};

TEST_F(VMCHostVirtTest, SetupDialogShowsTheOptionsAndWritesWhatWasTyped)
{
    WCHAR buffer[4096];
    // '+' in a value reads as a space, so the dialog opens with Old VM.
    wcscpy(buffer, L"SERVER=old&VMNAME=Old+VM&UID=u&PWD=p");
    SetupDialogDriver::Texts initial;
    {
        SetupDialogDriver driver(GetCurrentThreadId(), {L"hyperv01", L"Bob's \\VM", L"CORP\\admin", L"a&b c"}, false,
                                 IDOK);
        // Runs the dialog modally on this thread until the driver posts IDOK.
        EXPECT_EQ(m_controller.ShowSetupDlg(nullptr, buffer, 4096, 0), kSetupDialogConfirmed);
        initial = driver.Initial();
    }
    EXPECT_EQ(initial.server, L"old");
    EXPECT_EQ(initial.vmName, L"Old VM");
    EXPECT_EQ(initial.user, L"u");
    EXPECT_EQ(initial.password, L"p");
    CGavelinParams written;
    ASSERT_TRUE(written.Parse(buffer));
    EXPECT_EQ(written.GetParam(L"SERVER"), L"hyperv01");
    EXPECT_EQ(written.GetParam(L"VMNAME"), L"Bob's \\VM");
    EXPECT_EQ(written.GetParam(L"UID"), L"CORP\\admin");
    // Values with an ampersand, a space and a backslash come back as typed, through the escaping
    // of Write and Parse.
    EXPECT_EQ(written.GetParam(L"PWD"), L"a&b c");
    EXPECT_TRUE(m_fake.Calls().empty()) << "OK tests nothing";

    wcscpy(buffer, L"SERVER=old");
    {
        // Cancelling leaves the caller's buffer exactly as it was.
        SetupDialogDriver driver(GetCurrentThreadId(), {L"x", L"y", L"", L""}, false, IDCANCEL);
        EXPECT_EQ(m_controller.ShowSetupDlg(nullptr, buffer, 4096, 0), kSetupDialogCancelled);
    }
    EXPECT_STREQ(buffer, L"SERVER=old");
}

TEST_F(VMCHostVirtTest, ConnectionTestReadsTheMachineWithTheTextsAsTheyStand)
{
    std::wstring success;
    // The expected boxes: code 0 and E_ACCESSDENIED take the system's texts, while
    // WBEM_E_NOT_FOUND falls back to string 2000 with the code.
    ASSERT_TRUE(GetErrorText(0, success));
    std::wstring denied;
    ASSERT_TRUE(GetErrorText(static_cast<DWORD>(E_ACCESSDENIED), denied));
    struct Case {
        const char* what;
        SetupDialogDriver::Texts texts;
        std::wstring box;
    } cases[] = {
        {"the machine is there", {L"hyperv01", L"Bob's \\VM", L"", L""}, success},
        {"with the account", {L"hyperv2012", L"Off", L"CORP\\admin", L"pa&ss"}, success},
        {"a wrong password", {L"hyperv2012", L"Off", L"CORP\\admin", L"wrong"}, denied},
        {"no such machine", {L"hyperv01", L"Nobody", L"", L""}, L"接続テストに失敗しました。 (0x80041002)"},
    };
    for (const auto& c : cases) {
        m_fake.ClearCalls();
        WCHAR buffer[4096];
        wcscpy(buffer, L"SERVER=unchanged");
        SetupDialogDriver driver(GetCurrentThreadId(), c.texts, true, IDCANCEL);
        // Cancel after a test: the test reads the edits without saving them, so the buffer is
        // unchanged.
        EXPECT_EQ(m_controller.ShowSetupDlg(nullptr, buffer, 4096, 0), kSetupDialogCancelled) << c.what;
        EXPECT_STREQ(buffer, L"SERVER=unchanged") << c.what;
        EXPECT_EQ(driver.BoxText(), c.box) << c.what;
        EXPECT_EQ(driver.BoxTitle(), L"Hyper-V WMI Provider") << c.what;
        auto connects = m_fake.Calls(FakeWmiCallKind::Connect);
        ASSERT_FALSE(connects.empty()) << c.what;
        // The first connect used the texts as typed, not the options passed in, which name another
        // server.
        EXPECT_EQ(connects[0].Server, c.texts.server) << c.what;
        EXPECT_EQ(connects[0].User, c.texts.user) << c.what;
        EXPECT_TRUE(m_fake.Calls(FakeWmiCallKind::ExecMethod).empty()) << "a test never starts the machine";
    }
}

} // namespace
