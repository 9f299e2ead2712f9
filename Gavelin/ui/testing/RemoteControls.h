#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Reads of the common controls of another program whose messages carry pointers the system does not carry across
// processes: the driver lends the control memory in its own process (RemoteBuffer).
namespace GuiDriver {

struct TreeNode {
    int depth;
    std::wstring text;
};
// Every node of a tree view, depth first, with the texts it shows.
std::vector<TreeNode> ReadTree(HWND tree);
// The texts from a root node of a tree view down to its selected node; empty when no node is selected.
std::vector<std::wstring> ReadSelectedTreePath(HWND tree);
// Selects the node at this path of texts from a root node, as a click on it would (the tree tells its parent); throws
// Failure naming the level where the path broke and the nodes found there.
void SelectTreeNode(HWND tree, const std::vector<std::wstring>& path);
// Every row of a list view: the texts of its first columns.
std::vector<std::vector<std::wstring>> ReadList(HWND list, int columns);
// Makes exactly these rows of a list view selected (the first of them focused), as a user's clicks would; false when
// a row is out of range or a message failed.
bool SelectListRows(HWND list, const std::vector<int>& rows);
// The text of a pane of a status bar.
std::wstring ReadStatusText(HWND statusBar, int pane);
// The texts of a tab control's tabs.
std::vector<std::wstring> ReadTabs(HWND tabs);
// An IP address control's address (host byte order) and how many of its fields are filled; false when it did not
// answer.
bool ReadIpAddress(HWND control, DWORD& address, int& filledFields);

}  // namespace GuiDriver
