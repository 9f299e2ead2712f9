# Sourced by tools/run-in-netns.sh inside the sender test's namespace.
# Nobody reads the tun device: what leaves through it is dropped, and the namespace itself receives a copy of every
# broadcast, so the senders may broadcast for real and nothing leaves the machine.
ip tuntap add dev gvsend0 mode tun
ip addr add 10.214.0.1/24 brd 10.214.0.255 dev gvsend0
ip link set gvsend0 up
ip route add 255.255.255.255/32 dev gvsend0
