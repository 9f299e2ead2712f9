/*
 * Table-driven tests of the rules used by the application and its tree: the view chosen for each
 * node kind, the autorun switch and its Run value, the bitmap strips picked for a DPI, captions,
 * images and context submenus per node kind, and drag-and-drop over the tree. In each table, the
 * row's key is streamed into the failure message. Two tests build a CGavelinApp and route commands
 * through CommandRoute. One checks that Help and About are enabled and that About shows a version
 * line. The other checks that hhctrl.ocx loads on the first help command and is released only by
 * ExitInstance.
 */
#include "app/AppRules.h"
#include "app/GavelinApp.h"
#include "res/Resource.h"
#include "testing/DialogDriver.h"
#include "testing/RecordingCmdUI.h"
#include "views/GavelinTreeItem.h"
#include "views/TreeRules.h"

#include <gtest/gtest.h>

namespace {

// Two GUIDs that differ only in their first field; pairing kA with itself gives the "onto itself"
// drop row.
const GUID kA = {1, 0, 0, {0}};
const GUID kB = {2, 0, 0, {0}};

}  // namespace

TEST(AppRules, NodeKindChoosesTheView)
{
    const struct {
        DWORD kind;
        int view;
    } cases[] = {{TreeNodeRoot, 1},         {TreeNodeAllHosts, 0},   {TreeNodeFoldersRoot, 0}, {TreeNodeFolder, 0},
                 {TreeNodeNetworksRoot, 2}, {TreeNodeNetwork, 0},    {TreeNodeGroupsRoot, 2},  {TreeNodeGroup, 0},
                 {TreeNodeHost, 0},         {TreeNodeLogRoot, 2},    {TreeNodeLogEntry, 3},    {99, 0}};
    // Kind 99 is no node kind and falls back to view 0, like the plain nodes.
    for (const auto& c : cases) EXPECT_EQ(c.view, ViewIndexForNodeKind(c.kind)) << c.kind;
}

TEST(AppRules, AutorunSwitchCountsAnywhereWithCase)
{
    const struct {
        const wchar_t* commandLine;
        bool autorun;
    } cases[] = {{L"Gavelin.exe /autorun", true},     {L"\"C:\\a b\\Gavelin.exe\" /autorun", true},
                 {L"Gavelin.exe x/autoruny", true},  {L"Gavelin.exe", false},
                 {L"Gavelin.exe /AUTORUN", false},    {L"Gavelin.exe /Autorun", false},
                 {L"Gavelin.exe autorun", false}};
    // The switch counts as a case-sensitive substring anywhere in the line: "x/autoruny" matches,
    // while "/AUTORUN", "/Autorun" and "autorun" without the slash do not.
    for (const auto& c : cases) EXPECT_EQ(c.autorun, HasAutorunSwitch(c.commandLine)) << c.commandLine;
}

TEST(AppRules, RunValueQuotesAPathWithABlank)
{
    // The path is quoted only when it contains a blank, then " /autorun" is appended.
    EXPECT_EQ(L"C:\\Gavelin\\Gavelin.exe /autorun", AutorunCommand(L"C:\\Gavelin\\Gavelin.exe"));
    EXPECT_EQ(L"\"C:\\Program Files\\Gavelin\\Gavelin.exe\" /autorun",
              AutorunCommand(L"C:\\Program Files\\Gavelin\\Gavelin.exe"));
    // In these cases, the entry is wanted when either argument is non-zero, and not wanted only
    // for 0 and 0.
    EXPECT_TRUE(WantsAutorunEntry(0x1, 0));
    EXPECT_TRUE(WantsAutorunEntry(0, 1));
    EXPECT_FALSE(WantsAutorunEntry(0, 0));
}

// What the background run writes of a finished item: a status check that ran gives its power status and the addresses
// it changed; an asset update that succeeded its properties; nothing else, and nothing of an item that did not run
// to its end (a status check of an unreached host is cancelled, one in a plug-in call when the run was stopped is cut
// short; an asset update of a host known to be off skipped).

