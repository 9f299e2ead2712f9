/*
 * Checks the resource owners and small helpers built on ScopedObject. A counting trait records
 * every close in a shared list, so the test can check the exact order in which reset, move,
 * receive and release close handles, and that each handle is closed exactly once. Real kernel,
 * graphics and menu handles are then checked through Windows calls after their owners go out of
 * scope. Thread start and module path lookups are tested the same way.
 */
#include "base/ProgramPaths.h"
#include "base/ScopedGdi.h"
#include "base/ScopedHandle.h"
#include "base/ScopedObject.h"
#include "base/Text.h"
#include "base/Thread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Handles are small numbers; closing one records it, so that a double or a missed close shows.
std::vector<int> g_closed;

// Handles are ints: -1 means none, and any value of zero or more, including 0, counts as held.
struct CountingTraits {
    using Handle = int;
    static Handle Invalid() noexcept { return -1; }
    static bool IsValid(Handle handle) noexcept { return handle >= 0; }
    static void Close(Handle handle) noexcept { g_closed.push_back(handle); }
};
using Owner = ScopedObject<CountingTraits>;

TEST(ScopedObject, ClosesEveryHandleExactlyOnce)
{
    // The record is global, so it is cleared first to keep earlier tests out of the expected list.
    g_closed.clear();
    {
        Owner none;
        EXPECT_FALSE(none.IsValid());
        EXPECT_FALSE(none);

        Owner first(1);
        EXPECT_TRUE(first);
        first.Reset(1);  // the handle held is not closed by being given again
        EXPECT_TRUE(g_closed.empty());
        first.Reset(2);
        EXPECT_EQ(g_closed, std::vector<int>{1});

        // The moved-from owner becomes invalid, so its destructor will not close 2 a second time.
        Owner moved(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(moved.Get(), 2);

        Owner target(3);
        target = std::move(moved);  // 3 is closed, 2 changes owner
        EXPECT_EQ(g_closed, (std::vector<int>{1, 3}));

        *target.Receive() = 4;  // the slot is handed out only after 2 is closed
        EXPECT_EQ(g_closed, (std::vector<int>{1, 3, 2}));

        // Release hands the handle back without closing it.
        Owner given(5);
        EXPECT_EQ(given.Release(), 5);
        EXPECT_FALSE(given);
    }
    // At the end of the scope only target still holds a handle, 4, so that is the only close added
    // here; the other owners are empty or released.
    EXPECT_EQ(g_closed, (std::vector<int>{1, 3, 2, 4})) << "5 was given away, the rest closed once";
}

TEST(ScopedObject, KernelHandlesTakeBothNoneValues)
{
    // Kernel owners treat both null and INVALID_HANDLE_VALUE as no handle.
    EXPECT_FALSE(ScopedHandle(nullptr).IsValid());
    EXPECT_FALSE(ScopedHandle(INVALID_HANDLE_VALUE).IsValid());
    ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    HANDLE raw = event.Get();
    // Reset with no argument closes the handle, after which SetEvent on the raw value fails.
    event.Reset();
    EXPECT_FALSE(SetEvent(raw)) << "the event was closed";
}

TEST(ScopedObject, WindowLayerHandlesAreDestroyedWithTheirOwner)
{
    // Raw handles are kept outside the scope so that they can be checked after their owners are
    // gone.
    HBRUSH brushHandle = CreateSolidBrush(RGB(1, 2, 3));
    HFONT fontHandle =
        CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS UI Gothic");
    HMENU menuHandle = CreatePopupMenu();
    // CopyIcon makes an icon the test owns, which may be destroyed, unlike the shared one
    // LoadIconW returns.
    HICON iconHandle = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    {
        ScopedBrush brush(brushHandle);
        ScopedFont font(fontHandle);
        ScopedMenu menu(menuHandle);
        ScopedIcon icon(iconHandle);
        ASSERT_TRUE(brush && font && menu && icon);
        EXPECT_EQ(GetObjectType(brush.Get()), DWORD(OBJ_BRUSH));
        EXPECT_EQ(GetObjectType(font.Get()), DWORD(OBJ_FONT));
        EXPECT_TRUE(IsMenu(menu.Get()));
    }
    // GetObjectType returns 0 for a graphics object that has been deleted.
    EXPECT_EQ(GetObjectType(brushHandle), 0u);
    EXPECT_EQ(GetObjectType(fontHandle), 0u);
    EXPECT_FALSE(IsMenu(menuHandle));
    ICONINFO info = {};
    EXPECT_FALSE(GetIconInfo(iconHandle, &info));
}

unsigned __stdcall SignalEvent(void* argument)
{
    SetEvent(static_cast<HANDLE>(argument));
    // A distinct exit code, so the test can confirm this procedure was the one that ran.
    return 7;
}

TEST(StartThread, RunsTheProcedureAndHandsOverTheThread)
{
    ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(done);
    // Each round uses a different requested stack size, 0 and then 64 KiB.
    for (SIZE_T stack : {SIZE_T(0), SIZE_T(64 * 1024)}) {
        // The event is manual-reset, so it stays signalled from the previous round unless it is
        // reset here.
        ResetEvent(done.Get());
        ScopedHandle thread;
        ASSERT_EQ(StartThread(SignalEvent, done.Get(), thread, stack), S_OK);
        ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(done.Get(), 0), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread.Get(), &code));
        EXPECT_EQ(code, 7u);
    }
}

TEST(ModulePath, NamesTheRunningProgramAndItsLibraries)
{
    std::wstring program;
    // A null module stands for the running program itself.
    ASSERT_EQ(GetModulePath(nullptr, program), S_OK);
    EXPECT_EQ(program, CombinePath(GetProgramFolder(), GetProgramFileName()));
    std::wstring folder;
    ASSERT_EQ(GetModuleFolder(nullptr, folder), S_OK);
    EXPECT_EQ(folder, GetProgramFolder());
    EXPECT_FALSE(folder.empty());
    // The folder is returned without a trailing backslash, which lets CombinePath join it with a
    // file name.
    EXPECT_NE(folder.back(), L'\\');

    std::wstring kernel;
    ASSERT_EQ(GetModulePath(GetModuleHandleW(L"kernel32.dll"), kernel), S_OK);
    const std::wstring name = kernel.substr(kernel.rfind(L'\\') + 1);
    // The compare ignores case, because the loaded path may spell the file name in a different
    // case.
    EXPECT_EQ(CompareStringOrdinal(name.c_str(), -1, L"kernel32.dll", -1, TRUE), CSTR_EQUAL) << ToUtf8(kernel);
}

} // namespace
