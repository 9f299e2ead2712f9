// The controller's pure rules as tables: states, start results, options.

#include "VirtualMachineController/VMCHostVirtParam.h"
#include "VirtualMachineController/VmcResults.h"

#include "base/GavelinParams.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs an enabled state with the host state it should map to. The second group of rows
// all map to 0. 0x10002 maps to 0 while 2 maps to 5, so only the full value is matched, not its
// low 16 bits.
TEST(VmcRules, EnabledStatesMapToTheHostsStates)
{
    struct Case {
        DWORD enabledState;
        DWORD state;
    } cases[] = {
        {2, 5},      {3, 11},     {32768, 6},  {32769, 2}, {32770, 3}, {32771, 7}, {32774, 8},
        // Saving, pausing, resuming and anything unknown.
        {32773, 0},  {32772, 0},  {32775, 0},  {32776, 0}, {0, 0},     {1, 0},     {4, 0},
        {6, 0},      {10, 0},     {65535, 0},  {0x10002, 0},
    };
    // Streaming the input into the failure message names the row that broke.
    for (const Case& c : cases) EXPECT_EQ(VmStateFromEnabledState(c.enabledState), c.state) << c.enabledState;
}

// Return values 32768 to 32779 map in step to 0xA0040102 to 0xA004010D. 0 and 4096 both give 0.
// Any other value (1, 4097, 32767, 0xFFFFFFFF) falls to the last code, 0xA004010D.
TEST(VmcRules, StartResultsMapToTheControllersCodes)
{
    struct Case {
        DWORD returnValue;
        DWORD result;
    } cases[] = {
        {0, 0},
        {4096, 0},
        {32768, 0xA0040102},
        {32769, 0xA0040103},
        {32770, 0xA0040104},
        {32771, 0xA0040105},
        {32772, 0xA0040106},
        {32773, 0xA0040107},
        {32774, 0xA0040108},
        {32775, 0xA0040109},
        {32776, 0xA004010A},
        {32777, 0xA004010B},
        {32778, 0xA004010C},
        {32779, 0xA004010D},
        {1, 0xA004010D},
        {4097, 0xA004010D},
        {32767, 0xA004010D},
        {0xFFFFFFFF, 0xA004010D},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<DWORD>(VmcStartResult(c.returnValue)), c.result) << c.returnValue;
}

TEST(VmcRules, OptionsReadAndWriteEveryField)
{
    CVMCHostVirtParam param;
    // The text decodes like a query string: '+' becomes a blank, %5c a backslash and %26 an '&'.
    // This is how a '&' inside PWD survives the pair separator.
    ASSERT_EQ(param.Read(L"SERVER=hv01&VMNAME=Bob's+VM&UID=CORP%5cadmin&PWD=a%26b"), S_OK);
    EXPECT_EQ(param.SERVER, L"hv01");
    EXPECT_EQ(param.VMNAME, L"Bob's VM");
    EXPECT_EQ(param.UID, L"CORP\\admin");
    EXPECT_EQ(param.PWD, L"a&b");

    std::wstring text;
    // Write then Read must give back every field unchanged, encoded characters included.
    ASSERT_EQ(param.Write(text), S_OK);
    CVMCHostVirtParam again;
    ASSERT_EQ(again.Read(text.c_str()), S_OK);
    EXPECT_EQ(again.SERVER, param.SERVER);
    EXPECT_EQ(again.VMNAME, param.VMNAME);
    EXPECT_EQ(again.UID, param.UID);
    EXPECT_EQ(again.PWD, param.PWD);

    // Missing fields become empty; an empty map still names every field.
    CVMCHostVirtParam empty;
    ASSERT_EQ(empty.Read(L"VMNAME=x"), S_OK);
    EXPECT_EQ(empty.SERVER, L"");
    ASSERT_EQ(CVMCHostVirtParam().Write(text), S_OK);
    CGavelinParams rendered;
    ASSERT_TRUE(rendered.Parse(text.c_str()));
    // A default object still writes all 4 fields as pairs, even though each is empty.
    EXPECT_EQ(rendered.Pairs().size(), 4u) << std::string(text.begin(), text.end());
}

} // namespace
