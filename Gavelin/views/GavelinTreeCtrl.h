#pragma once
#include "ui/ScopedGdi.h"
#include "ui/Window.h"

#include "GavelinDropTarget.h"
#include "GavelinTreeItem.h"
#include "TreeDataSource.h"
#include "TreeRules.h"

#include <commctrl.h>

class CFolder;
class CGroup;
class CNetwork;

// The navigation tree: the product root, all hosts, the folder hierarchy (optionally with its hosts), the networks,
// the groups A to Z and the action log. Which of them is set by the node mask before the window is created. Every node
// owns a CGavelinTreeItem as its item data.
class CGavelinTreeCtrl : public CWindow {
public:
    enum : UINT { ID_DRAG_SCROLL_TIMER = 1 };

    CGavelinTreeCtrl();
    ~CGavelinTreeCtrl() override;

    virtual bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);
    void SetDataSource(ITreeDataSource* source) { m_source = source; }

    void Rebuild();
    HTREEITEM InsertTopNode(HTREEITEM parent, DWORD kind);
    HTREEITEM FindTopNode(DWORD kind) const;
    HTREEITEM FindFolderNode(const GUID& folderId) const;
    HTREEITEM FindLogFolderNode(const GUID& logFolderId) const;
    void SelectFolderNode(const GUID& folderId);
    BOOL AddFolderNode(const CFolder& folder);
    HTREEITEM UpdateFolderNode(HTREEITEM node, const CFolder& folder);
    HTREEITEM UpdateNetworkNode(HTREEITEM node, const CNetwork& network);
    HTREEITEM UpdateGroupNode(HTREEITEM node, const CGroup& group);
    void DeleteFolderNode();
    BOOL AddNetworkNode(const CNetwork& network);
    void DeleteNode();

    // The record of a node (null for none), the selected node and the drop-highlighted node.
    CGavelinTreeItem* GetItemRecord(HTREEITEM node) const;
    HTREEITEM GetSelectedNode() const { return TreeView_GetSelection(m_hWnd); }
    HTREEITEM GetDropHighlightNode() const { return TreeView_GetDropHilight(m_hWnd); }
    std::wstring GetNodeText(HTREEITEM node) const;

    DWORD m_nodeMask = TreeMaskMainWindow;
    UINT_PTR m_dragScrollTimer = 0;
    CGavelinDropTarget m_dropTarget;

    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HTREEITEM InsertNode(HTREEITEM parent, const std::wstring& text, const GUID& id, DWORD kind);
    void FillFolders(HTREEITEM foldersRoot);
    void FillNetworks(HTREEITEM node);
    void FillGroups(HTREEITEM node);
    void FillLogFolders(HTREEITEM node);
    HTREEITEM FindNode(HTREEITEM start, DWORD kind, const GUID& id) const;
    void DeleteRecords(HTREEITEM node);
    void DeleteEverything();
    void ShowContextMenu(POINT screenPoint);
    void OnDragScrollTimer();
    void BeginDrag(HTREEITEM node);
    void ReportError(UINT messageId, HRESULT hr);

    ITreeDataSource* m_source = nullptr;
    ScopedImageList m_images;  // the tree only borrows it
};
