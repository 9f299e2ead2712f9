# Sourced by tools/run-in-netns.sh inside the ping test's namespace.
# Routed to lo but no local address: nothing answers there.
ip route add 127.213.0.0/24 dev lo
# A documentation network behind a tun device, where a router stand-in answers "unreachable" (see icmp-router.py).
ip tuntap add dev gvtun0 mode tun
ip addr add 192.0.2.1/24 dev gvtun0
ip link set gvtun0 up

python3 "$(dirname "${BASH_SOURCE[0]}")/icmp-router.py" gvtun0 120 </dev/null >"$scratch/router.out" 2>&1 &
router_pid=$!
netns_teardown() {
  kill "$router_pid" 2>/dev/null || true
  wait "$router_pid" 2>/dev/null || true
}
for _ in $(seq 50); do grep -q ready "$scratch/router.out" 2>/dev/null && break; sleep 0.1; done
