// The delivered files as they land in the program folder: the plug-ins carry the identities that hosts keep in their
// stores and data files, and every file states the one product version.

#include "plugin/PluginManagerSet.h"
#include "support/ResourceStrings.h"
#include "support/TestPaths.h"

#include "base/FileVersionInfo.h"
#include "base/Guid.h"
#include "base/Module.h"
#include "base/ProgramPaths.h"
#include "base/Text.h"

#include "GavelinVersion.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>

namespace {

// Checks the built files in the program folder. The plug-ins loaded from there must be found by
// their GUIDs in the expected manager and report matching information records and Japanese
// resource strings. Every listed file's fixed and string version data, and the main program's
// manifest, must match the single version from the version header. Each test loads from BinPath on
// its own and shares no state with the others.
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// The plug-in with that id, in whichever of the three managers holds it.
CPluginLibrary* FindPlugin(const CPluginManagerSet& plugins, const GUID& id, const char*& family)
{
    // family is set before each lookup, so on a hit it names the manager that answered; after
    // three misses it is empty and the result is null.
    family = "GVM";
    if (CPluginLibrary* found = plugins.ModuleManager.Lookup(id)) return found;
    family = "MPS";
    if (CPluginLibrary* found = plugins.SenderManager.Lookup(id)) return found;
    family = "VMC";
    if (CPluginLibrary* found = plugins.ControllerManager.Lookup(id)) return found;
    family = "";
    return nullptr;
}

TEST(Deliverables, ThePlugInsCarryTheirIdentities)
{
    CPluginManagerSet plugins;
    // The managers are empty until LoadAll succeeds, so without this every case would fail as
    // having no plug-in.
    ASSERT_EQ(plugins.LoadAll(BinPath()), S_OK);
    struct Case {
        const wchar_t* file;  // in its folder beside the programs
        const char* family;
        const wchar_t* id;
        const wchar_t* fileName;  // string 1001, as the information record names the plug-in
        const wchar_t* displayName;
        const wchar_t* description;
    } cases[] = {
        {L"MPSWebHop.dll", "MPS", L"{9E5F6271-3554-4CEC-8FFA-2BF9E20C4AA7}", L"MPSWebHop.dll",
         L"Magic Packet Web Forwarder", L"Magci Packet を Web 経由で送信する Magic Packet Sender です。"},
        {L"MPSRelayHop.dll", "MPS", L"{B96BC5E8-9252-4624-8E91-42CE34354FA7}", L"MPSRelayHop.dll",
         L"Varud Ozurer Uvave Rodur",
         L"Magci Packet を Varud Ozurer Uvave Rodur 経由で送信する Magic Packet Sender です。"},
        {L"VMCHostVirt.dll", "VMC", L"{35C62C49-74D0-4AAA-AAEA-7B2BD41E1891}", L"VMCHostVirt.dll",
         L"Hyper-V WMI Provider",
         L"Hyper-V WMI Provider を使用して、Hyper-V上の VM を制御する Virtual Machine Controller です。"},
        {L"GVMGVAgent.dll", "GVM", L"{7D22660E-5E7D-4CDF-A42B-B4EE09BBD269}", L"GVAgentGvm.dll", L"Gavelin Agent",
         L"Gavelin Agent に対して、コマンドを発行し制御する為のモジュールです。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        // The GUID starts as GUID_NULL so a failed parse leaves a known value; the assert then
        // ends the case.
        GUID id = GUID_NULL;
        ASSERT_EQ(GuidFromString(c.id, &id), S_OK);
        const char* family = "";
        CPluginLibrary* plugin = FindPlugin(plugins, id, family);
        ASSERT_NE(plugin, nullptr) << "no plug-in answers to its id";
        EXPECT_STREQ(family, c.family);
        std::wstring path;
        // Checking the file name from the module path ties the id to the expected DLL, not just to
        // any loaded plug-in.
        ASSERT_EQ(GetModulePath(plugin->Module.Get(), path), S_OK);
        EXPECT_EQ(std::wstring(PathFindFileNameW(path.c_str())), c.file);

        PLUGININFOW info = {};
        ASSERT_EQ(plugin->QueryInfo(info), S_OK);
        EXPECT_TRUE(GuidEquals(info.PluginId, id));
        // The expected name is compared with the record text, not the file on disk, so the two may
        // differ, as in the last case.
        EXPECT_EQ(PluginInfoText(info.FileName), c.fileName);
        EXPECT_EQ(PluginInfoText(info.DisplayName), c.displayName);
        EXPECT_EQ(PluginInfoText(info.Description), c.description);
        // The empty wide literal in front widens the narrow macro string by literal concatenation.
        EXPECT_EQ(PluginInfoText(info.Copyright), L"" GAVELIN_COPYRIGHT);
        // The Japanese table itself, whatever language the thread prefers.
        HMODULE module = plugin->Module.Get();
        // The explicit language id makes the lookup independent of the thread's UI language; ids
        // 1001, 1003 and 1004 must agree with the record fields above.
        EXPECT_EQ(StringInLanguage(module, 1001, kJapanese), c.fileName);
        EXPECT_EQ(StringInLanguage(module, 1003, kJapanese), c.displayName);
        EXPECT_EQ(StringInLanguage(module, 1004, kJapanese), c.description);
    }
}

// "major.minor.build.revision" of two version double words.
std::wstring VersionText(DWORD ms, DWORD ls)
{
    return Format(L"%u.%u.%u.%u", HIWORD(ms), LOWORD(ms), HIWORD(ls), LOWORD(ls));
}

TEST(Deliverables, EveryFileStatesTheOneProductVersion)
{
    const std::wstring version = L"" GAVELIN_VERSION_TEXT;
    // Tying the text macro to the numeric parts means the later comparisons against the text also
    // check the numbers.
    ASSERT_EQ(version, Format(L"%u.%u.%u.%u", GAVELIN_VERSION_MAJOR, GAVELIN_VERSION_MINOR, GAVELIN_VERSION_BUILD,
                              GAVELIN_VERSION_REVISION));
    const wchar_t* const files[] = {
        L"Gavelin.exe",
        L"GavelinConsole.exe",
        L"GVAgentSvc.exe",
        L"GVRelaySvc.exe",
        L"GavelinResource.dll",
        L"MagicPacketSender\\MPSWebHop.dll",
        L"MagicPacketSender\\MPSRelayHop.dll",
        L"MagicPacketSender\\MPSDirectHop.dll",
        L"VirtualMachineController\\VMCHostVirt.dll",
        L"GavelinModule\\GVMGVAgent.dll",
    };
    for (const wchar_t* file : files) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
        CFileVersionInfo info;
        ASSERT_TRUE(info.Load(BinPath(file).c_str()));
        const VS_FIXEDFILEINFO* fixed = info.GetFixedFileInfo();
        ASSERT_NE(fixed, nullptr);
        // Both the fixed file version and the fixed product version must equal the one text.
        EXPECT_EQ(VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), version);
        EXPECT_EQ(VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS), version);
        EXPECT_EQ(info.GetStringValue(L"FileVersion"), version);
        EXPECT_EQ(info.GetStringValue(L"ProductVersion"), version);
        EXPECT_EQ(info.GetStringValue(L"ProductName"), L"Gavelin 2015");
        EXPECT_EQ(info.GetStringValue(L"LegalCopyright"), L"" GAVELIN_COPYRIGHT);
        // PathFindFileNameW drops the subfolder, so entries such as the MagicPacketSender ones are
        // compared by bare name.
        EXPECT_EQ(info.GetStringValue(L"OriginalFilename"), std::wstring(PathFindFileNameW(file)));
    }
}

TEST(Deliverables, TheProgramsManifestStatesTheProductVersion)
{
    // Loading as a data file maps the resources without running the program's code; ScopedLibrary
    // frees the module.
    ScopedLibrary program(LoadLibraryExW(BinPath(L"Gavelin.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(program.IsValid());
    HRSRC found = FindResourceW(program.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(program.Get(), found)));
    ASSERT_NE(text, nullptr);
    // The manifest bytes need not end in a null, so SizeofResource bounds the string.
    const std::string manifest(text, SizeofResource(program.Get(), found));
    // The name and version attributes must appear together, separated by exactly one space, and
    // the whole manifest is printed on failure.
    EXPECT_NE(manifest.find("name=\"Tanwick.Gavelin\" version=\"" GAVELIN_VERSION_TEXT "\""), std::string::npos)
        << manifest;
}

} // namespace
