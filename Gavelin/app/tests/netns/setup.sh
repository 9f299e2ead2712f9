# Sourced by tools/run-in-netns.sh inside the host import scenario's namespace.
import_dir=$(dirname "${BASH_SOURCE[0]}")
# The computers of the tests' network (network.txt) resolve by name to their loopback addresses through the
# platform's own resolver: a hosts file of the namespace's own is laid over /etc/hosts (the namespace has mounts of
# its own, so nothing changes outside it).
cat /etc/hosts > "$scratch/hosts"
awk -F'|' '$1 == "computer" && $4 != "" { print $4, $3 }' "$import_dir/network.txt" >> "$scratch/hosts"
mount --bind "$scratch/hosts" /etc/hosts

# Their node-status services (ImportScenarioTest.cpp expects these MAC addresses). The sales computers pause before
# they answer, so that the test can watch the wizard's progress; two of the workgroup's never answer.
export GAVELIN_NBSTAT_LOG=$scratch/nbstat.log
python3 "$import_dir/nbstat-responder.py" "$GAVELIN_NBSTAT_LOG" 280 \
  127.0.0.11=02:1B:2C:3D:4E:11/400 127.0.0.12=02:1B:2C:3D:4E:12/400 127.0.0.13=02:1B:2C:3D:4E:13/400 \
  127.0.0.21=02:1B:2C:3D:4E:21 127.0.0.28=silent 127.0.0.29=silent \
  </dev/null >"$scratch/responder.out" 2>&1 &
responder_pid=$!
netns_teardown() {
  kill "$responder_pid" 2>/dev/null || true
  wait "$responder_pid" 2>/dev/null || true
}
for _ in $(seq 50); do grep -q ready "$scratch/responder.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$scratch/responder.out" || { cat "$scratch/responder.out" >&2; exit 1; }

# The program's windows need the build's X display.
netns_display=1
