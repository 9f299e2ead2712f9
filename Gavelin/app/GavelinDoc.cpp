/*
 * Holds the main window's registry store and reads the action log by the settings. OnNewDocument
 * makes the store once, and only for DatabaseType 0. CreateThreadStore then hands out further
 * store objects on the same data for other threads.
 */
#include "GavelinDoc.h"

#include "base/ResourceString.h"
#include "config/AppConfig.h"
#include "dialogs/ErrorMessageBox.h"
#include "engine/ActionManagerFileLogReader.h"
#include "model/RecordFields.h"
#include "res/Resource.h"
#include "store/GavelinRegistryDB.h"
#include "ui/GuiApp.h"
#include "xml/DefaultData.h"

CGavelinDoc::CGavelinDoc(const CAppConfig& settings) : m_settings(settings) {}

CGavelinDoc::~CGavelinDoc() = default;

BOOL CGavelinDoc::OnNewDocument()
{
    // A second call keeps the store it already has.
    if (m_store) return TRUE;
    // Any other database type leaves the document without a store, so GetStore and
    // CreateThreadStore return null.
    if (m_settings.DatabaseType != 0) return TRUE;
    m_store = std::make_unique<CGavelinRegistryDB>(kStoreVersion2015, LoadDefaultData);
    // A failed Initialize is kept in m_initializeResult and reported, yet the document still
    // opens.
    m_initializeResult = m_store->Initialize();
    if (FAILED(m_initializeResult)) ShowErrorMessage(GetAppMainWindow(), 13026, m_initializeResult);
    return TRUE;
}

std::unique_ptr<CGavelinDB> CGavelinDoc::CreateThreadStore() const
{
    if (!m_store) return nullptr;
    try {
        // No loader and no Initialize: the document's store has made the lists already.
        return std::make_unique<CGavelinRegistryDB>(kStoreVersion2015);
    } catch (...) {
        // The store's lock could not be made, or no memory.
        return nullptr;
    }
}

HRESULT CGavelinDoc::GetLogFolders(std::vector<CLogFolder>& folders) const
{
    CLogFolder folder;
    // The list always gains exactly one folder, appended to whatever the caller passed in.
    folder.LogFolderId = kLogFolderId;
    folder.LogFolderName = LoadResourceString(IDS_ACTION_LOG);
    folders.push_back(folder);
    return S_OK;
}

HRESULT CGavelinDoc::ReadActionLog(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter) const
{
    CActionManagerFileLogReader reader(m_settings.LogOutputFolder.c_str());
    // The number of records read is capped by ActionLogMaxViewItems from the settings.
    return reader.Read(records, filter, m_settings.ActionLogMaxViewItems);
}
