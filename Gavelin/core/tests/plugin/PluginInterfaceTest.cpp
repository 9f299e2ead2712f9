/*
 * Checks the binary interface between the hosts and plug-ins built elsewhere. Each export must be
 * found by its plain name and at its fixed ordinal, and no decorated name may exist. Kit DLLs must
 * not import the GCC runtime DLLs. Records passed through the hosts' export typedefs must arrive
 * with the byte layout the kit logs. LittleEndian, Join and Address build the expected byte
 * sequences, and ImportedDlls reads import names straight from a mapped image.
 */
#include "kit/TestPluginLog.h"
#include "PluginTestSupport.h"
#include "support/TestPaths.h"

#include "plugin/PluginManagerSet.h"

#include "base/Module.h"
#include "base/ScopedHandle.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

std::vector<BYTE> LittleEndian(DWORD value)
{
    // The least significant byte comes first. For example, 0x0A000005 becomes 05 00 00 0A, as a
    // little-endian record stores it.
    return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

DWORD Address(const void* p)
{
    // The pointer is cut to 32 bits to match the four-byte pointer fields in the expected record
    // layouts.
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(p));
}

TEST(PluginInterface, ExportsHavePlainNamesAtTheirFixedOrdinals)
{
    struct Family {
        const wchar_t* folder;
        const wchar_t* file;
        const PluginExport* exports;
        size_t count;
    } families[] = {
        {L"MagicPacketSender", L"KitSender.dll", kMagicPacketSenderExports, std::size(kMagicPacketSenderExports)},
        {L"VirtualMachineController", L"KitController.dll", kVirtualMachineControllerExports,
         std::size(kVirtualMachineControllerExports)},
        {L"GavelinModule", L"KitModule.dll", kGavelinModuleExports, std::size(kGavelinModuleExports)},
    };
    for (const auto& family : families) {
        CModule module;
        ASSERT_EQ(module.Load(KitPath(family.folder, family.file).c_str()), S_OK);
        for (size_t i = 0; i < family.count; ++i) {
            const PluginExport& e = family.exports[i];
            // GetProcAddress takes narrow names, so the export name is converted to the ANSI code
            // page first.
            const std::string name = ToCodePage(e.Name, CP_ACP);
            FARPROC byName = GetProcAddress(module.Get(), name.c_str());
            FARPROC byOrdinal = GetProcAddress(module.Get(), MAKEINTRESOURCEA(e.Ordinal));
            EXPECT_NE(byName, nullptr) << name;
            // Finding the same address by name and by ordinal proves that the export sits at its
            // fixed ordinal.
            EXPECT_EQ(byName, byOrdinal) << name << " is not at ordinal " << e.Ordinal;
            // These suffixes are the stdcall decorations for 4 to 20 bytes of arguments. None of
            // them may be exported.
            for (const char* decoration : {"@4", "@12", "@16", "@20"}) {
                EXPECT_EQ(GetProcAddress(module.Get(), (name + decoration).c_str()), nullptr) << name << decoration;
            }
        }
    }
}

// The names of the DLLs a library imports, read from its image without resolving them.
std::vector<std::string> ImportedDlls(const std::wstring& path)
{
    std::vector<std::string> names;
    // DONT_RESOLVE_DLL_REFERENCES maps the image without loading its imports, so even the kit with
    // a missing dependency can be inspected. If mapping fails, the list comes back empty.
    ScopedLibrary image(LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!image) return names;
    auto* base = reinterpret_cast<const BYTE*>(image.Get());
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress) {
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
             entry->Name; ++entry) {
            std::string name = reinterpret_cast<const char*>(base + entry->Name);
            // Names are lowercased so that the checks below can compare them exactly.
            for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            names.push_back(name);
        }
    }
    return names;
}

TEST(PluginInterface, PluginDllsNeedNoRuntimeDllBesideThem)
{
    for (const wchar_t* folder : {L"MagicPacketSender", L"VirtualMachineController", L"GavelinModule"}) {
        const std::wstring dir = CombinePath(GetProgramFolder(), folder);
        WIN32_FIND_DATAW found = {};
        ScopedFindHandle search(FindFirstFileW(CombinePath(dir, L"Kit*.dll").c_str(), &found));
        ASSERT_TRUE(search.IsValid());
        int checked = 0;
        do {
            const std::wstring file = found.cFileName;
            const auto imports = ImportedDlls(CombinePath(dir, file));
            // Every kit DLL imports at least one DLL, so an empty list means the image could not
            // be read.
            ASSERT_FALSE(imports.empty()) << ToUtf8(file);
            for (const auto& name : imports) {
                EXPECT_TRUE(name.rfind("libgcc", 0) != 0 && name.rfind("libstdc++", 0) != 0 &&
                            name.rfind("libwinpthread", 0) != 0)
                    << ToUtf8(file) << " imports " << name;
            }
            const bool importsMissing =
                std::find(imports.begin(), imports.end(), "gavelinmissingdependency.dll") != imports.end();
            // Only the kit built for that purpose may import the missing dependency.
            EXPECT_EQ(importsMissing, file == L"KitSenderMissingDependency.dll") << ToUtf8(file);
            ++checked;
        } while (FindNextFileW(search.Get(), &found));
        EXPECT_GT(checked, 0);
    }
}

