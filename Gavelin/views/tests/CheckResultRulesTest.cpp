// What a run that checks hosts writes of each finished item, as a table.
#include "views/CheckResultRules.h"

#include <gtest/gtest.h>

namespace {

// kA is the host id of every item, and kB is put into each result first, so finding kB afterwards
// shows the result was left alone and finding kA shows it was filled from the item.
const GUID kA = {1, 0, 0, {0}};
const GUID kB = {2, 0, 0, {0}};

}  // namespace

TEST(CheckResultRules, ARunWritesWhatAnItemFoundOutAndNothingItOnlyRead)
{
    // The address and broadcast address the run read before checking; an item's address or
    // broadcast counts as new only where it differs from these, so 0x0A000009 is new and
    // 0x0A000001 is not.
    const AddressesRead read = {0x0A000001, 0x0A0000FF};
    // Every item's host is off, so any power status written must be PowerStatusOff; asset info
    // gets one property only when asset is true, and result defaults to S_OK.
    auto item = [](DWORD type, DWORD state, DWORD ip, DWORD broadcast, bool asset, HRESULT result = S_OK) {
        CActionItem made;
        made.Result = result;
        made.Host.HostId = kA;
        made.Host.IPAddress = ip;
        made.Host.BroadcastAddress = broadcast;
        made.Host.PowerStatus = PowerStatusOff;
        if (asset) made.Host.AssetInfo.SetProperty(L"OSName", L"kit");
        made.Type = type;
        made.State = state;
        return made;
    };
    // An interrupted-call code from the plug-in: it is written as the host being off when the run
    // was not stopped, and nothing is written when it was.
    const HRESULT kCutShort = HRESULT_FROM_WIN32(WSAEINTR);
    // Flags left out of a case's brace list are false, so the short cases expect no write and no
    // stop.
    const struct {
        const char* name;
        CActionItem item;
        bool writes;
        bool power, address, broadcast, asset;
        bool stopped;
    } cases[] = {
        {"a check that ran", item(ActionTypeStatusCheck, ActionItemSucceeded, 0x0A000001, 0x0A0000FF, false), true,
         true, false, false, false},
        {"a check that resolved a new address", item(ActionTypeStatusCheck, ActionItemSucceeded, 0x0A000009,
         0x0A0000FF, false), true, true, true, false, false},
        {"a check that set the broadcast address to it", item(ActionTypeStatusCheck, ActionItemSucceeded, 0x0A000009,
         0x0A000009, false), true, true, true, true, false},
        {"a check that set the broadcast address to the address read", item(ActionTypeStatusCheck,
         ActionItemSucceeded, 0x0A000001, 0x0A000001, false), true, true, false, true, false},
        {"a cancelled check", item(ActionTypeStatusCheck, ActionItemCancelled, 0x0A000009, 0x0A000009, false), false},
        {"a failed check", item(ActionTypeStatusCheck, ActionItemFailed, 0x0A000001, 0x0A0000FF, false), false},
        {"an asset update that succeeded", item(ActionTypeGetProperty, ActionItemSucceeded, 0x0A000001, 0x0A0000FF,
         true), true, false, false, false, true},
        {"an asset update with an empty answer", item(ActionTypeGetProperty, ActionItemSucceeded, 0x0A000001,
         0x0A0000FF, false), false},
        {"a skipped asset update", item(ActionTypeGetProperty, ActionItemSkipped, 0x0A000001, 0x0A0000FF, false),
         false},
        {"a cancelled asset update", item(ActionTypeGetProperty, ActionItemCancelled, 0x0A000001, 0x0A0000FF, true),
         false},
        {"a failed asset update", item(ActionTypeGetProperty, ActionItemFailed, 0x0A000001, 0x0A0000FF, true), false},
        {"another action", item(ActionTypeShutdown, ActionItemSucceeded, 0x0A000009, 0x0A000009, true), false},
        {"a check whose plug-in call failed before any stop: the host is off", item(ActionTypeStatusCheck,
         ActionItemSucceeded, 0x0A000001, 0x0A0000FF, false, kCutShort), true, true, false, false, false},
        {"a check whose plug-in call failed after the stop, which may have cut it short", item(ActionTypeStatusCheck,
         ActionItemSucceeded, 0x0A000001, 0x0A0000FF, false, kCutShort), false, false, false, false, false, true},
        {"a check whose plug-in call answered after the stop", item(ActionTypeStatusCheck,
         ActionItemSucceeded, 0x0A000001, 0x0A0000FF, false), true, true, false, false, false, true},
        {"an asset update that succeeded after the stop", item(ActionTypeGetProperty, ActionItemSucceeded,
         0x0A000001, 0x0A0000FF, true), true, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostCheckResult result;
        result.HostId = kB;
        // ASSERT, so that a wrong yes-or-no ends the case before the result's fields are read.
        ASSERT_EQ(c.writes, CheckResultOfItem(c.item, read, c.stopped, result));
        if (!c.writes) {
            EXPECT_TRUE(GuidEquals(kB, result.HostId)) << "the result is left alone";
            continue;
        }
        EXPECT_TRUE(GuidEquals(kA, result.HostId));
        EXPECT_EQ(c.power, result.WritesPowerStatus);
        if (c.power) {
            EXPECT_EQ(static_cast<DWORD>(PowerStatusOff), result.PowerStatus);
        }
        EXPECT_EQ(c.address, result.WritesIPAddress);
        if (c.address) {
            EXPECT_EQ(c.item.Host.IPAddress, result.IPAddress);
        }
        EXPECT_EQ(c.broadcast, result.WritesBroadcastAddress);
        if (c.broadcast) {
            EXPECT_EQ(c.item.Host.BroadcastAddress, result.BroadcastAddress);
        }
        // Asset properties come only from a GetProperty item that succeeded with non-empty asset
        // info, whether or not the run was stopped.
        EXPECT_EQ(c.asset, !result.AssetProperties.empty());
        // WritesStatus is true exactly when one of the power, address or broadcast writes is, so
        // asset properties alone leave it false.
        EXPECT_EQ(c.power || c.address || c.broadcast, result.WritesStatus());
    }
}