TEST(AppRules, PictureStripsByDpi)
{
    const struct {
        int dpi;
        UINT toolbar, disabled, tree;
    } cases[] = {{96, 312, 313, 314},  {120, 201, 204, 215}, {144, 192, 193, 191}, {192, 202, 205, 216},
                 {240, 203, 206, 217}, {100, 312, 313, 314}, {300, 203, 206, 217}};
    // A DPI between or beyond the listed steps maps to a step: 100 gives the 96 strips (312, 313,
    // 314), and 300 gives the 240 strips (203, 206, 217).
    for (const auto& c : cases) {
        EXPECT_EQ(c.toolbar, ToolbarBitmapForDpi(c.dpi, false)) << c.dpi;
        EXPECT_EQ(c.disabled, ToolbarBitmapForDpi(c.dpi, true)) << c.dpi;
        EXPECT_EQ(c.tree, TreeBitmapForDpi(c.dpi)) << c.dpi;
    }
}

TEST(TreeRules, CaptionsImagesAndMenusByKind)
{
    const struct {
        DWORD kind;
        UINT caption;
        int image;
        int submenu;
    } cases[] = {{TreeNodeRoot, 2081, 0, 0},         {TreeNodeAllHosts, 2077, 1, 0}, {TreeNodeFoldersRoot, 2079, 3, 1},
                 {TreeNodeFolder, 0, 3, 1},          {TreeNodeNetworksRoot, 2080, 5, 2}, {TreeNodeNetwork, 0, 5, 2},
                 {TreeNodeGroupsRoot, 2078, 2, 3},   {TreeNodeGroup, 0, 2, 3},       {TreeNodeHost, 0, 1, 0},
                 {TreeNodeLogRoot, 2097, 6, 0},      {TreeNodeLogEntry, 0, 7, 4},    {0, 0, 0, 0}};
    // Kinds with a name of their own (folder, network, group, host, log entry) have caption 0, and
    // kind 0 gets 0 for caption, image and submenu.
    for (const auto& c : cases) {
        EXPECT_EQ(c.caption, TopNodeCaptionId(c.kind)) << c.kind;
        EXPECT_EQ(c.image, TreeNodeImage(c.kind)) << c.kind;
        EXPECT_EQ(c.submenu, TreeContextSubmenu(c.kind)) << c.kind;
    }
}

TEST(TreeRules, NamedNodeCaptionTakesTheCommentOnlyWhenThereIsOne)
{
    // An empty comment drops the bracketed part, and a non-empty one fills the format's second %s.
    EXPECT_EQ(L"本社", NamedNodeCaption(L"%s (%s)", L"本社", L""));
    EXPECT_EQ(L"本社 (東京)", NamedNodeCaption(L"%s (%s)", L"本社", L"東京"));
    // Names are text, never a format.
    EXPECT_EQ(L"%s%d (%n)", NamedNodeCaption(L"%s (%s)", L"%s%d", L"%n"));
}

