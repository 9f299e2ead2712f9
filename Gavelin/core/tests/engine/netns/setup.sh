# Sourced by tools/run-in-netns.sh inside the status-check test's namespace. Only loopback is up: every other address
# has no route, and no name server can be reached.
:
