/*
 * Builds a private copy of the console program and a registry key for it, then runs the program as
 * a script would. ConsoleTree copies the console and its resource library into a scratch folder
 * when made; AddPlugin puts plug-in DLLs into subfolders; Run starts the copy with its standard
 * handles on pipes or on a file, drains them on threads while waiting, and collects output and
 * exit code. ConsoleUserKey wipes the user key when made and when destroyed, saves settings, and
 * opens on first use a registry store seeded with 26 groups, into which MakeFolders and AddHost
 * write folders and hosts. The store is released before the destructor deletes the key.
 */
#include "ConsoleHarness.h"

#include "base/CommandLine.h"
#include "base/Guid.h"
#include "base/ScopedHandle.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The key ConsoleUserKey fills and Remove deletes; the run tests also reach into its Settings and
// Hosts subkeys directly.
constexpr const wchar_t* kUserKey = L"SOFTWARE\\Tanwick\\Gavelin 2015";

void CopyInto(const std::wstring& from, const std::wstring& to)
{
    // FALSE lets the copy overwrite an existing file; the ASSERT returns only from CopyInto, so
    // the caller goes on after a failed copy.
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << "copy failed (" << GetLastError() << ")";
}

std::string ReadAll(HANDLE handle)
{
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(handle, buffer, sizeof(buffer), &read, nullptr) && read) bytes.append(buffer, read);
    return bytes;
}

} // namespace

std::string ReadFileBytes(const std::wstring& path)
{
    // Sharing for write and delete lets the file be read while another process still has it open
    // for writing.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsValid() ? ReadAll(file.Get()) : std::string();
}

// m_scratch is declared before m_folder, so its path exists when m_folder is initialised.
ConsoleTree::ConsoleTree() : m_folder(m_scratch.Path())
{
    CopyInto(BinPath(L"GavelinConsole.exe"), m_folder + L"\\GavelinConsole.exe");
    CopyInto(BinPath(L"GavelinResource.dll"), m_folder + L"\\GavelinResource.dll");
}

void ConsoleTree::AddPlugin(const std::wstring& pluginFolder, const std::wstring& dllPath)
{
    const std::wstring folder = m_folder + L"\\" + pluginFolder;
    // The result is not checked, so an existing plug-in folder is reused.
    CreateDirectoryW(folder.c_str(), nullptr);
    // For "GavelinModule\\GVMGVAgent.dll" the last backslash is at index 13, so the copy is named
    // "GVMGVAgent.dll"; a bare file name keeps its whole name.
    const size_t slash = dllPath.find_last_of(L"\\/");
    CopyInto(dllPath, folder + L"\\" + dllPath.substr(slash == std::wstring::npos ? 0 : slash + 1));
}

ConsoleRun ConsoleTree::Run(const std::vector<std::wstring>& arguments, ConsoleOutputTo to, DWORD timeoutMs) const
{
    ConsoleRun run;
    const std::wstring program = m_folder + L"\\GavelinConsole.exe";
    // The program path is quoted as the first argument because CreateProcessW hands the command
    // line to the child as it stands.
    std::wstring commandLine = QuoteArgument(program);
    for (const std::wstring& argument : arguments) commandLine += L" " + QuoteArgument(argument);

    // TRUE marks every handle created with these attributes as inheritable.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    ScopedHandle readEnd;
    ScopedHandle writeEnd;
    ScopedHandle errorReadEnd;
    ScopedHandle errorWriteEnd;
    const std::wstring outputPath = m_folder + L"\\output.bin";
    // A pipe whose write end the child inherits.
    auto makePipe = [&inherit](ScopedHandle& read, ScopedHandle& write) {
        HANDLE r = nullptr;
        HANDLE w = nullptr;
        if (!CreatePipe(&r, &w, &inherit, 0)) return false;
        read.Reset(r);
        write.Reset(w);
        // Only the write end stays inheritable, so the child never holds the end the parent reads.
        SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
        return true;
    };
    // Pipe and PipesApart use pipes; File opens output.bin with CREATE_ALWAYS, so each run starts
    // from an empty file.
    if (to != ConsoleOutputTo::File) {
        if (!makePipe(readEnd, writeEnd) ||
            (to == ConsoleOutputTo::PipesApart && !makePipe(errorReadEnd, errorWriteEnd))) {
            ADD_FAILURE() << "CreatePipe failed";
            return run;
        }
    } else {
        writeEnd.Reset(CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                                   nullptr));
    }
    // Standard input is NUL, so the child reads end of file at once instead of waiting for input.
    ScopedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr));

    STARTUPINFOW startup = {sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = writeEnd.Get();
    // Without a separate error pipe, standard error shares standard output's handle, which is why
    // Output then holds both.
    startup.hStdError = errorWriteEnd.IsValid() ? errorWriteEnd.Get() : writeEnd.Get();
    PROCESS_INFORMATION info = {};
    // commandLine.data() is writable, as CreateProcessW requires; handles are inherited and the
    // program tree is the child's current folder.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, m_folder.c_str(),
                        &startup, &info)) {
        ADD_FAILURE() << "CreateProcessW failed (" << GetLastError() << ")";
        return run;
    }
    ScopedHandle process(info.hProcess);
    ScopedHandle thread(info.hThread);
    writeEnd.Reset();  // the child holds the only write ends now, so the reads below end with the child
    errorWriteEnd.Reset();

    std::thread reader;
    std::thread errorReader;
    // Reading on threads while waiting keeps the child from blocking on a full pipe; each thread
    // ends once the child's write ends close.
    if (to != ConsoleOutputTo::File) reader = std::thread([&] { run.Output = ReadAll(readEnd.Get()); });
    if (errorReadEnd.IsValid()) errorReader = std::thread([&] { run.Errors = ReadAll(errorReadEnd.Get()); });
    // On timeout the result is marked unfinished and the child is ended with exit code 1.
    if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
        run.Finished = false;
        TerminateProcess(process.Get(), 1);  // the one we started
        // Waits for the ended process so that the exit code read below is final.
        WaitForSingleObject(process.Get(), 10000);
    }
    if (reader.joinable()) reader.join();
    if (errorReader.joinable()) errorReader.join();
    GetExitCodeProcess(process.Get(), &run.ExitCode);
    // The file is read only after the child has exited and closed it.
    if (to == ConsoleOutputTo::File) run.Output = ReadFileBytes(outputPath);
    return run;
}

