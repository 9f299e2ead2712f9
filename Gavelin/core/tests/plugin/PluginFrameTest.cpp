/*
 * Tests for the plug-in frame, run against kit DLLs loaded through the host wrappers. They cover
 * the information export and the host's QueryInfo, the message exports of the three families and
 * the host's GetMessageText, the setup dialog, the option value export and how an export turns a
 * thrown exception into a result. LoadKit calls Load and then Bind, and returns null if either
 * fails, so each test asserts on the pointer before it uses it. Many cases fill the buffer or
 * record with a marker first, so any write the call was not allowed to make shows up. The dialog
 * tests run the modal dialog on the test thread while a DialogDriver thread finds the dialog and
 * operates it.
 */
#include "kit/TestPluginLog.h"
#include "PluginTestSupport.h"
#include "support/TestPaths.h"

#include "PluginFrame/PluginFrame.h"

#include "plugin/GavelinModule.h"
#include "plugin/MagicPacketSender.h"
#include "plugin/VirtualMachineController.h"

#include "base/ErrorText.h"
#include "base/GavelinParams.h"
#include "base/ResourceString.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// A kit DLL loaded straight from its folder, bound like the hosts bind it.
template <typename Wrapper>
std::unique_ptr<Wrapper> LoadKit(const wchar_t* folder, const wchar_t* file)
{
    auto wrapper = std::make_unique<Wrapper>();
    // Bind is tried only after Load succeeds, because the || stops at the first failure. On either
    // failure the wrapper is destroyed and the caller gets null.
    if (FAILED(wrapper->Load(KitPath(folder, file))) || FAILED(wrapper->Bind())) return nullptr;
    return wrapper;
}

// Each helper fixes the family's folder, so a test only names the file inside it.
std::unique_ptr<CMagicPacketSender> LoadSender(const wchar_t* file)
{
    return LoadKit<CMagicPacketSender>(L"MagicPacketSender", file);
}

std::unique_ptr<CGavelinModule> LoadModule(const wchar_t* file)
{
    return LoadKit<CGavelinModule>(L"GavelinModule", file);
}

std::unique_ptr<CVirtualMachineController> LoadController(const wchar_t* file)
{
    return LoadKit<CVirtualMachineController>(L"VirtualMachineController", file);
}

TEST(PluginFrame, InformationComesFromTheDllsOwnResources)
{
    auto sender = LoadSender(L"KitSender.dll");
    ASSERT_TRUE(sender);
    PLUGININFOW info;
    ASSERT_EQ(sender->QueryInfo(info), S_OK);
    // QueryInfo hands back a record whose Size is the host's kPluginInfoSize. The text and version
    // fields must come from the kit DLL's string and version resources.
    EXPECT_EQ(info.Size, kPluginInfoSize);
    EXPECT_TRUE(GuidEquals(info.PluginId, KitId(kKitSenderId)));
    EXPECT_STREQ(info.FileName, L"KitSender.dll");
    EXPECT_STREQ(info.DisplayName, L"KitSender");
    EXPECT_STREQ(info.Copyright, L"Copyright (C) Tanwick");
    EXPECT_STREQ(info.Description, L"KitSender: test plug-in kit fixture (MPS)");
    // The DLL's own version, not the test program's (which has none).
    EXPECT_EQ(info.VersionMajor, 3u);
    EXPECT_EQ(info.VersionMinor, 1u);
    EXPECT_EQ(info.VersionBuild, 27u);
    EXPECT_EQ(info.VersionRevision, 1234u);
}

