// The background run's host read: a large store is read in slices on several threads, and what they give together is
// exactly one read of all hosts, in its order, with its failure.
#include "app/HostReadThread.h"
#include "base/Guid.h"
#include "store/GavelinRegistryDB.h"
#include "support/ScratchRegistry.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const HostParts kParts = HostParts::StatusCheckValues;

std::vector<std::unique_ptr<CGavelinDB>> Stores(size_t count)
{
    std::vector<std::unique_ptr<CGavelinDB>> stores;
    for (size_t i = 0; i < count; ++i) stores.push_back(std::make_unique<CGavelinRegistryDB>(kStoreVersion2015));
    return stores;
}

class HostReadThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        CGavelinRegistryDB first(kStoreVersion2015, [](CGavelinData& data) { return LoadTestGroups(data, 2); });
        ASSERT_EQ(S_OK, first.Initialize());
    }

    // Reads with that many store objects; answers the read's result.
    HRESULT Read(size_t stores, std::vector<CHost>& hosts)
    {
        const UINT run = m_events.BeginRun();
        HRESULT hr = m_read.Start(Stores(stores), kParts, m_events, run);
        if (FAILED(hr)) return hr;
        hr = m_read.TakeHosts(hosts);
        EXPECT_TRUE(m_events.HasWaiting()) << "the read tells of its end";
        m_events.Take();
        return hr;
    }

    // The read of all hosts that the slices stand for.
    std::vector<CHost> WholeRead(HRESULT expected = S_OK)
    {
        std::vector<CHost> hosts;
        EXPECT_EQ(expected, m_store.GetHosts(hosts, kParts));
        return hosts;
    }

    ScratchRegistry m_registry;
    CGavelinRegistryDB m_store{kStoreVersion2015};
    CWorkerEvents<RunEvent> m_events;
    CHostReadThread m_read;
};

TEST_F(HostReadThreadTest, SlicesOnSeveralThreadsGiveTheHostsOfOneReadInItsOrder)
{
    // Enough hosts for every reader, and a few more than slices of equal size hold.
    const size_t kHosts = CHostReadThread::kMaxReaders * CHostReadThread::kHostsPerReader + 3;
    ImportHosts(static_cast<int>(kHosts));
    const std::vector<CHost> whole = WholeRead();
    ASSERT_EQ(kHosts, whole.size());
    std::vector<GUID> ids;
    ASSERT_EQ(S_OK, m_store.GetHostIds(ids));
    ASSERT_EQ(kHosts, ids.size());
    for (size_t i = 0; i < kHosts; ++i) ASSERT_TRUE(GuidEquals(ids[i], whole[i].HostId)) << i;

    // As many readers as store objects given, up to the most that the hosts are worth.
    const struct {
        size_t stores;
        size_t readers;
    } cases[] = {{1, 1}, {2, 2}, {CHostReadThread::kMaxReaders, CHostReadThread::kMaxReaders},
                 {CHostReadThread::kMaxReaders + 2, CHostReadThread::kMaxReaders}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stores);
        std::vector<CHost> hosts;
        ASSERT_EQ(S_OK, Read(c.stores, hosts));
        EXPECT_EQ(c.readers, m_read.GetReaderCount());
        EXPECT_EQ(whole, hosts);
    }

    // A small store is read on one thread.
    ImportHosts(static_cast<int>(CHostReadThread::kHostsPerReader * 2 - 1));
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, Read(CHostReadThread::kMaxReaders, hosts));
    EXPECT_EQ(1u, m_read.GetReaderCount());
    EXPECT_EQ(WholeRead(), hosts);
}

TEST_F(HostReadThreadTest, TheReadFailsAsTheWholeReadFailsOnTheFirstHostItCannotRead)
{
    const size_t kHosts = CHostReadThread::kMaxReaders * CHostReadThread::kHostsPerReader;
    ImportHosts(static_cast<int>(kHosts));
    const std::vector<CHost> whole = WholeRead();
    ASSERT_EQ(kHosts, whole.size());
    auto keyOf = [&](size_t index) {
        return L"Software\\Tanwick\\Gavelin 2015\\Settings\\Hosts\\" + GuidToString(whole[index].HostId);
    };
    // A host of the last slice has lost a value the read needs; then one of the second slice has a damaged one too:
    // the whole read stops at the earlier of them, and so does the sliced read, though the later slice fails first.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyValueW(HKEY_CURRENT_USER, keyOf(kHosts - 1).c_str(), L"DHCPClient"));
    std::vector<CHost> hosts(1);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), Read(CHostReadThread::kMaxReaders, hosts));
    EXPECT_EQ(1u, hosts.size()) << "a failed read hands over nothing";
    WholeRead(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, keyOf(kHosts / CHostReadThread::kMaxReaders + 1).c_str(),
                                             L"ModuleId", REG_SZ, L"none", 5 * sizeof(wchar_t)));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), Read(CHostReadThread::kMaxReaders, hosts));
    WholeRead(HRESULT_FROM_WIN32(ERROR_INVALID_DATA));

    // Cancelled: its result is thrown away.
    const UINT run = m_events.BeginRun();
    ASSERT_EQ(S_OK, m_read.Start(Stores(2), kParts, m_events, run));
    m_read.Cancel();
    EXPECT_EQ(E_ABORT, m_read.TakeHosts(hosts));

    // Without a store nothing starts.
    std::vector<std::unique_ptr<CGavelinDB>> none(2);
    EXPECT_EQ(E_POINTER, m_read.Start(std::move(none), kParts, m_events, run));
    EXPECT_FALSE(m_read.IsReading());
}

// The user deletes hosts while the slices are read: those whose ids were taken already are passed over, as the read of
// all hosts made a moment later would not have seen them; the others come in the read's order.
TEST_F(HostReadThreadTest, AHostDeletedAfterItsIdWasTakenIsPassedOver)
{
    const size_t kHosts = CHostReadThread::kMaxReaders * CHostReadThread::kHostsPerReader;
    ImportHosts(static_cast<int>(kHosts));
    const std::vector<CHost> whole = WholeRead();
    ASSERT_EQ(kHosts, whole.size());
    // One host of the first slice, one at the end of the second and the last host of all.
    const std::vector<size_t> deleted = {3, kHosts / CHostReadThread::kMaxReaders * 2 - 1, kHosts - 1};
    m_read.SetIdsTakenHook([&] {
        CGavelinRegistryDB user(kStoreVersion2015);
        std::vector<GUID> ids;
        for (size_t index : deleted) ids.push_back(whole[index].HostId);
        EXPECT_EQ(S_OK, user.DeleteHosts(ids));
    });
    std::vector<CHost> hosts;
    ASSERT_EQ(S_OK, Read(CHostReadThread::kMaxReaders, hosts));
    EXPECT_EQ(CHostReadThread::kMaxReaders, m_read.GetReaderCount());
    EXPECT_EQ(WholeRead(), hosts);
    EXPECT_EQ(kHosts - deleted.size(), hosts.size());
}

} // namespace
