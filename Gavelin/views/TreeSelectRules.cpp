/*
 * Tests which node kinds each choice dialog takes, and computes where the dialog's tree and
 * buttons go for a given client size and DPI.
 */
#include "TreeSelectRules.h"

#include "GavelinTreeItem.h"

bool IsFolderChoiceKind(DWORD kind)
{
    return kind == TreeNodeFoldersRoot || kind == TreeNodeFolder;
}

bool IsHostChoiceKind(DWORD kind)
{
    return kind == TreeNodeHost;
}

TreeSelectLayout LayoutTreeSelect(SIZE client, SIZE okSize, SIZE cancelSize, int dpiX, int dpiY)
{
    TreeSelectLayout layout = {};
    const int side = MulDiv(dpiY, 10, 96);
    const int band = MulDiv(dpiY, 50, 96);
    layout.tree = {side, band, client.cx - side, client.cy - band};
    // On a client too small for the margins, the tree collapses to zero width or height instead of
    // becoming a reversed rectangle. For example, at 96 dpi a client 15 wide gives right 5, which
    // is raised to left 10.
    if (layout.tree.right < layout.tree.left) layout.tree.right = layout.tree.left;
    if (layout.tree.bottom < layout.tree.top) layout.tree.bottom = layout.tree.top;

    const int edgeX = MulDiv(dpiX, 10, 96);
    const int edgeY = MulDiv(dpiY, 10, 96);
    const int gap = MulDiv(dpiX, 5, 96);
    layout.cancel.right = client.cx - edgeX;
    layout.cancel.left = layout.cancel.right - cancelSize.cx;
    layout.cancel.bottom = client.cy - edgeY;
    layout.cancel.top = layout.cancel.bottom - cancelSize.cy;
    // OK is placed from Cancel's left edge, so it moves with Cancel whatever the client width.
    layout.ok.right = layout.cancel.left - gap;
    layout.ok.left = layout.ok.right - okSize.cx;
    layout.ok.top = layout.cancel.top;
    layout.ok.bottom = layout.ok.top + okSize.cy;
    return layout;
}