TEST(PluginFrame, InformationExportLeavesARecordOfTheWrongSizeUntouched)
{
    auto sender = LoadSender(L"KitSender.dll");
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->GetInfo(nullptr), E_INVALIDARG);
    // Every one of these Size values, including zero and one, must be rejected with E_INVALIDARG.
    for (DWORD size : {0u, 1u, 1571u, 1573u, 3144u}) {
        PLUGININFOW before;
        // Filling the whole record with 0xAB means the memcmp below catches a write to any byte,
        // not only to the text fields.
        memset(&before, 0xAB, sizeof(before));
        before.Size = size;
        PLUGININFOW info = before;
        EXPECT_EQ(sender->GetInfo(&info), E_INVALIDARG) << size;
        EXPECT_EQ(memcmp(&info, &before, sizeof(info)), 0) << "size " << size << " wrote into the record";
    }

    auto unversioned = LoadSender(L"KitSenderWithoutVersion.dll");
    ASSERT_TRUE(unversioned);
    PLUGININFOW before;
    memset(&before, 0xCD, sizeof(before));
    before.Size = kPluginInfoSize;
    PLUGININFOW info = before;
    // Here Size is correct, but the DLL has no version resource. The export must fail with E_FAIL
    // and still leave every byte as it was, so nothing may be written before the failure is known.
    EXPECT_EQ(unversioned->GetInfo(&info), E_FAIL) << "no version resource";
    EXPECT_EQ(memcmp(&info, &before, sizeof(info)), 0);
}

TEST(PluginFrame, LongTextsAreCutToTheirFieldsAndTerminated)
{
    auto sender = LoadSender(L"KitSenderLongTexts.dll");
    ASSERT_TRUE(sender);
    PLUGININFOW info = {};
    info.Size = kPluginInfoSize;
    ASSERT_EQ(sender->GetInfo(&info), S_OK);
    const std::wstring displayName = LoadModuleString(sender->Module.Get(), 1003);
    const std::wstring description = LoadModuleString(sender->Module.Get(), 1004);
    // The fixture strings are longer than their fields, so both get cut.
    ASSERT_EQ(displayName.size(), 100u);
    ASSERT_EQ(description.size(), 600u);
    // The display name field holds 64 characters and the description field holds 512, so each
    // keeps capacity minus one characters plus a terminator. For example, the 100-character name
    // becomes its first 63 characters.
    EXPECT_EQ(PluginInfoText(info.DisplayName), displayName.substr(0, 63));
    EXPECT_EQ(PluginInfoText(info.Description), description.substr(0, 511));
}

TEST(PluginFrame, HostReadsInformationTextsNoFurtherThanTheirFields)
{
    auto sender = LoadSender(L"KitSenderUnterminated.dll");
    ASSERT_TRUE(sender);
    PLUGININFOW raw = {};
    raw.Size = kPluginInfoSize;
    ASSERT_EQ(sender->GetInfo(&raw), S_OK);
    // This kit fills each field completely with no terminator. PluginInfoText reads at most the
    // field's length, so the result is exactly 64 'D's and not whatever follows the field.
    EXPECT_EQ(PluginInfoText(raw.DisplayName), std::wstring(64, L'D')) << "the plug-in left the field unterminated";
    EXPECT_EQ(PluginInfoText(raw.Description), std::wstring(512, L'E'));

    PLUGININFOW info;
    ASSERT_EQ(sender->QueryInfo(info), S_OK);
    // QueryInfo terminates each field itself, so every text comes back at capacity minus one: 127,
    // 63, 63 and 511 characters.
    EXPECT_EQ(wcslen(info.Copyright), 127u);
    EXPECT_EQ(wcslen(info.FileName), 63u);
    EXPECT_EQ(wcslen(info.DisplayName), 63u);
    EXPECT_EQ(wcslen(info.Description), 511u);
}

