/*
 * Drives host and folder drags over the tree's drop target in a fully opened main window, and
 * checks which nodes accept each drag and where dropped hosts end up. DropFixture fills a store
 * with two nested folders, three hosts and a network, opens the frame and selects 東京 so the list
 * shows its hosts. TreeDrag calls DragEnter, DragOver and Drop directly on the tree's IDropTarget.
 * The data object carries only a format, so the hosts that move are taken from the list's selected
 * rows. Each test therefore selects rows first, then drags, then compares the store and the
 * listing.
 */
#include "app/MainFrame.h"
#include "model/Host.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "testing/RemoteControls.h"
#include "ui/GuiApp.h"
#include "ui/OleDragDrop.h"
#include "views/TreeRules.h"
#include "TestData.h"
#include "TestFrame.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The real main window over 東京 (three hosts), 大阪 below it and a network; the application object makes the frame
// the main window, where the tree's drop target sends its commands.
struct DropFixture : TestFrame {
    CGuiApp app;
    CFolder tokyo, osaka;

    DropFixture()
    {
        // Everything is written to the store before Open, so the window's first listing already
        // includes both folders, the hosts and the network.
        CGavelinRegistryDB store(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
        EXPECT_EQ(S_OK, store.Initialize());
        tokyo.FolderName = L"東京";
        EXPECT_EQ(S_OK, store.AddFolder(tokyo));
        osaka.FolderName = L"大阪";
        // AddFolder has filled tokyo.FolderId, which makes 大阪 a child of 東京; the folder-drag test
        // relies on this nesting.
        osaka.ParentFolderId = tokyo.FolderId;
        EXPECT_EQ(S_OK, store.AddFolder(osaka));
        for (const wchar_t* name : {L"pc-1", L"pc-2", L"pc-3"}) {
            CHost host;
            host.DisplayName = host.HostName = name;
            host.FolderId = tokyo.FolderId;
            host.PowerCheckMethod = PowerCheckNone;
            EXPECT_EQ(S_OK, store.AddHost(host));
        }
        CNetwork network;
        network.NetworkName = L"192.168.1.0/24";
        network.NetworkAddress = 0xC0A80100;
        network.SubnetMask = 0xFFFFFF00;
        // The network gives the networks root a child node, which the host test uses as a node
        // that must refuse hosts.
        EXPECT_EQ(S_OK, store.AddNetwork(network));
        Open();
        // The window's first listing (tree rebuilt, all hosts selected) comes through its queue.
        PumpUntil([this] { return Tree().GetSelectedNode() && Tree().GetSelectedNode() == Tree().FindTopNode(TreeNodeAllHosts); });
        // Clears any follow-up messages from the first listing before the selection changes.
        PumpPending();
        // Selecting 東京 makes the list show its three hosts. Expanding both nodes makes their
        // children visible, so label rectangles for 大阪 and the network node can be measured.
        Select(Tree().FindFolderNode(tokyo.FolderId));
        TreeView_Expand(Tree().m_hWnd, Tree().FindFolderNode(tokyo.FolderId), TVE_EXPAND);
        TreeView_Expand(Tree().m_hWnd, Tree().FindTopNode(TreeNodeNetworksRoot), TVE_EXPAND);
        PumpPending();
    }
    ~DropFixture() { Close(); }

    CGavelinTreeCtrl& Tree() { return frame->Tree(); }
    HWND List() { return GetDlgItem(frame->m_hWnd, IDW_PANE_FIRST); }
    std::vector<std::wstring> ListedNames()
    {
        std::vector<std::wstring> names;
        // Reads one column per row and sorts, so comparisons do not depend on the list's row
        // order.
        for (const auto& row : GuiDriver::ReadList(List(), 1)) names.push_back(row[0]);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::wstring> StoredNamesIn(const GUID& folder)
    {
        std::vector<CHost> hosts;
        // Reads the store directly rather than the view, so a test can check the stored result
        // apart from what the list shows.
        EXPECT_EQ(S_OK, document->GetStore()->GetHostsInFolder(folder, hosts));
        std::vector<std::wstring> names;
        for (const CHost& host : hosts) names.push_back(host.DisplayName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The middle of a node's label in screen coordinates, as a drag over it reports it.
    POINTL PointOf(HTREEITEM node)
    {
        RECT label = {};
        TreeView_GetItemRect(Tree().m_hWnd, node, &label, TRUE);
        POINT point = {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        // IDropTarget receives screen coordinates, so the client point is converted first.
        ClientToScreen(Tree().m_hWnd, &point);
        return {point.x, point.y};
    }
};

// A drag of one kind over the tree's registered drop target, through its IDropTarget as the platform's loop calls it.
class TreeDrag {
public:
    // Holds the tree's drop target by reference, so the tree must outlive the drag.
    TreeDrag(CGavelinTreeCtrl& tree, CLIPFORMAT format)
        : m_target(tree.m_dropTarget), m_data(CSingleFormatDataObject::Create(format, std::vector<BYTE>(4, 0)))
    {
    }
    ~TreeDrag()
    {
        // A drag still over the tree gets DragLeave, which keeps a half-finished drag from
        // carrying its state into the next step.
        if (m_inside) m_target.DragLeave();
        m_data->Release();
    }
    // The first call enters and later calls move, as the platform's loop does. MOVE is offered
    // each time, and the target's choice comes back in the returned effect.
    DWORD Over(POINTL point)
    {
        DWORD effect = DROPEFFECT_MOVE;
        if (!m_inside) {
            m_inside = true;
            m_target.DragEnter(m_data, MK_LBUTTON, point, &effect);
        } else {
            m_target.DragOver(MK_LBUTTON, point, &effect);
        }
        return effect;
    }
    DWORD Drop(POINTL point)
    {
        DWORD effect = DROPEFFECT_MOVE;
        // Drop ends the drag without a DragLeave, so the destructor must not send one afterwards.
        m_inside = false;
        m_target.Drop(m_data, MK_LBUTTON, point, &effect);
        return effect;
    }

private:
    IDropTarget& m_target;
    CSingleFormatDataObject* m_data;
    bool m_inside = false;
};

}  // namespace

TEST(HostDrop, RowsDroppedOnAFolderOfTheTreeMoveThere)
{
    DropFixture fixture;
    CGavelinTreeCtrl& tree = fixture.Tree();
    ASSERT_EQ((std::vector<std::wstring>{L"pc-1", L"pc-2", L"pc-3"}), fixture.ListedNames());
    ASSERT_TRUE(GuiDriver::SelectListRows(fixture.List(), {0, 2}));
    // The names are taken from the selected row positions, because the list's order need not match
    // the sorted names.
    const std::vector<std::wstring> rows = {GuiDriver::ReadList(fixture.List(), 1)[0][0],
                                            GuiDriver::ReadList(fixture.List(), 1)[2][0]};

    TreeDrag drag(tree, HostListClipboardFormat());
    // Hosts are taken only by the folders root and the folders.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag.Over(fixture.PointOf(tree.FindTopNode(TreeNodeAllHosts))));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE),
              drag.Over(fixture.PointOf(TreeView_GetChild(tree.m_hWnd, tree.FindTopNode(TreeNodeNetworksRoot)))));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), drag.Over(fixture.PointOf(tree.FindTopNode(TreeNodeFoldersRoot))));
    const POINTL osaka = fixture.PointOf(tree.FindFolderNode(fixture.osaka.FolderId));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), drag.Over(osaka));
    // Drop's effect is not checked; the outcome is read from the store below.
    drag.Drop(osaka);

    std::vector<std::wstring> moved = rows;
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, fixture.StoredNamesIn(fixture.osaka.FolderId));
    // Two of the three hosts moved, so one is left. The refreshed list must match the store.
    EXPECT_EQ(1u, fixture.StoredNamesIn(fixture.tokyo.FolderId).size());
    EXPECT_EQ(fixture.StoredNamesIn(fixture.tokyo.FolderId), fixture.ListedNames());
    // The drop highlight is gone, and the tree's selection (the list's folder) stays.
    EXPECT_EQ(nullptr, tree.GetDropHighlightNode());
    EXPECT_EQ(tree.FindFolderNode(fixture.tokyo.FolderId), tree.GetSelectedNode());
}

