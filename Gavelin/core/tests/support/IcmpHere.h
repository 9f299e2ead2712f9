#pragma once

// Whether this machine refuses ICMP echo to the user the tests run as. Wine sends it through a socket that Linux gives
// a user other than root only when net.ipv4.ping_group_range takes in one of the user's groups (Debian with systemd
// sets it so); elsewhere every ping fails with ERROR_ACCESS_DENIED and no host ever answers one.
bool IcmpRefusedHere();
