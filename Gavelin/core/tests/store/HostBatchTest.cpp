// A batch of new hosts and the operations of other threads on the same store: the batch lets them have the store
// between two whole hosts, and checks its names against what they left.
#include "StoreTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace storetest;

namespace {

constexpr DWORD kWaitMs = 10000;

// Holds its batch (AddHosts on the batch thread), while it has the store's lock, at the n-th list key path the batch
// asks for, until another thread waits for the store; and notes how far the batch had got when another thread, which
// has the lock then, asked for a path.
class HeldBatchStore : public CGavelinRegistryDB {
public:
    HeldBatchStore() : CGavelinRegistryDB(kStoreVersion2015, TestLoader()) {}
    ~HeldBatchStore() override { CloseHandle(Held); }

    HRESULT AddHostsHeldAt(unsigned path, std::vector<CHost>& hosts, std::vector<HRESULT>& results)
    {
        m_holdAt = path;
        m_paths = 0;
        m_pathsBeforeOther = kNone;
        m_batchThread = GetCurrentThreadId();
        const HRESULT hr = AddHosts(hosts, results);
        m_batchThread = 0;
        return hr;
    }
    // Paths the batch asked for in all, and before the other thread's operation.
    unsigned BatchPaths() const { return m_paths; }
    unsigned PathsBeforeOther() const { return m_pathsBeforeOther; }

    std::wstring GetKeyPath(const wchar_t* listName) override
    {
        if (GetCurrentThreadId() != m_batchThread) {
            m_pathsBeforeOther = m_paths.load();
        } else if (++m_paths == m_holdAt) {
            SetEvent(Held);
            for (const ULONGLONG start = GetTickCount64(); !IsLockAwaited(); Sleep(1)) {
                if (GetTickCount64() - start > kWaitMs) break;
            }
        }
        return CGavelinRegistryDB::GetKeyPath(listName);
    }

    HANDLE Held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    static constexpr unsigned kNone = ~0u;

private:
    std::atomic<DWORD> m_batchThread{0};
    unsigned m_holdAt = 0;
    std::atomic<unsigned> m_paths{0};
    std::atomic<unsigned> m_pathsBeforeOther{kNone};
};

class HostBatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, m_store.Initialize());
        m_sliceMs = CGavelinRegistryDB::s_batchSliceMs;
        // Every step of the batch ends a slice: the first look for a waiting thread lets it in.
        CGavelinRegistryDB::s_batchSliceMs = 0;
    }
    void TearDown() override { CGavelinRegistryDB::s_batchSliceMs = m_sliceMs; }

    std::vector<std::wstring> SortedNames()
    {
        std::vector<CHost> hosts;
        EXPECT_EQ(S_OK, m_store.GetHosts(hosts));
        std::vector<std::wstring> names;
        for (const CHost& host : hosts) names.push_back(host.DisplayName);
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchRegistry m_scratch;
    HeldBatchStore m_store;
    DWORD m_sliceMs = 0;
};

// The list key paths a batch asks for: one for the read of the names (held there, the batch lets the store go once it
// has read the first name), then two for each new host (its key and its asset record).
constexpr unsigned kDuringNameRead = 1;
constexpr unsigned kDuringFirstAdd = 3;

// The other thread's one store call, given the hosts "old-1" and "old-2" as stored.
using Operation = std::function<HRESULT(CGavelinDB&, const CHost&, const CHost&)>;

Operation AddHostNamed(const wchar_t* name)
{
    return [name](CGavelinDB& store, const CHost&, const CHost&) {
        CHost host = Host(name);
        return store.AddHost(host);
    };
}

