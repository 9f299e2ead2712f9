# Sourced by tools/run-in-netns.sh inside the MAC query test's namespace: the host answers on port 137 of the
# namespace's own loopback, which run-in-netns.sh has brought up; nothing else is needed.
:
