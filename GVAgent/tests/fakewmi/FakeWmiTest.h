#pragma once
// The base of the fixtures that talk to the fake WMI server: the multithreaded apartment the fake is registered from
// and the code under test runs in, and the fake itself. A derived SetUp starts with
// ASSERT_NO_FATAL_FAILURE(FakeWmiTest::SetUp()).

#include "FakeWmiServer.h"

#include "base/ScopedComInit.h"

#include <gtest/gtest.h>

class FakeWmiTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_fake.Registration(), S_OK); }

    ScopedComInit m_com{COINIT_MULTITHREADED};
    CFakeWmiServer m_fake;
};

// `host` as a server of the first Hyper-V generation (Windows Server 2012), which has only root\virtualization.
inline FakeWmiHost FirstGenerationHost(FakeWmiHost host)
{
    host.OsVersion = L"6.2.9200";
    host.Namespaces = {L"root\\cimv2", L"root\\virtualization"};
    return host;
}