TEST_F(HostBatchTest, AnotherThreadHasTheStoreBetweenTwoHostsAndTheBatchChecksAgainstWhatItLeft)
{
    struct Case {
        const char* what;
        unsigned heldAt;
        Operation operation;
        std::vector<HRESULT> results;  // the batch's: new-1, OLD-2, new-3, new-4
        std::vector<std::wstring> names;
    } cases[] = {
        {"a status write while the names are read", kDuringNameRead,
         [](CGavelinDB& store, const CHost& old1, const CHost&) {
             CHost status = old1;
             status.PowerStatus = PowerStatusOn;
             return store.UpdateHostStatus({status});
         },
         {S_OK, E_HOST_NAME_EXISTS, S_OK, S_OK},
         {L"new-1", L"new-3", L"new-4", L"old-1", L"old-2"}},
        {"a status write between two new hosts", kDuringFirstAdd,
         [](CGavelinDB& store, const CHost&, const CHost& old2) { return store.UpdateHostStatus({old2}); },
         {S_OK, E_HOST_NAME_EXISTS, S_OK, S_OK},
         {L"new-1", L"new-3", L"new-4", L"old-1", L"old-2"}},
        {"a host added with a later name of the batch while the names are read", kDuringNameRead,
         AddHostNamed(L"NEW-3"),
         {S_OK, E_HOST_NAME_EXISTS, E_HOST_NAME_EXISTS, S_OK},
         {L"NEW-3", L"new-1", L"new-4", L"old-1", L"old-2"}},
        {"a host added with a later name of the batch between two new hosts", kDuringFirstAdd,
         AddHostNamed(L"new-4"),
         {S_OK, E_HOST_NAME_EXISTS, S_OK, E_HOST_NAME_EXISTS},
         {L"new-1", L"new-3", L"new-4", L"old-1", L"old-2"}},
        // Whichever of the two the read has passed already, its old name must not stay in the names.
        {"both hosts renamed to later names of the batch while the names are read", kDuringNameRead,
         [](CGavelinDB& store, const CHost& old1, const CHost& old2) {
             std::vector<CHost> renamed = {old1, old2};
             renamed[0].DisplayName = L"new-3";
             renamed[1].DisplayName = L"new-4";
             return store.UpdateHosts(renamed);
         },
         {S_OK, S_OK, E_HOST_NAME_EXISTS, E_HOST_NAME_EXISTS},
         {L"OLD-2", L"new-1", L"new-3", L"new-4"}},
        {"the host whose name the batch repeats deleted", kDuringNameRead,
         [](CGavelinDB& store, const CHost&, const CHost& old2) { return store.DeleteHosts({old2.HostId}); },
         {S_OK, S_OK, S_OK, S_OK},
         {L"OLD-2", L"new-1", L"new-3", L"new-4", L"old-1"}},
        {"a host renamed to a later name of the batch between two new hosts", kDuringFirstAdd,
         [](CGavelinDB& store, const CHost& old1, const CHost&) {
             std::vector<CHost> renamed = {old1};
             renamed[0].DisplayName = L"New-4";
             return store.UpdateHosts(renamed);
         },
         {S_OK, E_HOST_NAME_EXISTS, S_OK, E_HOST_NAME_EXISTS},
         {L"New-4", L"new-1", L"new-3", L"old-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGavelinData empty = InitialData();
        ASSERT_EQ(S_OK, m_store.ImportAll(empty));
        CHost old1 = Host(L"old-1");
        CHost old2 = Host(L"old-2");
        ASSERT_EQ(S_OK, m_store.AddHost(old1));
        ASSERT_EQ(S_OK, m_store.AddHost(old2));
        ResetEvent(m_store.Held);

        std::vector<CHost> batch = {Host(L"new-1"), Host(L"OLD-2"), Host(L"new-3"), Host(L"new-4")};
        std::vector<HRESULT> results;
        std::thread batcher([&] { m_store.AddHostsHeldAt(c.heldAt, batch, results); });
        const bool held = WaitForSingleObject(m_store.Held, kWaitMs) == WAIT_OBJECT_0;
        // The batch holds the store until this thread waits for it.
        const HRESULT operationResult = held ? c.operation(m_store, old1, old2) : E_FAIL;
        batcher.join();

        ASSERT_TRUE(held) << "the batch never asked for the list key to hold at";
        EXPECT_EQ(S_OK, operationResult);
        // Each of the operations opens a list; the batch opens more after it (for the hosts it adds then).
        EXPECT_LT(m_store.PathsBeforeOther(), m_store.BatchPaths()) << "the operation waited for the whole batch";
        EXPECT_EQ(c.results, results);
        EXPECT_EQ(c.names, SortedNames());
    }
}

}  // namespace
