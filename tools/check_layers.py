#!/usr/bin/env python3
"""Checks every include of the tree against the layers: a file may include the headers of its own folder (by name) and
those of the layers its folder may use (by "<folder>/<Name>.h", the path from the layer root), nothing else.

Usage: check_layers.py [source-root]. Prints one line per violation (file:line: what and why) and exits 1 if any.
The table below is the architecture; the libraries in CMake link a subset of what it allows. A folder that holds
sources and is not in the table is a violation too, so a new folder must be given its place here."""
import os
import re
import sys

# Folder (from the source root) -> (layer name, layers it may include). A file belongs to the longest folder of the
# table that contains it. What a layer may include, the layers above it may include too.
LAYERS = {
    'Gavelin/core/base': ('base', []),
    'Gavelin/core/model': ('model', ['base']),
    'Gavelin/core/config': ('config', ['model']),
    'Gavelin/core/store': ('store', ['model']),
    'Gavelin/core/xml': ('xml', ['model', 'config']),
    'Gavelin/core/net': ('net', ['model']),
    'Gavelin/core/plugin': ('plugin', ['model']),
    'Gavelin/core/power': ('power', ['model']),
    'Gavelin/core/power/platform': ('power/platform', ['power']),
    'Gavelin/core/engine': ('engine', ['config', 'net', 'plugin']),
    # The agent protocol, the service frame, the services and the agent client.
    'GVAgent/protocol': ('protocol', ['base']),
    'GVAgent/service': ('service', ['protocol']),
    'GVAgent/wmi': ('wmi', ['base']),
    'GVAgent/agent': ('agent', ['service', 'wmi']),
    'GVAgent/agent/platform': ('agent/platform', ['agent']),
    'GVAgent': ('GVAgentSvc', ['agent']),
    'MPRelayAgent/relay': ('relay', ['service']),
    'MPRelayAgent': ('GVRelaySvc', ['relay']),
    'Gavelin/GavelinModule': ('agentclient', ['protocol']),
    'Gavelin/GavelinModule/GVMGVAgent': ('GVMGVAgent', ['agentclient', 'pluginframe']),
    'Gavelin/MagicPacketSender/PluginFrame': ('pluginframe', ['plugin', 'ui']),
    'Gavelin/VirtualMachineController': ('VMCHostVirt', ['pluginframe', 'wmi']),
    'Gavelin/MagicPacketSender/MPSDirectHop': ('directhop', ['pluginframe']),
    'Gavelin/MagicPacketSender/MPSRelayHop': ('relayhop', ['pluginframe']),
    'Gavelin/MagicPacketSender/MPSWebHop': ('webhop', ['pluginframe']),
    'Gavelin/GavelinResource': ('resource', []),
    # The GUI: the window layer, the program's resource ids, the dialogs and the main window's windows.
    'Gavelin/ui': ('ui', ['base']),
    'Gavelin/res': ('res', []),
    'Gavelin/dialogs': ('dialogs', ['ui', 'res', 'config', 'engine', 'store', 'power']),
    'Gavelin/views': ('views', ['ui', 'res', 'dialogs', 'engine', 'store']),
    'Gavelin/app': ('app', ['views', 'dialogs', 'engine', 'store', 'xml', 'power']),
    'Gavelin/app/benchmarks': ('app benchmarks', ['app', 'dialogstesting', 'testsupport']),
    'Gavelin/app/testing': ('apptesting', ['app', 'uitesting', 'testsupport']),
    'Gavelin/app/tests/netns': ('app netns tests', ['app', 'apptesting']),
    'Gavelin/app/tests': ('app tests', ['app', 'apptesting', 'dialogstesting', 'uitesting', 'testsupport', 'testpluginkit',
                                        'agenttestsupport', 'agent', 'power tests', 'fakebrowser']),
    'Gavelin/ui/testing': ('uitesting', ['ui']),
    'Gavelin/ui/tests': ('ui tests', ['ui', 'uitesting', 'fakebrowser', 'testsupport']),
    'Gavelin/ui/tests/fakebrowser': ('fakebrowser', ['base']),
    'Gavelin/dialogs/testing': ('dialogstesting', ['dialogs']),
    'Gavelin/dialogs/tests': ('dialogs tests', ['dialogs', 'dialogstesting', 'uitesting', 'testsupport']),
    'Gavelin/dialogs/tests/netns': ('dialogs netns tests', ['dialogs', 'dialogstesting', 'net tests']),
    'Gavelin/views/testing': ('viewstesting', ['views']),
    'Gavelin/views/benchmarks': ('views benchmarks', ['views', 'viewstesting', 'testsupport']),
    'Gavelin/views/tests': ('views tests', ['views', 'viewstesting', 'dialogstesting', 'uitesting', 'testsupport',
                                            'testpluginkit', 'fakebrowser']),
    'Gavelin/screenshots': ('screenshots', ['app', 'dialogs', 'dialogstesting', 'views', 'viewstesting', 'uitesting',
                                            'testsupport']),
    # The console program: its parts in gvconsole, the entry point beside them.
    'Gavelin/console': ('console', ['store', 'engine']),
    # Tests and benchmarks: the layer they test, the libraries they link for it, and the test support.
    'Gavelin/core/tests/support': ('testsupport', ['base']),
    'Gavelin/core/tests/fixtures': ('fixtures', []),
    'Gavelin/core/tests/base': ('base tests', ['base', 'model', 'testsupport']),
    'Gavelin/core/tests/params': ('params tests', ['base', 'testsupport']),
    'Gavelin/core/tests/model': ('model tests', ['model', 'testsupport']),
    'Gavelin/core/tests/config': ('config tests', ['config', 'testsupport']),
    'Gavelin/core/tests/store': ('store tests', ['store', 'testsupport']),
    'Gavelin/core/tests/xml': ('xml tests', ['xml', 'store', 'testsupport']),
    'Gavelin/core/tests/net': ('net tests', ['net', 'testsupport']),
    'Gavelin/core/tests/power': ('power tests', ['power', 'testsupport']),
    'Gavelin/core/tests/plugin': ('plugin tests', ['plugin', 'pluginframe', 'testpluginkit', 'testsupport']),
    'Gavelin/core/tests/plugin/kit': ('testpluginkit', ['pluginframe']),
    'Gavelin/core/tests/engine': ('engine tests', ['engine', 'testpluginkit', 'testsupport']),
    'Gavelin/console/tests': ('console tests', ['console', 'consoleharness', 'testpluginkit', 'testsupport']),
    'Gavelin/console/tests/harness': ('consoleharness', ['store', 'config', 'testsupport']),
    'Gavelin/console/tests/run': ('console run tests', ['consoleharness', 'testpluginkit']),
    'Gavelin/console/tests/netns': ('console netns tests', ['consoleharness', 'agenttestsupport']),
    'Gavelin/console/tests/agent': ('console agent tests', ['consoleharness', 'agent', 'agenttestsupport']),
    'Gavelin/console/benchmarks': ('console benchmarks', ['console', 'benchstore', 'testsupport']),
    'Gavelin/console/demo': ('console demo', ['store', 'config']),
    'Gavelin/core/benchmarks': ('core benchmarks', ['store', 'xml', 'engine', 'benchstore', 'testsupport']),
    'Gavelin/core/benchmarks/benchstore': ('benchstore', ['store']),
    'GVAgent/tests/support': ('agenttestsupport', ['agent', 'testsupport']),
    'GVAgent/tests/fakewmi': ('fakewmi', ['base']),
    'GVAgent/tests': ('agent tests', ['agent', 'relay', 'agentclient', 'agenttestsupport', 'wmi', 'fakewmi']),
    'GVAgent/benchmarks': ('agent benchmarks', ['agent', 'relay', 'agentclient', 'agenttestsupport', 'testsupport']),
    'MPRelayAgent/tests': ('relay tests', ['relay', 'agent', 'agentclient', 'agenttestsupport']),
    'Gavelin/MagicPacketSender/tests': ('sender tests', ['directhop', 'relayhop', 'webhop', 'config', 'agenttestsupport']),
    'Gavelin/GavelinModule/tests': ('agentclient tests', ['agentclient', 'agent', 'agenttestsupport', 'xml', 'plugin']),
    'Gavelin/VirtualMachineController/tests': ('VMCHostVirt tests', ['VMCHostVirt', 'fakewmi', 'testsupport']),
    # The delivered files as a whole.
    'tests': ('deliverables tests', ['plugin', 'testsupport']),
}

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cpp')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_folder(rel_dir):
    """The table folder a directory belongs to, or None."""
    best = None
    for folder in LAYERS:
        if rel_dir == folder or rel_dir.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def allowed_layers(name):
    """The layers a layer may include: its own and, through its uses, every layer below."""
    by_name = {layer: uses for layer, uses in LAYERS.values()}
    seen, todo = set(), [name]
    while todo:
        layer = todo.pop()
        if layer in seen:
            continue
        seen.add(layer)
        todo.extend(by_name[layer])
    return seen


