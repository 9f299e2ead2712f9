/*
 * Tests LoadDialogTemplate, ReadDialogTemplate and SetDialogTemplateFont on three dialog resources
 * of the test module. They are an extended template with a font, a classic one with a font, and an
 * extended one without. The tests read each header, rewrite the font, then create dialogs from
 * both the original and the rewritten bytes and compare font, caption and children in order.
 * Finally they cut the bytes short and check that reading and rewriting refuse them.
 */
#include "ui/DialogTemplate.h"
#include "UiTestResource.h"

#include <gtest/gtest.h>

namespace {

std::wstring FontFace(HWND window, LONG& height)
{
    // Without a WM_GETFONT answer, this gives an empty face and leaves height as passed in.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW logFont = {};
    if (!font || !GetObjectW(font, sizeof(logFont), &logFont)) return L"";
    height = logFont.lfHeight;
    return logFont.lfFaceName;
}

std::wstring Text(HWND window)
{
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// Answering FALSE to every message leaves all handling to the default dialog code; only the
// created windows matter.
INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

}  // namespace

TEST(DialogTemplate, ReadsBothTemplateFormats)
{
    const struct {
        UINT id;
        bool extended, hasFont;
        WORD items, points;
        const wchar_t* face;
    } cases[] = {
        {IDD_BINDING_TEST, true, true, 13, 9, L"MS UI Gothic"},
        {IDD_CLASSIC_TEST, false, true, 3, 8, L"MS Shell Dlg"},
        {IDD_NOFONT_TEST, true, false, 2, 0, L""},
    };
    for (const auto& c : cases) {
        // GetModuleHandleW(nullptr) is the test executable that holds these resources.
        std::vector<BYTE> bytes = LoadDialogTemplate(GetModuleHandleW(nullptr), c.id);
        ASSERT_FALSE(bytes.empty()) << c.id;
        DialogTemplateInfo info;
        ASSERT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), info)) << c.id;
        EXPECT_EQ(c.extended, info.extended) << c.id;
        EXPECT_EQ(c.hasFont, info.hasFont) << c.id;
        EXPECT_EQ(c.items, info.itemCount) << c.id;
        EXPECT_EQ(c.points, info.pointSize) << c.id;
        EXPECT_EQ(c.face, info.faceName) << c.id;
        EXPECT_LE(info.totalSize, bytes.size()) << c.id;
        // The parsed size may fall up to 3 bytes short of the resource, never more.
        EXPECT_GE(info.totalSize + 3, bytes.size()) << c.id;
    }
}

TEST(DialogTemplate, ARewrittenTemplateCreatesTheSameControlsInTheNewFont)
{
    for (UINT id : {IDD_BINDING_TEST, IDD_CLASSIC_TEST, IDD_NOFONT_TEST}) {
        std::vector<BYTE> bytes = LoadDialogTemplate(GetModuleHandleW(nullptr), id);
        // The classic and the font-less templates must gain a font too, as the checks on after
        // show.
        std::vector<BYTE> rewritten = SetDialogTemplateFont(bytes.data(), bytes.size(), L"MS UI Gothic", 12);
        ASSERT_FALSE(rewritten.empty()) << id;
        DialogTemplateInfo before, after;
        ASSERT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), before));
        ASSERT_TRUE(ReadDialogTemplate(rewritten.data(), rewritten.size(), after)) << id;
        EXPECT_EQ(before.itemCount, after.itemCount) << id;
        EXPECT_EQ(before.extended, after.extended) << id;
        EXPECT_TRUE(after.hasFont) << id;
        EXPECT_EQ(12, after.pointSize) << id;
        EXPECT_EQ(L"MS UI Gothic", after.faceName) << id;

        HWND original = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, NoProc, 0);
        HWND changed = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                  reinterpret_cast<LPCDLGTEMPLATEW>(rewritten.data()), nullptr, NoProc, 0);
        ASSERT_NE(nullptr, original) << id;
        ASSERT_NE(nullptr, changed) << id;
        LONG height = 0;
        // 12 points at 96 dpi is 12 × 96 / 72 = 16 pixels, stored negative as a character height.
        EXPECT_EQ(L"MS UI Gothic", FontFace(changed, height)) << id;
        EXPECT_EQ(-16, height) << id;  // 12 points at 96 dpi
        EXPECT_EQ(Text(original), Text(changed)) << id;
        // The same controls, ids and texts, in the same order.
        HWND a = GetWindow(original, GW_CHILD), b = GetWindow(changed, GW_CHILD);
        int count = 0;
        // Walks both child lists in lockstep and stops when either ends.
        for (; a && b; a = GetWindow(a, GW_HWNDNEXT), b = GetWindow(b, GW_HWNDNEXT), ++count) {
            EXPECT_EQ(GetDlgCtrlID(a), GetDlgCtrlID(b)) << id;
            EXPECT_EQ(Text(a), Text(b)) << id;
        }
        // Both lists ending together shows they have the same length.
        EXPECT_EQ(nullptr, a);
        EXPECT_EQ(nullptr, b);
        // Each template item made one child, so the count equals the header's item count.
        EXPECT_EQ(before.itemCount, count) << id;
        DestroyWindow(original);
        DestroyWindow(changed);
    }
}

TEST(DialogTemplate, ADamagedTemplateIsRefused)
{
    std::vector<BYTE> bytes = LoadDialogTemplate(GetModuleHandleW(nullptr), IDD_BINDING_TEST);
    DialogTemplateInfo info;
    ASSERT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), info));
    // Tries no bytes, 3, 20, half, and one short of totalSize; every cut must be refused.
    for (size_t cut : {size_t(0), size_t(3), size_t(20), bytes.size() / 2, info.totalSize - 1}) {
        EXPECT_FALSE(ReadDialogTemplate(bytes.data(), cut, info)) << cut;
        // An empty vector is how the rewrite refuses.
        EXPECT_TRUE(SetDialogTemplateFont(bytes.data(), cut, L"MS UI Gothic", 9).empty()) << cut;
    }
    // Loading gives an empty vector for an id the module has no dialog under.
    EXPECT_TRUE(LoadDialogTemplate(GetModuleHandleW(nullptr), 4242).empty());
}
