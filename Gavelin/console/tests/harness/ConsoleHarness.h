#pragma once
// Runs GavelinConsole.exe as a script would: a temporary program tree (the console, the resource library and the
// plug-ins in their folders), the user's settings and data store prepared in the registry, the program started with
// its output on a pipe or in a file, and its full 32-bit exit code read back.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "config/AppConfig.h"
#include "store/GavelinRegistryDB.h"
#include "support/TestPaths.h"

// What one run left behind.
struct ConsoleRun {
    DWORD ExitCode = 0;
    std::string Output;    // the bytes the program wrote to standard output and standard error
    std::string Errors;    // with ConsoleOutputTo::PipesApart: standard error's bytes, which are then not in Output
    bool Finished = true;  // false: it ran past the time limit and was ended
};

// Pipe and File take standard output and standard error together; PipesApart gives each a pipe of its own.
enum class ConsoleOutputTo { Pipe, File, PipesApart };

// A program tree of its own below the build's scratch area, removed afterwards.
class ConsoleTree {
public:
    ConsoleTree();
    ConsoleTree(const ConsoleTree&) = delete;
    ConsoleTree& operator=(const ConsoleTree&) = delete;

    const std::wstring& Folder() const { return m_folder; }
    // Copies a plug-in DLL into one of the three plug-in folders ("GavelinModule", "MagicPacketSender",
    // "VirtualMachineController").
    void AddPlugin(const std::wstring& pluginFolder, const std::wstring& dllPath);

    // Runs the console with these arguments (after the program path); waits at most timeoutMs.
    ConsoleRun Run(const std::vector<std::wstring>& arguments, ConsoleOutputTo to = ConsoleOutputTo::Pipe,
                   DWORD timeoutMs = 60000) const;

private:
    ScratchFolder m_scratch;
    std::wstring m_folder;
};

// The real HKEY_CURRENT_USER\SOFTWARE\Tanwick\Gavelin 2015 of the test prefix, which the console reads: emptied
// when the object is made and removed when it goes. Tests that use it must not run beside each other.
class ConsoleUserKey {
public:
    ConsoleUserKey();
    ~ConsoleUserKey();
    ConsoleUserKey(const ConsoleUserKey&) = delete;
    ConsoleUserKey& operator=(const ConsoleUserKey&) = delete;

    // The settings as the GUI would write them (the console variant cannot save). Sender entries included.
    CAppConfig Settings;
    HRESULT SaveSettings();

    // A store with the 26 groups, created on first use.
    CGavelinRegistryDB& Store();
    // A folder path "/A/B" (created as needed) and its id.
    GUID MakeFolders(const std::wstring& path);
    // Adds a host in a folder path and returns it as stored.
    CHost AddHost(CHost host, const std::wstring& folderPath = L"/");

    // Removes the whole key, as on a machine where the console has never been set up.
    static void Remove();

private:
    std::unique_ptr<CGavelinRegistryDB> m_store;
};

// Every byte of a file (empty when it cannot be opened); the file may be open for writing elsewhere.
std::string ReadFileBytes(const std::wstring& path);

// How often `part` occurs in `text` (result lines, state texts), without overlaps.
inline size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}
