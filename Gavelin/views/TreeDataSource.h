#pragma once
#include <windows.h>

#include <vector>

class CGavelinDB;
class CLogFolder;

// Where a navigation tree takes its data from and where it reports a failure: the main window answers with its
// document's store; a selection dialog with the same.
class ITreeDataSource {
public:
    // Null when there is no store (the tree then reports E_DATABASE_NOT_AVAILABLE).
    virtual CGavelinDB* GetTreeStore() = 0;
    virtual HRESULT GetTreeLogFolders(std::vector<CLogFolder>& folders) = 0;
    // A failure during a fill: the message of the 13000 block and the result, to be shown over owner (the window the
    // tree stands in: the main window, or the selection dialog whose tree it is).
    virtual void ReportTreeError(HWND owner, UINT messageId, HRESULT hr) = 0;

protected:
    ~ITreeDataSource() = default;
};
