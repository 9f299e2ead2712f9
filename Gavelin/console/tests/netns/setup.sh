# Sourced by tools/run-in-netns.sh inside the console test's namespace: loopback is all it needs.
