#pragma once
#include "ui/OleDragDrop.h"

#include <commctrl.h>

class CGavelinTreeCtrl;

// The navigation tree's drop target: folders onto folders, hosts onto folders; the drop becomes a command to the
// application's main window, which finds the source as the tree's selected node and the target as its drop-highlighted
// node.
class CGavelinDropTarget : public CDropTargetBase {
public:
    explicit CGavelinDropTarget(CGavelinTreeCtrl& tree) : m_tree(tree) {}
    ~CGavelinDropTarget() override = default;

protected:
    DWORD OnDragEnter(IDataObject* data, DWORD keyState, POINT point) override;
    DWORD OnDragOver(IDataObject* data, DWORD keyState, POINT point) override;
    void OnDragLeave() override;
    BOOL OnDrop(IDataObject* data, DWORD effect, POINT point) override;

private:
    HTREEITEM HighlightAt(POINT screenPoint);

    CGavelinTreeCtrl& m_tree;
};