TEST(PluginFrame, MessageExportsCountAndCutAsTheirFamiliesDo)
{
    auto sender = LoadSender(L"KitSender.dll");
    auto controller = LoadController(L"KitController.dll");
    auto module = LoadModule(L"KitModule.dll");
    ASSERT_TRUE(sender && controller && module);
    std::wstring table30;
    ASSERT_TRUE(GetErrorText(kTestPluginMessage30, table30, KitPath(L"MagicPacketSender", L"KitSender.dll").c_str()));
    // The message-table text is read through the kit's own file, and its expected length is fixed
    // before the cases below rely on it.
    ASSERT_EQ(table30.size(), 30u) << "28 characters and CR LF";
    const std::wstring string30 = LoadModuleString(module->Module.Get(), 62001);
    ASSERT_EQ(string30.size(), 30u);
    const std::wstring string9 = string30.substr(0, 9);
    std::wstring systemText;
    ASSERT_TRUE(GetErrorText(static_cast<DWORD>(E_ACCESSDENIED), systemText));

    // A null expected text means the buffer must not be written at all. The loop then checks only
    // that the first marker character survived.
    const wchar_t* untouched = nullptr;
    struct Case {
        const char* what;
        CPluginLibrary* plugin;
        DWORD code;
        DWORD size;
        BOOL answer;
        DWORD sizeAfter;
        const wchar_t* text;  // the buffer's text afterwards; null: not written at all
    } cases[] = {
        // Sizes in bytes: the text and its terminator fit, or the size they need comes back.
        {"MPS: 30 characters in 62 bytes", sender.get(), kTestPluginMessage30, 62, TRUE, 62, table30.c_str()},
        {"MPS: 10 bytes for 30 characters", sender.get(), kTestPluginMessage30, 10, FALSE, 62, untouched},
        {"MPS: 61 bytes", sender.get(), kTestPluginMessage30, 61, FALSE, 62, untouched},
        {"MPS: size 0", sender.get(), kTestPluginMessage30, 0, FALSE, 62, untouched},
        {"MPS: size 1", sender.get(), kTestPluginMessage30, 1, FALSE, 62, untouched},
        {"MPS: a code its table lacks comes from the system", sender.get(), DWORD(E_ACCESSDENIED), 2048, TRUE, 2048,
         systemText.c_str()},
        {"MPS: a code without text anywhere", sender.get(), 0xA0044777, 2048, FALSE, 2048, untouched},
        {"VMC: its own table", controller.get(), kTestPluginShortMessage, 2048, TRUE, 2048,
         L"テストプラグインのメッセージです。\r\n"},
        {"VMC: the system after its own table", controller.get(), DWORD(E_ACCESSDENIED), 2048, TRUE, 2048,
         systemText.c_str()},
        {"VMC: a code without text anywhere", controller.get(), 0xA0044777, 2048, FALSE, 2048, untouched},
        // Sizes in characters: cut to size - 1 and terminated.
        {"GVM: 10 characters for 30", module.get(), kTestPluginStringMessage30, 10, TRUE, 10, string9.c_str()},
        {"GVM: room for all", module.get(), kTestPluginStringMessage30, 1024, TRUE, 1024, string30.c_str()},
        {"GVM: size 1 gives the empty text", module.get(), kTestPluginStringMessage30, 1, TRUE, 1, L""},
        {"GVM: size 0 writes nothing", module.get(), kTestPluginStringMessage30, 0, FALSE, 0, untouched},
        {"GVM: a code of its range without a string", module.get(), 0x8007F233, 1024, FALSE, 1024, untouched},
        {"GVM: other codes from the system", module.get(), DWORD(E_ACCESSDENIED), 1024, TRUE, 1024,
         systemText.c_str()},
    };
    // Each case starts from a buffer full of '#', so an untouched buffer can be told from an empty
    // answer.
    for (const auto& c : cases) {
        WCHAR buffer[1100];
        for (WCHAR& ch : buffer) ch = L'#';
        DWORD size = c.size;
        // For MPS and VMC the size is in bytes: 30 characters plus the terminator need 62 bytes.
        // Any smaller size gives FALSE, sets the size to 62 and leaves the buffer alone. For GVM
        // the size is in characters: a size of 10 gives 9 characters and a terminator, and the
        // size is not changed.
        EXPECT_EQ(c.plugin->GetMessage(c.code, buffer, &size), c.answer) << c.what;
        EXPECT_EQ(size, c.sizeAfter) << c.what;
        if (c.text) {
            // wcsnlen is capped at the buffer's 1100 characters, so an unterminated answer cannot
            // make the comparison read past the array.
            EXPECT_EQ(std::wstring(buffer, wcsnlen(buffer, 1100)), c.text) << c.what;
        } else {
            EXPECT_EQ(buffer[0], L'#') << c.what << ": the buffer was written";
        }
    }

    // A null buffer or a null size pointer must give FALSE from both kinds of export.
    DWORD size = 1024;
    EXPECT_FALSE(sender->GetMessage(kTestPluginMessage30, nullptr, &size));
    EXPECT_FALSE(module->GetMessage(kTestPluginStringMessage30, nullptr, &size));
    WCHAR buffer[16];
    EXPECT_FALSE(sender->GetMessage(kTestPluginMessage30, buffer, nullptr));
    EXPECT_FALSE(module->GetMessage(kTestPluginStringMessage30, buffer, nullptr));
}