def source_files(root):
    skip = {'.git', 'node_modules'}
    for here, dirs, files in os.walk(root):
        # Build trees (build/, build-*/) hold generated and third-party sources.
        dirs[:] = sorted(d for d in dirs if d not in skip and not d.startswith('build')
                         and not os.path.exists(os.path.join(here, d, 'CMakeCache.txt')))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(here, name)


def check(root):
    files = list(source_files(root))
    rel = {f: os.path.relpath(f, root).replace(os.sep, '/') for f in files}
    # Headers by "<folder>/<Name>.h": the folder name as it is published, mapped to the real header(s).
    published = {}
    by_name = {}
    for f in files:
        if f.endswith(('.h', '.hpp')):
            parts = rel[f].split('/')
            if len(parts) >= 2:
                published.setdefault(parts[-2] + '/' + parts[-1], []).append(rel[f])
            by_name.setdefault(parts[-1], []).append(rel[f])

    problems = []
    unplaced = set()
    for f in files:
        rdir = os.path.dirname(rel[f])
        folder = layer_folder(rdir)
        if folder is None:
            if rdir.split('/')[0] in ('Gavelin', 'GVAgent', 'MPRelayAgent', 'tests'):
                unplaced.add(rdir)
            continue
        layer = LAYERS[folder][0]
        may = allowed_layers(layer)
        with open(f, encoding='utf-8', errors='replace') as text:
            lines = text.read().split('\n')
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            where = f'{rel[f]}:{number}'
            if name.startswith('.') or '\\' in name:
                problems.append(f'{where}: "{name}": include by the path from the layer root, not a relative path')
                continue
            if '/' not in name:
                if os.path.exists(os.path.join(os.path.dirname(f), name)):
                    continue
                if name in by_name:
                    owner = by_name[name][0]
                    problems.append(f'{where}: "{name}" is not beside this file: include it as '
                                    f'"{owner.split("/")[-2]}/{name}" (and link its library)')
                continue  # generated in the build tree
            targets = published.get(name)
            if not targets:
                continue  # a system or generated header
            # The same folder name may be published by more than one library (support/): any one allowed will do.
            verdicts = []
            for target in targets:
                tdir = os.path.dirname(target)
                if tdir == rdir:
                    verdicts.append(f'"{name}" is beside this file: include it as "{os.path.basename(name)}"')
                    continue
                tfolder = layer_folder(tdir)
                if tfolder is None:
                    verdicts.append(f'"{name}" is in {tdir}, which is no layer')
                    continue
                tlayer = LAYERS[tfolder][0]
                if tlayer in may:
                    verdicts = None
                    break
                verdicts.append(f'"{name}" belongs to layer "{tlayer}", which layer "{layer}" ({folder}) must not '
                                f'use (it may use: {", ".join(sorted(may - {layer})) or "nothing"})')
            if verdicts:
                problems.append(f'{where}: {verdicts[0]}')
    for rdir in sorted(unplaced):
        problems.append(f'{rdir}: holds sources but is in no layer: give it its place in the table of '
                        f'tools/check_layers.py')
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f'check_layers: {len(problems)} include(s) across the layers', file=sys.stderr)
        return 1
    print('check_layers: every include keeps to the layers')
    return 0


if __name__ == '__main__':
    sys.exit(main())
