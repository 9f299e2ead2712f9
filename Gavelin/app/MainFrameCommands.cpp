// The main window's organising commands: folders, networks and groups on the navigation tree's caret node, and the
// settings and data files.
#include "MainFrame.h"

#include "GavelinDoc.h"
#include "TreeCommandRules.h"
#include "base/ProgramPaths.h"
#include "base/ResourceString.h"
#include "config/AppConfig.h"
#include "dialogs/ErrorMessageBox.h"
#include "dialogs/FolderEditDlg.h"
#include "dialogs/GavelinConfigSheet.h"
#include "dialogs/GroupEditDlg.h"
#include "dialogs/ImportHostsSheet.h"
#include "dialogs/NetworkEditDlg.h"
#include "dialogs/StoreEditRules.h"
#include "model/GavelinData.h"
#include "model/ResultCodes.h"
#include "res/Resource.h"
#include "ui/FileDialogSeam.h"
#include "ui/GuiApp.h"
#include "ui/MessageBoxSeam.h"
#include "ui/View.h"
#include "views/GavelinFolderSelectDlg.h"
#include "xml/AppConfigXmlSerializer.h"
#include "xml/GavelinDataXmlSerializer.h"

namespace {

// Failures shown in the error box.
constexpr UINT kDataExportFailed = 13000;
constexpr UINT kDataImportFailed = 13001;
constexpr UINT kFolderCreateFailed = 13007;
constexpr UINT kNetworkCreateFailed = 13008;
constexpr UINT kFolderDeleteFailed = 13010;
constexpr UINT kNetworkDeleteFailed = 13012;
constexpr UINT kSettingsExportFailed = 13014;
constexpr UINT kFolderReadFailed = 13018;
constexpr UINT kNetworkReadFailed = 13023;
constexpr UINT kSettingsImportFailed = 13025;
constexpr UINT kFolderMoveFailed = 13029;
constexpr UINT kFolderUpdateFailed = 13033;
constexpr UINT kNetworkUpdateFailed = 13035;
constexpr UINT kGroupReadFailed = 13036;
constexpr UINT kGroupUpdateFailed = 13037;

bool AskYesNo(HWND owner, UINT questionId)
{
    return ShowMessageBox(owner, LoadResourceString(questionId), GetAppName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

bool CMainFrame::IsTreeNodeCommandOffered(UINT id) const
{
    const CGavelinTreeCtrl& tree = const_cast<CMainFrame*>(this)->Tree();
    const CGavelinTreeItem* record = tree.m_hWnd ? tree.GetItemRecord(tree.GetSelectedNode()) : nullptr;
    return IsTreeNodeCommandEnabled(id, record ? record->Kind : 0);
}

bool CMainFrame::GetCaretNode(HTREEITEM& node, CGavelinTreeItem& record)
{
    node = Tree().GetSelectedNode();
    const CGavelinTreeItem* found = Tree().GetItemRecord(node);
    if (!found) return false;
    record = *found;
    return true;
}

template <typename Record>
bool CMainFrame::ReadCaretRecord(HRESULT (CGavelinDB::*read)(const GUID&, Record&), UINT failure, CaretTarget& target,
                                 Record& record)
{
    if (!GetCaretNode(target.Node, target.Record)) return false;
    target.Store = m_doc.GetStore();
    return Succeeded(target.Store ? (target.Store->*read)(target.Record.Id, record) : E_DATABASE_NOT_AVAILABLE, failure);
}

bool CMainFrame::Succeeded(HRESULT hr, UINT failure)
{
    if (SUCCEEDED(hr)) return true;
    ShowErrorMessage(m_hWnd, failure, hr);
    return false;
}

void CMainFrame::UpdateCaretNode(const CaretTarget& target, const std::function<void(HTREEITEM)>& update)
{
    HTREEITEM still = Tree().GetSelectedNode() == target.Node ? target.Node : nullptr;
    const CGavelinTreeItem* now = Tree().GetItemRecord(still);
    if (now && now->Kind == target.Record.Kind && IsEqualGUID(now->Id, target.Record.Id)) {
        update(still);
    } else {
        Tree().Rebuild();
    }
}

bool CMainFrame::EditFolderName(int mode, CFolder& folder, const std::function<HRESULT()>& store, UINT failure)
{
    return EditUntilStored(
        [&] {
            // Opened again after a refusal, on the name as the user left it.
            CFolderEditDlg dialog(mode, m_hWnd);
            dialog.m_folderName = folder.FolderName;
            if (dialog.DoModal() != IDOK) return false;
            folder.FolderName = dialog.m_folderName;
            return true;
        },
        store, [&](HRESULT hr) { ShowErrorMessage(m_hWnd, failure, hr); });
}

void CMainFrame::OnNewFolder(UINT)
{
    CaretTarget target;
    if (!GetCaretNode(target.Node, target.Record)) return;
    CFolder folder;
    folder.ParentFolderId = target.Record.Id;  // GUID_NULL on the folders root: a top-level folder
    folder.FolderAttribute = 0;
    const auto add = [&] {
        CGavelinDB* store = m_doc.GetStore();
        return store ? store->AddFolder(folder) : E_DATABASE_NOT_AVAILABLE;
    };
    if (!EditFolderName(CFolderEditDlg::CreateFolder, folder, add, kFolderCreateFailed)) return;
    UpdateCaretNode(target, [&](HTREEITEM) { Tree().AddFolderNode(folder); });
}

void CMainFrame::OnFolderProperties(UINT)
{
    CaretTarget target;
    CFolder folder;
    if (!ReadCaretRecord(&CGavelinDB::GetFolder, kFolderReadFailed, target, folder)) return;
    const auto update = [&] { return target.Store->UpdateFolder(folder); };
    if (!EditFolderName(CFolderEditDlg::FolderProperties, folder, update, kFolderUpdateFailed)) return;
    UpdateCaretNode(target, [&](HTREEITEM node) { Tree().UpdateFolderNode(node, folder); });
}

void CMainFrame::OnDeleteFolder(UINT)
{
    CaretTarget target;
    CFolder folder;
    if (!ReadCaretRecord(&CGavelinDB::GetFolder, kFolderReadFailed, target, folder)) return;
    if (!AskYesNo(m_hWnd, IDS_DELETE_FOLDER_QUESTION)) return;
    if (!Succeeded(target.Store->DeleteFolder(folder.FolderId, TRUE), kFolderDeleteFailed)) {
        // The store undoes nothing: a delete that failed half-way has removed part of the subtree, which the tree
        // must not go on showing.
        Tree().Rebuild();
        return;
    }
    UpdateCaretNode(target, [&](HTREEITEM) { Tree().DeleteFolderNode(); });
}

void CMainFrame::OnMoveFolder(UINT)
{
    CaretTarget target;
    CFolder folder;
    if (!ReadCaretRecord(&CGavelinDB::GetFolder, kFolderReadFailed, target, folder)) return;
    CGavelinFolderSelectDlg dialog(this, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    // The store refuses a move into the folder itself or below it.
    if (!Succeeded(target.Store->MoveFolder(folder.FolderId, dialog.GetSelectedId()), kFolderMoveFailed)) return;
    Tree().Rebuild();
    Tree().SelectFolderNode(folder.FolderId);
}

void CMainFrame::OnDropFolder(UINT)
{
    CaretTarget dragged;
    CFolder folder;
    if (!ReadCaretRecord(&CGavelinDB::GetFolder, kFolderReadFailed, dragged, folder)) return;
    const CGavelinTreeItem* target = Tree().GetItemRecord(Tree().GetDropHighlightNode());
    if (!target) return;
    if (!Succeeded(dragged.Store->MoveFolder(dragged.Record.Id, target->Id), kFolderMoveFailed)) return;
    Tree().Rebuild();
    Tree().SelectFolderNode(dragged.Record.Id);
}

bool CMainFrame::EditNetwork(CNetwork& network, const std::function<HRESULT()>& store, UINT failure)
{
    return EditUntilStored(
        [&] {
            // The dialog writes the record only on OK: opened again, it shows what the user confirmed.
            CNetworkEditDlg dialog(&network, m_hWnd);
            return dialog.DoModal() == IDOK;
        },
        store, [&](HRESULT hr) { ShowErrorMessage(m_hWnd, failure, hr); });
}

void CMainFrame::OnNewNetwork(UINT)
{
    CaretTarget target;
    if (!GetCaretNode(target.Node, target.Record)) return;
    CNetwork network;
    const auto add = [&] {
        CGavelinDB* store = m_doc.GetStore();
        return store ? store->AddNetwork(network) : E_DATABASE_NOT_AVAILABLE;
    };
    if (!EditNetwork(network, add, kNetworkCreateFailed)) return;
    UpdateCaretNode(target, [&](HTREEITEM) { Tree().AddNetworkNode(network); });
}

void CMainFrame::OnNetworkProperties(UINT)
{
    CaretTarget target;
    CNetwork network;
    if (!ReadCaretRecord(&CGavelinDB::GetNetwork, kNetworkReadFailed, target, network)) return;
    if (!EditNetwork(network, [&] { return target.Store->UpdateNetwork(network); }, kNetworkUpdateFailed)) return;
    UpdateCaretNode(target, [&](HTREEITEM node) {
        Tree().UpdateNetworkNode(node, network);
        // The list of a network node is the hosts in its range, which a new address or mask changes.
        CommandActiveView(ID_VIEW_REFRESH);
    });
}

void CMainFrame::OnDeleteNetwork(UINT)
{
    CaretTarget target;
    CNetwork network;
    if (!ReadCaretRecord(&CGavelinDB::GetNetwork, kNetworkReadFailed, target, network)) return;
    if (!AskYesNo(m_hWnd, IDS_DELETE_NETWORK_QUESTION)) return;
    if (!Succeeded(target.Store->DeleteNetwork(network.NetworkId), kNetworkDeleteFailed)) return;
    UpdateCaretNode(target, [&](HTREEITEM) { Tree().DeleteNode(); });
}

void CMainFrame::OnGroupProperties(UINT)
{
    CaretTarget target;
    CGroup group;
    if (!ReadCaretRecord(&CGavelinDB::GetGroup, kGroupReadFailed, target, group)) return;
    CGroupEditDlg dialog(&group, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    if (!Succeeded(target.Store->UpdateGroup(group), kGroupUpdateFailed)) return;
    UpdateCaretNode(target, [&](HTREEITEM node) { Tree().UpdateGroupNode(node, group); });
}

bool CMainFrame::ChooseFile(bool save, UINT filterId, const wchar_t* extension, std::wstring& path)
{
    FileDialogRequest request;
    request.Kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.DefaultExtension = extension;
    request.Filter = LoadResourceString(filterId);
    std::wstring documents;
    if (SUCCEEDED(GetMyDocumentsFolder(m_hWnd, documents))) request.InitialFolder = documents;
    return ChooseFilePath(m_hWnd, request, path);
}

void CMainFrame::OnExportSettings(UINT)
{
    std::wstring path;
    if (!ChooseFile(true, IDS_SETTINGS_FILE_FILTER, L"gvconfig", path)) return;
    CAppConfigXmlSerializer serializer;
    const HRESULT hr = serializer.SaveToFile(path.c_str(), Settings());
    if (FAILED(hr)) CErrorMessageBox(kSettingsExportFailed, hr, m_hWnd).DoModal();
}

void CMainFrame::OnImportSettings(UINT)
{
    std::wstring path;
    if (!ChooseFile(false, IDS_SETTINGS_FILE_FILTER, L"gvconfig", path)) return;
    // The reader puts the file's settings in place only when the whole file was read: a failure changes nothing.
    CAppConfigXmlSerializer serializer;
    const HRESULT hr = serializer.LoadFromFile(path.c_str(), Settings());
    if (FAILED(hr)) {
        CErrorMessageBox(kSettingsImportFailed, hr, m_hWnd).DoModal();
        return;
    }
    ApplySettings();
}

void CMainFrame::OnExportBackup(UINT)
{
    std::wstring path;
    if (!ChooseFile(true, IDS_DATA_FILE_FILTER, L"gvdata", path)) return;
    CGavelinData data;
    CGavelinDB* store = m_doc.GetStore();
    HRESULT hr = store ? store->ExportAll(data) : E_DATABASE_NOT_AVAILABLE;
    // A store that could not be read whole writes no file: a part of it would pass for a backup.
    if (SUCCEEDED(hr)) {
        CGavelinDataXmlSerializer serializer;
        hr = serializer.SaveToFile(path.c_str(), data);
    }
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, kDataExportFailed, hr);
}

void CMainFrame::OnImportBackup(UINT)
{
    std::wstring path;
    if (!ChooseFile(false, IDS_DATA_FILE_FILTER, L"gvdata", path)) return;
    CGavelinData data;
    CGavelinDataXmlSerializer serializer;
    HRESULT hr = serializer.LoadFromFile(path.c_str(), data);
    if (SUCCEEDED(hr)) {
        CGavelinDB* store = m_doc.GetStore();
        hr = store ? store->ImportAll(data) : E_DATABASE_NOT_AVAILABLE;
    }
    if (FAILED(hr)) ShowErrorMessage(m_hWnd, kDataImportFailed, hr);
    // An import that failed half-way has replaced part of the store: the windows show what is there now.
    RefreshAfterImport();
}

void CMainFrame::OnImportHosts(UINT)
{
    std::wstring faceName;
    WORD pointSize = 0;
    GetDialogTemplateFont(IDD_IMPORT_WIZARD_START, faceName, pointSize);
    ImportWizardContext context;
    context.Store = m_doc.GetStore();
    context.ChooseFolder = [this](HWND owner, GUID& folderId) {
        CGavelinFolderSelectDlg choice(this, owner);
        if (choice.DoModal() != IDOK) return false;
        folderId = choice.GetSelectedId();
        return true;
    };
    CImportHostsSheet sheet(IDS_IMPORT_WIZARD_CAPTION, m_hWnd, faceName, pointSize, context);
    sheet.DoModal();
    if (sheet.GetAddedCount() != 0) RefreshAfterImport();
}

void CMainFrame::RefreshAfterImport()
{
    // The rebuild drops every node; the node that was the caret is chosen again (or all hosts when it is gone), and
    // the choice makes its view read the store anew. (A refresh of the host list besides would read every host a
    // second time: seconds for ten thousand.)
    HTREEITEM node = nullptr;
    CGavelinTreeItem caret;
    const bool hadCaret = GetCaretNode(node, caret);
    Tree().Rebuild();
    HTREEITEM again = hadCaret ? FindTreeNode(caret.Kind, caret.Id) : nullptr;
    if (!again) again = Tree().FindTopNode(TreeNodeAllHosts);
    if (again) TreeView_SelectItem(Tree().m_hWnd, again);
}

HTREEITEM CMainFrame::FindTreeNode(DWORD kind, const GUID& id) const
{
    HWND tree = const_cast<CMainFrame*>(this)->Tree().m_hWnd;
    // Depth first without recursion: the folder tree has no depth limit.
    std::vector<HTREEITEM> pending = {TreeView_GetRoot(tree)};
    while (!pending.empty()) {
        HTREEITEM node = pending.back();
        pending.pop_back();
        if (!node) continue;
        const CGavelinTreeItem* record = const_cast<CMainFrame*>(this)->Tree().GetItemRecord(node);
        if (record && record->Kind == kind && IsEqualGUID(record->Id, id)) return node;
        pending.push_back(TreeView_GetNextSibling(tree, node));
        pending.push_back(TreeView_GetChild(tree, node));
    }
    return nullptr;
}