TEST(TreeRules, DropRules)
{
    // The two flags mark folder data and host data, and data with neither flag counts as foreign.
    const TreeDragData folder{true, false}, hosts{false, true}, other{false, false};
    const struct {
        const char* name;
        TreeDragData data;
        DWORD draggedKind;
        GUID draggedId;
        DWORD targetKind;
        GUID targetId;
        DWORD effect;
        UINT command;
    } cases[] = {
        {"folder onto another folder", folder, TreeNodeFolder, kA, TreeNodeFolder, kB, DROPEFFECT_MOVE, ID_DROP_FOLDER},
        {"folder onto the folders root", folder, TreeNodeFolder, kA, TreeNodeFoldersRoot, GUID_NULL, DROPEFFECT_MOVE,
         ID_DROP_FOLDER},
        {"folder onto itself", folder, TreeNodeFolder, kA, TreeNodeFolder, kA, DROPEFFECT_NONE, ID_DROP_FOLDER},
        {"folder onto a network", folder, TreeNodeFolder, kA, TreeNodeNetwork, kB, DROPEFFECT_NONE, 0},
        {"root dragged onto a folder", folder, TreeNodeRoot, GUID_NULL, TreeNodeFolder, kB, DROPEFFECT_NONE,
         ID_DROP_FOLDER},
        {"all hosts dragged onto a folder", folder, TreeNodeAllHosts, GUID_NULL, TreeNodeFolder, kB, DROPEFFECT_NONE,
         ID_DROP_FOLDER},
        {"hosts onto a folder", hosts, TreeNodeNetwork, kA, TreeNodeFolder, kB, DROPEFFECT_MOVE, ID_DROP_HOSTS},
        {"hosts onto the folders root", hosts, TreeNodeAllHosts, GUID_NULL, TreeNodeFoldersRoot, GUID_NULL,
         DROPEFFECT_MOVE, ID_DROP_HOSTS},
        {"hosts onto a group", hosts, TreeNodeFolder, kA, TreeNodeGroup, kB, DROPEFFECT_NONE, 0},
        {"hosts onto a network", hosts, TreeNodeFolder, kA, TreeNodeNetwork, kB, DROPEFFECT_NONE, 0},
        {"hosts onto a host", hosts, TreeNodeFolder, kA, TreeNodeHost, kB, DROPEFFECT_NONE, 0},
        {"no node under the point", folder, TreeNodeFolder, kA, 0, GUID_NULL, DROPEFFECT_NONE, 0},
        {"foreign data", other, TreeNodeFolder, kA, TreeNodeFolder, kB, DROPEFFECT_NONE, 0},
    };
    for (const auto& c : cases) {
        // The command depends only on the data and the target kind, so rows such as "folder onto
        // itself" still name ID_DROP_FOLDER although their effect is none.
        EXPECT_EQ(c.effect, TreeDropEffect(c.data, c.draggedKind, c.draggedId, c.targetKind, c.targetId)) << c.name;
        EXPECT_EQ(c.command, TreeDropCommand(c.data, c.targetKind)) << c.name;
    }
}

TEST(Application, HelpAndAboutAreOfferedAndAboutOpensTheAboutBox)
{
    CGavelinApp app;
    CommandRoute route{&app};
    for (UINT id : {ID_HELP_CONTENTS, ID_APP_ABOUT}) {
        RecordingCmdUI probe(id);
        RouteCommandUI(route, probe, true);
        EXPECT_EQ(1, probe.enabled) << id;
        EXPECT_TRUE(app.HasCommand(id)) << id;
    }
    // The box is closed as soon as it has shown its version line.
    DialogDriver::OpenedDialogRecorder about(IDD_ABOUT, IDC_ABOUT_VERSION);
    // The recorder closes the box once its version field has shown text, so this modal command
    // returns.
    EXPECT_TRUE(RouteCommand(route, ID_APP_ABOUT));
    ASSERT_EQ(1u, about.texts.size());
    // Position 0 means the version text starts with "Version ".
    EXPECT_EQ(0u, about.texts[0].find(L"Version ")) << about.texts[0];
}

TEST(Application, HtmlHelpStaysLoadedFromTheFirstHelpCommandToTheProgramsEnd)
{
    // Precondition: the HTML Help library is not loaded in the test process before the app exists.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"hhctrl.ocx"));
    CGavelinApp app;
    CommandRoute route{&app};
    // No help file lies beside the test program: the help opens nothing, the library is loaded all the same.
    EXPECT_TRUE(RouteCommand(route, ID_HELP_CONTENTS));
    EXPECT_NE(nullptr, GetModuleHandleW(L"hhctrl.ocx"));
    // A second help command leaves the library loaded.
    EXPECT_TRUE(RouteCommand(route, ID_HELP_CONTENTS));
    app.ExitInstance();
    // Only ExitInstance releases the library.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"hhctrl.ocx"));
}