TEST(PluginFrame, HostReadsMessageTextsNoFurtherThanItsBuffer)
{
    auto sender = LoadSender(L"KitSender.dll");
    auto module = LoadModule(L"KitModule.dll");
    auto controller = LoadController(L"KitController.dll");
    ASSERT_TRUE(sender && module && controller);

    EXPECT_EQ(sender->GetMessageText(kTestPluginShortMessage), L"テストプラグインのメッセージです。\r\n");
    // The message has 1100 characters plus a terminator, which is 2202 bytes. The host's 1024 is
    // too small for a byte-sized export, so the host gets nothing.
    EXPECT_EQ(sender->GetMessageText(kTestPluginMessage1100), L"") << "2202 bytes do not fit in 1024";
    const std::wstring long1100 = LoadModuleString(module->Module.Get(), 62002);
    ASSERT_EQ(long1100.size(), 1100u);
    // The character-sized export cuts the same length to 1023 characters plus the terminator.
    EXPECT_EQ(module->GetMessageText(kTestPluginStringMessage1100), long1100.substr(0, 1023));
    EXPECT_EQ(controller->GetMessageText(0xA0044777), L"");

    // A plug-in that answers TRUE but leaves the whole buffer unterminated.
    for (CPluginLibrary* plugin : {static_cast<CPluginLibrary*>(sender.get()), static_cast<CPluginLibrary*>(module.get()),
                                   static_cast<CPluginLibrary*>(controller.get())}) {
        // Each family answers TRUE but fills all 1024 characters with no terminator. The host must
        // stop at the end of its buffer and return exactly those 1024 characters.
        EXPECT_EQ(plugin->GetMessageText(kTestPluginMisbehavingMessage), std::wstring(1024, L'M'));
    }

    CMagicPacketSender unbound;
    // A wrapper that was never loaded has no message export, and GetMessageText gives the empty
    // text instead of failing.
    EXPECT_EQ(unbound.GetMessageText(E_FAIL), L"") << "no message export";
}

// Drives a modal dialog of the given thread from outside: waits for it, types into the edit, ticks the check box and
// presses the button. It keeps looking until the dialog call has returned (the destructor says so), so a slow dialog
// is never left waiting for a user and a dialog that never opens does not hold the test.
class DialogDriver {
public:
    // The thread is started in the member initializer. Because members are built in the order they
    // are declared, m_found and m_stop already exist when Drive begins, since m_thread is declared
    // after them.
    DialogDriver(DWORD threadId, std::wstring text, bool check, int button)
        : m_thread([=, this] { Drive(threadId, text, check, button); })
    {
    }
    ~DialogDriver()
    {
        // m_stop ends the polling loop if no dialog was found. If the driver has already clicked,
        // Drive has returned and join comes back at once.
        m_stop = true;
        m_thread.join();
    }
    bool Found() const { return m_found; }

private:
    static BOOL CALLBACK FindDialog(HWND window, LPARAM param)
    {
        // "#32770" is the window class of standard dialogs, and a 16-character buffer holds it.
        // Only a visible window counts, and returning FALSE stops the enumeration at the first
        // match.
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }

    void Drive(DWORD threadId, const std::wstring& text, bool check, int button)
    {
        // At most two minutes, far beyond any dialog's start-up, so that the thread ends whatever happens.
        for (int i = 0; i < 2400 && !m_stop; ++i) {
            HWND dialog = nullptr;
            EnumThreadWindows(threadId, FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                // Found is set before any control is touched, so a test can tell that the dialog
                // appeared even if the click has no effect.
                m_found = true;
                SetDlgItemTextW(dialog, IDC_TEST_PLUGIN_TEXT, text.c_str());
                CheckDlgButton(dialog, IDC_TEST_PLUGIN_FLAG, check ? BST_CHECKED : BST_UNCHECKED);
                // The click is posted, so the dialog's own modal loop on the test thread handles
                // it after the text and check box have been set.
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                return;
            }
            Sleep(50);
        }
    }