TEST(HostDrop, RowsDroppedOnTheFoldersRootGoToTheTopLevelAndOnAllHostsNowhere)
{
    DropFixture fixture;
    CGavelinTreeCtrl& tree = fixture.Tree();
    ASSERT_TRUE(GuiDriver::SelectListRows(fixture.List(), {1}));
    const std::wstring row = GuiDriver::ReadList(fixture.List(), 1)[1][0];
    {
        TreeDrag drag(tree, HostListClipboardFormat());
        const POINTL allHosts = fixture.PointOf(tree.FindTopNode(TreeNodeAllHosts));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag.Over(allHosts));
        // The drop is sent even though it was refused, to confirm it changes nothing: all three
        // hosts stay in 東京.
        drag.Drop(allHosts);
    }
    EXPECT_EQ(3u, fixture.StoredNamesIn(fixture.tokyo.FolderId).size());
    {
        TreeDrag drag(tree, HostListClipboardFormat());
        const POINTL root = fixture.PointOf(tree.FindTopNode(TreeNodeFoldersRoot));
        drag.Over(root);
        drag.Drop(root);
    }
    // GUID_NULL stands for the top level, so the one dropped host is stored there and 東京 lists
    // two.
    EXPECT_EQ(std::vector<std::wstring>{row}, fixture.StoredNamesIn(GUID_NULL));
    EXPECT_EQ(2u, fixture.ListedNames().size());
}

TEST(HostDrop, AFolderDragIsTakenOnlyByAnotherFolder)
{
    DropFixture fixture;
    CGavelinTreeCtrl& tree = fixture.Tree();
    // The dragged folder is the tree's selected node: 東京.
    TreeDrag drag(tree, FolderClipboardFormat());
    // Dropping a folder onto itself is refused.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag.Over(fixture.PointOf(tree.FindFolderNode(fixture.tokyo.FolderId))));
    // Onto its own child: offered; the store refuses such a move.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), drag.Over(fixture.PointOf(tree.FindFolderNode(fixture.osaka.FolderId))));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), drag.Over(fixture.PointOf(tree.FindTopNode(TreeNodeFoldersRoot))));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag.Over(fixture.PointOf(tree.FindTopNode(TreeNodeAllHosts))));
    // The groups root refuses a folder, just as All Hosts does.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag.Over(fixture.PointOf(tree.FindTopNode(TreeNodeGroupsRoot))));
}
