#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

class CActionLogReaderFilter;
class CActionLogRecord;
class CActionManager;
class CAppConfig;
class CAssetMasterDB;
class CGavelinDB;
class CPluginManagerSet;
class ITreeDataSource;
class CWindow;

// Node kinds of the navigation tree that the host list reads its hosts by.
enum HostListNodeKind : DWORD {
    HostListNodeAllHosts = 2,
    HostListNodeFoldersRoot = 3,
    HostListNodeFolder = 4,
    HostListNodeNetwork = 6,
    HostListNodeGroup = 8,
};

// What the host list and the action log view need of the program around them: the data store, the current folder and
// the action log (the document), the tree's selected node and the frame's answers (the frame), and the settings, the
// autorun switch, the asset master data, the plug-ins and a new action manager on them (the application's services,
// which the frame holds).
class CGavelinViewSite {
public:
    virtual ~CGavelinViewSite() = default;
    // Null when the program has no store.
    virtual CGavelinDB* GetStore() = 0;
    virtual GUID GetCurrentFolderId() = 0;
    // The kind and the record id of the tree's selected node; FALSE without a selected node or its record.
    virtual bool GetSelectedTreeNode(DWORD& kind, GUID& id) = 0;
    // The same of the drop-highlighted node: where hosts dragged from the list were dropped.
    virtual bool GetDropTreeNode(DWORD& kind, GUID& id) = 0;
    // What the trees of the choice dialogs the list opens are filled from (the frame's own tree data).
    virtual ITreeDataSource& GetTreeDataSource() = 0;
    virtual CAppConfig& GetConfig() = 0;
    virtual const CAssetMasterDB& GetAssetMaster() = 0;
    virtual CPluginManagerSet& GetPlugins() = 0;
    // The program was started with its autorun switch.
    virtual bool IsAutorun() = 0;
    // A manager for one run, on the application's settings, plug-in managers and asset master data.
    virtual std::unique_ptr<CActionManager> CreateActionManager() = 0;
    // Appends at most ActionLogMaxViewItems records of the action log in the settings' folder, newest first (the
    // document's read; this one reads the settings of GetConfig). S_FALSE when there is no log file.
    virtual HRESULT ReadActionLog(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter);
    // Goes on with `then` on the window's thread after `milliseconds`, from the message loop (a one-shot timer of the
    // window); answers the timer's id for the window's CancelAfter. The stand-ins of the tests record the delay and
    // go on at once.
    virtual UINT_PTR Delay(CWindow& window, DWORD milliseconds, std::function<void()> then);

    // The frame's part. Each is carried out after the caller has returned, since each comes from inside the frame's
    // own work: its creation (the first two) or its answer to the system (the third).
    // After the list's first update: the tree is rebuilt, a status check of every host starts, and the all-hosts node
    // is selected and listed.
    virtual void RequestFirstListing() = 0;
    // The program ends (after an autorun start without the resident option).
    virtual void CloseProgram() = 0;
    // The linked actions started by IHostList::RunLinkedActions with this trigger have ended.
    virtual void LinkedActionsDone(LPARAM trigger) = 0;
};