    std::atomic<bool> m_found{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::wstring RenderedOptions(const wchar_t* text)
{
    // The expected options are parsed and rendered the same way the result is produced, so the
    // comparison does not depend on how the expectation string is written.
    CGavelinParams params;
    params.Parse(text);
    return params.Render();
}

TEST(PluginFrame, SetupDialogRewritesTheOptionsOnlyWhenConfirmed)
{
    ScratchFolder scratch;
    CTestPluginLog log(scratch.Path(L"plugins.log"));
    auto module = LoadModule(L"KitModule.dll");
    ASSERT_TRUE(module);

    struct Case {
        const char* what;
        const wchar_t* options;
        int result;
        const wchar_t* after;  // null: unchanged
    } cases[] = {
        {"OK renders every option", L"DIALOG=OK&DIALOGTEXT=typed&KEY=a+b&TEXT=old",
         kSetupDialogConfirmed, L"CONFIRMED=1&DIALOG=OK&DIALOGTEXT=typed&FLAG=0&KEY=a+b&TEXT=typed"},
        {"Cancel leaves the buffer alone", L"DIALOG=CANCEL&TEXT=old", kSetupDialogCancelled, nullptr},
        {"a failing dialog leaves it alone too", L"DIALOG=THROW&TEXT=old", -1, nullptr},
    };
    for (const auto& c : cases) {
        WCHAR buffer[8192];
        // Each case copies its options into a fresh buffer, so a cancelled or failed dialog can be
        // checked against the original text.
        wcscpy(buffer, c.options);
        EXPECT_EQ(module->ShowSetupDlg(nullptr, buffer, 8192, 0), c.result) << c.what;
        EXPECT_EQ(std::wstring(buffer), c.after ? RenderedOptions(c.after) : c.options) << c.what;
    }
    auto calls = log.Events(L"call", L"GVMShowSetupDlgW");
    ASSERT_EQ(calls.size(), 3u);
    // The log records the buffer size each call received, which shows that 8192 reached the
    // plug-in unchanged.
    EXPECT_EQ(calls[0].Number(L"CCH"), 8192u);
}

TEST(PluginFrame, SetupDialogWorksWithItsRealControls)
{
    auto sender = LoadSender(L"KitSender.dll");
    ASSERT_TRUE(sender);
    WCHAR buffer[4096] = L"TEXT=before&URL=http://example.test/";
    int result = 0;
    {
        // The driver types the text, ticks the flag and presses OK while ShowSetupDlg blocks in
        // the modal loop. The inner scope joins the driver before the results are checked.
        DialogDriver driver(GetCurrentThreadId(), L"入力された文字", true, IDOK);
        result = sender->ShowSetupDlg(nullptr, buffer, 4096, 0);
        EXPECT_TRUE(driver.Found());
    }
    EXPECT_EQ(result, kSetupDialogConfirmed);
    CGavelinParams after;
    ASSERT_TRUE(after.Parse(buffer));
    EXPECT_EQ(after.GetParam(L"TEXT"), L"入力された文字");
    EXPECT_EQ(after.GetParam(L"FLAG"), L"1");
    // TEXT and FLAG are rewritten from the controls, while URL, which the dialog does not show,
    // must survive the rewrite.
    EXPECT_EQ(after.GetParam(L"URL"), L"http://example.test/") << "options the dialog does not show are kept";
}

TEST(PluginFrame, SetupDialogNeverWritesPastTheBuffer)
{
    auto controller = LoadController(L"KitController.dll");
    ASSERT_TRUE(controller);
    struct Case {
        DWORD cch;
        std::wstring expected;  // the first characters of the buffer afterwards
    } cases[] = {
        // cch - 2 characters and the terminator, one fewer than the buffer could hold.
        {12, std::wstring(L"CONFIRMED=") + L'\0' + L'S'},
        {2, std::wstring(L"\0SS", 3)},
        {1, std::wstring(L"\0SS", 3)},
        {0, std::wstring(L"SSS")},
    };
    for (const auto& c : cases) {
        WCHAR buffer[64];
        // Filling the buffer with 'S' shows exactly where writing stopped.
        for (WCHAR& ch : buffer) ch = L'S';
        int result = 0;
        {
            DialogDriver driver(GetCurrentThreadId(), L"text", false, IDOK);
            result = controller->ShowSetupDlg(nullptr, buffer, c.cch, 0);
        }
        // Every size, including 0 where nothing can be written, still reports a confirmed dialog.
        // Only the buffer contents differ.
        EXPECT_EQ(result, kSetupDialogConfirmed) << c.cch;
        EXPECT_EQ(std::wstring(buffer, c.expected.size()), c.expected) << "cch " << c.cch;
    }
}

TEST(PluginFrame, DialogProcedureAnswersZeroBeforeInitDialog)
{
    // A plain static window never receives WM_INITDIALOG, so the shared dialog procedure has no
    // object to route messages to.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Messages that arrive before initialization get 0, and no pointer property is ever attached
    // to the window.
    EXPECT_EQ(CSetupDlgBase::StaticDialogProc(window, WM_SETFONT, 0, 0), 0);
    EXPECT_EQ(CSetupDlgBase::StaticDialogProc(window, WM_COMMAND, IDOK, 0), 0);
    EXPECT_EQ(GetPropW(window, CSetupDlgBase::kPointerProperty), nullptr);
    DestroyWindow(window);
}

TEST(PluginFrame, NothingThrownLeavesAnExport)
{
    ScratchFolder scratch;
    CTestPluginLog log(scratch.Path(L"plugins.log"));
    auto module = LoadModule(L"KitModule.dll");
    ASSERT_TRUE(module);
    ModuleTarget target = {};
    target.HostName = L"host";
    // Only the Size member is set, and the rest of the request is zeroed.
    ModuleRequest request = {kModuleRequestSize};
    // THROW=1 makes the kit throw. The export must return E_OUTOFMEMORY instead of letting the
    // exception leave, and the next call must still succeed.
    EXPECT_EQ(module->Reboot(&target, L"THROW=1", &request), E_OUTOFMEMORY);
    EXPECT_EQ(module->Reboot(&target, L"", &request), S_OK) << "the plug-in still works";
    EXPECT_EQ(module->Reboot(nullptr, L"", &request), E_INVALIDARG);
    EXPECT_EQ(module->FreeString(nullptr), S_OK);
    // All three calls are logged, including the one with a null target that was rejected with
    // E_INVALIDARG.
    EXPECT_EQ(log.Events(L"call", L"GVMRebootW").size(), 3u);
}

TEST(PluginFrame, OptionValueIsCopiedOnlyWhenItFits)
{
    auto controller = LoadController(L"KitController.dll");
    ASSERT_TRUE(controller);
    const wchar_t* options = L"SERVER=hyperv-001&VMNAME=vm";
    struct Case {
        const wchar_t* key;
        DWORD cch;
        HRESULT result;
        std::wstring buffer;
    } cases[] = {
        {L"SERVER", 11, S_OK, std::wstring(L"hyperv-001") + L'\0'},
        {L"SERVER", 10, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), L"##########"},
        {L"ABSENT", 1, S_OK, std::wstring(1, L'\0') + L'#'},
        {L"ABSENT", 0, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), L"##"},
        {L"server", 11, S_OK, std::wstring(1, L'\0') + L'#'},
    };
    for (const auto& c : cases) {
        WCHAR buffer[32];
        for (WCHAR& ch : buffer) ch = L'#';
        EXPECT_EQ(controller->GetOptionValue(options, c.key, buffer, c.cch, 0), c.result) << ToUtf8(c.key) << c.cch;
        EXPECT_EQ(std::wstring(buffer, c.buffer.size()), c.buffer) << ToUtf8(c.key) << c.cch;
    }
    // A null output buffer is rejected even when cch would be large enough.
    EXPECT_EQ(controller->GetOptionValue(options, L"SERVER", nullptr, 11, 0), E_INVALIDARG);
}

} // namespace
