#!/usr/bin/env python3
"""count_requests.py: reads a wineserver request trace (wineserver -d1) on standard input and prints, for every phase
a benchmark marked with BeginRequestPhase/EndRequestPhase (RequestPhase.h), the requests that the marking process made
between the two marks, the operations it named and the requests per operation. Rounds of one phase add up.

A thread belongs to the process that created it: the trace names the process of a first thread in the reply to
init_first_thread, and a thread made with new_thread(process=ffffffff) belongs to its creator's process."""
import re
import sys

REQUEST = re.compile(r'^([0-9a-f]{4,8}): ([a-z_0-9]+)\( ')
REPLY = re.compile(r'^([0-9a-f]{4,8}): ([a-z_0-9]+)\(\) = \S+(.*)$')
MARK = re.compile(r'name=L"GavelinRequestPhase\|([^"]*)"')
FIRST_THREAD = re.compile(r'pid=([0-9a-f]+), tid=([0-9a-f]+)')
NEW_TID = re.compile(r'tid=([0-9a-f]+)')


def main():
    pid_of = {}            # thread id -> process id
    own_thread = {}        # creator thread id -> True while its new_thread(process=ffffffff) awaits the reply
    active = {}            # (pid, phase) -> requests so far in the running round
    totals = {}            # phase -> [requests, operations, rounds]
    order = []
    for line in sys.stdin.buffer:
        line = line.decode('utf-8', 'replace')
        m = REQUEST.match(line)
        if m:
            tid, name = m.group(1), m.group(2)
            pid = pid_of.get(tid)
            if name == 'new_thread':
                own_thread[tid] = 'process=ffffffff' in line
            if pid is not None:
                for key in active:
                    if key[0] == pid:
                        active[key] += 1
            if name == 'create_event' and pid is not None:
                mark = MARK.search(line)
                if mark:
                    parts = mark.group(1).split('|')
                    if parts[0] == 'begin' and len(parts) == 2:
                        active[(pid, parts[1])] = 0
                    elif parts[0] == 'end' and len(parts) == 3 and (pid, parts[1]) in active:
                        # The phase's own count holds the begin mark's close and this end mark: two requests.
                        requests = active.pop((pid, parts[1])) - 2
                        if parts[1] not in totals:
                            totals[parts[1]] = [0, 0, 0]
                            order.append(parts[1])
                        t = totals[parts[1]]
                        t[0] += max(requests, 0)
                        t[1] += int(parts[2])
                        t[2] += 1
            continue
        m = REPLY.match(line)
        if not m:
            continue
        tid, name, rest = m.groups()
        if name == 'init_first_thread':
            f = FIRST_THREAD.search(rest)
            if f:
                pid_of[f.group(2)] = f.group(1)
        elif name == 'new_thread' and own_thread.pop(tid, False):
            n = NEW_TID.search(rest)
            if n and tid in pid_of:
                pid_of[n.group(1)] = pid_of[tid]
    if not order:
        print('count_requests: no complete phase marked in the trace', file=sys.stderr)
        return 1
    print('| phase | rounds | operations | wineserver requests | requests per operation |')
    print('|---|---|---|---|---|')
    for phase in order:
        requests, operations, rounds = totals[phase]
        per = requests / operations if operations else float('nan')
        print(f'| {phase} | {rounds} | {operations} | {requests} | {per:.2f} |')
    return 0


if __name__ == '__main__':
    sys.exit(main())