// Settings start as the GUI variant, which can save; removing the key first means each object
// starts as on a machine without it.
ConsoleUserKey::ConsoleUserKey() : Settings(AppConfigVariant::Gui)
{
    Remove();
}

ConsoleUserKey::~ConsoleUserKey()
{
    // The store is released before its key is deleted.
    m_store.reset();
    Remove();
}

void ConsoleUserKey::Remove()
{
    // The result is ignored, so removing a key that does not exist is not an error.
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey);
}

HRESULT ConsoleUserKey::SaveSettings()
{
    return Settings.SaveToRegistry();
}

CGavelinRegistryDB& ConsoleUserKey::Store()
{
    if (!m_store) {
        // The callback adds 26 groups, group i having bit i as its flag: i = 2 gives グループC with
        // flag 0x4, which is how letter C on a command line selects it.
        m_store = std::make_unique<CGavelinRegistryDB>(kStoreVersion2015, [](CGavelinData& data) {
            for (int i = 0; i < 26; ++i) {
                CGroup group;
                UuidCreate(&group.GroupId);
                group.GroupName = std::wstring(L"グループ") + static_cast<wchar_t>(L'A' + i);
                group.GroupFlag = 1u << i;
                data.Groups.push_back(group);
            }
            return S_OK;
        });
        // EXPECT rather than ASSERT because the function has to return a reference.
        EXPECT_EQ(S_OK, m_store->Initialize());
    }
    return *m_store;
}

// Walks the path one name at a time from index 1, past the leading slash: "/サーバー/第1棟" finds or
// adds サーバー under the root (GUID_NULL), then 第1棟 under it, and returns 第1棟's id; "/" returns
// GUID_NULL and empty names from "//" are skipped.
GUID ConsoleUserKey::MakeFolders(const std::wstring& path)
{
    GUID parent = GUID_NULL;
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find(L'/', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::vector<CFolder> children;
        EXPECT_EQ(S_OK, Store().GetFolders(parent, children));
        GUID found = GUID_NULL;
        for (const CFolder& child : children) {
            // With duplicate names the last match is used.
            if (child.FolderName == name) found = child.FolderId;
        }
        if (IsNullGuid(found)) {
            CFolder folder;
            folder.FolderName = name;
            folder.ParentFolderId = parent;
            EXPECT_EQ(S_OK, Store().AddFolder(folder));
            // The new folder's id is taken from the object passed to AddFolder.
            found = folder.FolderId;
        }
        parent = found;
    }
    return parent;
}

CHost ConsoleUserKey::AddHost(CHost host, const std::wstring& folderPath)
{
    // The returned copy carries the folder id and whatever AddHost filled in, such as the HostId a
    // run test uses to find the host's registry value.
    host.FolderId = MakeFolders(folderPath);
    EXPECT_EQ(S_OK, Store().AddHost(host));
    return host;
}