// The records reach the plug-in with the byte layout a plug-in built elsewhere expects, through the hosts' own
// export typedefs (a wrong calling convention or packing would show here, or end the test program).
TEST(PluginInterface, RecordsArriveWithTheirFixedLayout)
{
    ScratchFolder scratch;
    CTestPluginLog log(scratch.Path(L"plugins.log"));
    CPluginManagerSet plugins;
    plugins.LoadAll();
    auto* sender = plugins.SenderManager.Lookup(KitId(kKitSenderId));
    auto* module = plugins.ModuleManager.Lookup(KitId(kKitModuleId));
    auto* controller = plugins.ControllerManager.Lookup(KitId(kKitControllerId));
    ASSERT_TRUE(sender && module && controller);

    ScopedHandle cancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(cancelEvent.IsValid());
    HANDLE cancel = cancelEvent.Get();

    SenderTarget senderTarget = {};
    const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    memcpy(senderTarget.MACAddress, mac, 6);
    senderTarget.BroadcastAddress = 0xC0A801FF;
    senderTarget.IPAddress = 0xC0A8010A;
    // The request is 16 bytes: its size, the cancel event and two zero fields.
    PluginRequest pluginRequest = {kPluginRequestSize, cancel, 0, 0};
    EXPECT_EQ(sender->SendPacket(&senderTarget, L"RESULT=0", &pluginRequest), S_OK);

    const wchar_t hostName[] = L"ホスト-01";
    ModuleTarget moduleTarget = {};
    moduleTarget.IPAddress = 0x0A000005;
    memcpy(moduleTarget.MACAddress, mac, 6);
    moduleTarget.HostName = hostName;
    DWORD outputLength = 0;
    ModuleRequest moduleRequest = {kModuleRequestSize, cancel, L"MESSAGE=hi", nullptr, &outputLength, 0, 0};
    EXPECT_EQ(module->Shutdown(&moduleTarget, L"RESULT=0x80070005", &moduleRequest), E_ACCESSDENIED);

    DWORD state = 0;
    EXPECT_EQ(controller->GetState(&moduleTarget, L"STATE=6", &state), S_OK);
    EXPECT_EQ(state, DWORD(VmStatePaused));

    const auto macBytes = std::vector<BYTE>(mac, mac + 6);
    const auto cancelBytes = LittleEndian(Address(cancel));
    const auto moduleTargetBytes = Join({LittleEndian(0x0A000005), macBytes, {0, 0}, LittleEndian(Address(hostName)),
                                         LittleEndian(0), LittleEndian(0)});

    auto sends = log.Events(L"call", L"MPSSendPacketW");
    ASSERT_EQ(sends.size(), 1u);
    // The sender target is 16 bytes: a 6-byte MAC, 2 padding bytes, then the broadcast and IP
    // addresses as little-endian DWORDs.
    EXPECT_EQ(sends[0].Bytes(L"TARGET"),
              Join({macBytes, {0, 0}, LittleEndian(0xC0A801FF), LittleEndian(0xC0A8010A)}));
    EXPECT_EQ(sends[0].Bytes(L"REQUEST"), Join({LittleEndian(16), cancelBytes, LittleEndian(0), LittleEndian(0)}));
    EXPECT_EQ(sends[0].Get(L"OPTIONS"), L"RESULT=0");

    auto shutdowns = log.Events(L"call", L"GVMShutdownW");
    ASSERT_EQ(shutdowns.size(), 1u);
    EXPECT_EQ(shutdowns[0].Bytes(L"TARGET"), moduleTargetBytes);
    EXPECT_EQ(shutdowns[0].Get(L"HOSTNAME"), hostName);
    // The module request is 28 bytes, seven four-byte fields: its size, the cancel event, the
    // input text pointer, a null field, the output length pointer and two zeros.
    EXPECT_EQ(shutdowns[0].Bytes(L"REQUEST"),
              Join({LittleEndian(28), cancelBytes, LittleEndian(Address(moduleRequest.InputText)), LittleEndian(0),
                    LittleEndian(Address(&outputLength)), LittleEndian(0), LittleEndian(0)}));
    EXPECT_EQ(shutdowns[0].Get(L"INPUT"), L"MESSAGE=hi");
    // The event was created unsignalled, and the plug-in must see it that way.
    EXPECT_EQ(shutdowns[0].Number(L"CANCELSET"), 0u);
    EXPECT_EQ(shutdowns[0].Result(), E_ACCESSDENIED);

    auto states = log.Events(L"call", L"VMCGetStateW");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].Bytes(L"TARGET"), moduleTargetBytes);
    // GetState takes no request record, so the kit logs none for it.
    EXPECT_FALSE(states[0].Has("REQUEST"));
}

} // namespace
