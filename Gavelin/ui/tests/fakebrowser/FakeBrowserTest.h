#pragma once
// The base of the fixtures that host a web browser against the fake: OLE in the test's thread, and the fake registered
// as the browser's class in this process. A derived SetUp starts with ASSERT_NO_FATAL_FAILURE(FakeBrowserTest::SetUp());
// the derived fixture's windows go before the registration and OLE do.

#include "FakeWebBrowser.h"

#include <ole2.h>

#include <memory>

#include <gtest/gtest.h>

class FakeBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, m_ole.result);
        ASSERT_EQ(S_OK, m_server->Registration());
    }

    // The one browser created so far.
    FakeWebBrowser Browser() const
    {
        std::vector<FakeWebBrowser> browsers = m_server->Browsers();
        EXPECT_EQ(1u, browsers.size());
        return browsers.back();
    }
    // The browser's class is the platform's again.
    void RevokeFakeBrowser() { m_server.reset(); }

private:
    struct OleInit {
        HRESULT result = OleInitialize(nullptr);
        ~OleInit()
        {
            if (SUCCEEDED(result)) OleUninitialize();
        }
    };
    OleInit m_ole;
    std::unique_ptr<CFakeWebBrowserServer> m_server = std::make_unique<CFakeWebBrowserServer>();
};
