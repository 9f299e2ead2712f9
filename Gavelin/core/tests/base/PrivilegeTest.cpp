#include "base/Privilege.h"

#include <gtest/gtest.h>

namespace {

// Enabling a privilege changes only this process's token, so the real call is safe to make here.
TEST(Privilege, EnablesAKnownPrivilege)
{
    EXPECT_EQ(EnablePrivilege(SE_SHUTDOWN_NAME), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(Privilege, UnknownNameIsAnError)
{
    EXPECT_EQ(EnablePrivilege(L"SeNoSuchPrivilegeForGavelin"), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
}

} // namespace
