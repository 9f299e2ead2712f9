# Sourced by tools/run-in-netns.sh inside the relay test's namespace.
# Nobody reads the tun device: what leaves through it is dropped, and the namespace itself receives a copy of every
# broadcast, so the relay may broadcast with its default settings and nothing leaves the machine.
ip tuntap add dev gvrelay0 mode tun
ip addr add 10.213.0.1/24 brd 10.213.0.255 dev gvrelay0
ip link set gvrelay0 up
ip route add 255.255.255.255/32 dev gvrelay0
