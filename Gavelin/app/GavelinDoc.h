#pragma once
#include "ui/Document.h"

#include "model/LogFolder.h"
#include "store/GavelinDB.h"

#include <memory>
#include <vector>

#include "engine/ActionLogReader.h"

class CAppConfig;

// The one document of the main window: the data store every window reads and writes, the folder selected last in the
// navigation tree (new hosts go there) and the action log's one folder.
class CGavelinDoc : public CDocument {
public:
    explicit CGavelinDoc(const CAppConfig& settings);
    ~CGavelinDoc() override;

    // Builds the registry store when the settings ask for it and initializes it; a failed initialization is reported
    // (message 13026) and the store kept. TRUE: the document opens.
    BOOL OnNewDocument();

    // Null when there is no store (DatabaseType other than 0).
    CGavelinDB* GetStore() const { return m_store.get(); }
    // Another store object on the same data, for a thread of its own (a store is used only on the thread that owns
    // it). Null when the document holds no store or the object cannot be made.
    std::unique_ptr<CGavelinDB> CreateThreadStore() const;
    GUID GetCurrentFolderId() const { return m_currentFolderId; }
    void SetCurrentFolderId(const GUID& folderId) { m_currentFolderId = folderId; }
    HRESULT GetLogFolders(std::vector<CLogFolder>& folders) const;
    // At most ActionLogMaxViewItems records of the action log in the settings' folder, newest first.
    HRESULT ReadActionLog(std::vector<CActionLogRecord>& records, CActionLogReaderFilter& filter) const;

    // The store's result of Initialize at OnNewDocument.
    HRESULT GetInitializeResult() const { return m_initializeResult; }

private:
    const CAppConfig& m_settings;
    std::unique_ptr<CGavelinDB> m_store;
    GUID m_currentFolderId = GUID_NULL;
    HRESULT m_initializeResult = S_OK;
};
