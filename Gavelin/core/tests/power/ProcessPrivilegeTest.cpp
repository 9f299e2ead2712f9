#include "power/ProcessPrivilege.h"

#include <gtest/gtest.h>

namespace {

// Enabling a privilege changes only this process's token, so the real call is safe to make here.
TEST(ProcessPrivilege, EnablesAKnownPrivilege)
{
    EXPECT_EQ(EnableProcessPrivilege(SE_SHUTDOWN_NAME), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(ProcessPrivilege, UnknownNameIsAnError)
{
    EXPECT_EQ(EnableProcessPrivilege(L"SeNoSuchPrivilegeForGavelin"), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
}

} // namespace
