/*
 * Checks that a default-constructed CActionItem starts empty, in the waiting state and with
 * unknown power status. It also checks that action types and states map to their text IDs, and
 * that values outside the known sets map to 0.
 */
#include "engine/ActionItem.h"

#include <gtest/gtest.h>

namespace {

TEST(ActionItem, NewItemIsEmptyAndWaiting)
{
    const CActionItem item;
    EXPECT_EQ(item.Type, 0u);
    EXPECT_EQ(item.State, static_cast<DWORD>(ActionItemWaiting));
    EXPECT_EQ(item.StartTime, 0);
    EXPECT_EQ(item.EndTime, 0);
    EXPECT_EQ(item.Result, S_OK);
    EXPECT_TRUE(item.Message.empty() && item.Parameter.empty() && item.Output.empty());
    EXPECT_TRUE(IsNullGuid(item.PluginId));
    EXPECT_EQ(item.Host.PowerStatus, static_cast<DWORD>(PowerStatusUnknown));
}

TEST(ActionItem, DisplayTextIds)
{
    // Types 0 and 12 are outside the listed types and ActionTypeNoop has no text, so all three
    // give 0.
    const std::pair<DWORD, UINT> types[] = {
        {ActionTypeStatusCheck, 2113}, {ActionTypePowerOn, 2018},     {ActionTypeShutdown, 2019},
        {ActionTypeReboot, 2032},      {ActionTypeLogoff, 2020},      {ActionTypeSuspend, 2021},
        {ActionTypeHibernate, 2022},   {ActionTypeNoop, 0},           {ActionTypeCreateProcess, 2033},
        {ActionTypeSendMessage, 2034}, {ActionTypeGetProperty, 2035}, {0, 0},
        {12, 0},
    };
    for (const auto& t : types) EXPECT_EQ(GetActionTypeTextId(t.first), t.second) << t.first;

    // State 6 is none of the listed states and gives 0.
    const std::pair<DWORD, UINT> states[] = {
        {ActionItemWaiting, 2023},   {ActionItemFailed, 2026},  {ActionItemSucceeded, 2024},
        {ActionItemCancelled, 2027}, {ActionItemRunning, 2025}, {ActionItemSkipped, 2028},
        {6, 0},
    };
    for (const auto& s : states) EXPECT_EQ(GetActionStateTextId(s.first), s.second) << s.first;
}

} // namespace
