#!/usr/bin/env python3
"""Checks that the release starts on Windows XP SP3 and later, without
running it: each program file is 32-bit, says it needs Windows 5.01 (XP) in
its system and subsystem version fields, loads nothing late, and imports
only functions on the reviewed list.

    check_imports.py LIST PROGRAM...

LIST holds DLL!Function lines (DLL names in any case) and # comments. Exit
status 0 when every program passes, 1 otherwise; each fault is named."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
from pe import PE  # noqa: E402

I386 = 0x14C
XP = (5, 1)


def read_list(path):
    allowed = set()
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            dll, _, function = line.partition('!')
            allowed.add((dll.lower(), function))
    return allowed


def faults(path, allowed):
    """The faults of one program file, as lines of text."""
    try:
        with open(path, 'rb') as f:
            pe = PE(f.read())
    except OSError as e:
        return ['cannot read (%s); build the release first: '
                'scripts/build.sh win32' % e.strerror]
    except ValueError as e:
        return [str(e)]
    out = []
    if pe.machine != I386:
        out.append('machine %#x, not 32-bit x86' % pe.machine)
    # The loader of Windows XP refuses a program that asks for a newer
    # system; a lower number would claim systems the release was never
    # checked against.
    for field, value in (('system version', pe.os_version),
                         ('subsystem version', pe.subsystem_version)):
        if value != XP:
            out.append('%s %d.%02d, not 5.01' % ((field,) + value))
    if pe.delay_import_rva:
        out.append('has delay-loaded imports, which this check does not read')
    for dll, functions in pe.imports():
        for function in functions:
            if (dll, function) not in allowed:
                out.append('imports %s!%s, not on the reviewed list'
                           % (dll, function))
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    allowed = read_list(argv[1])
    failed = False
    for path in argv[2:]:
        found = faults(path, allowed)
        for fault in found:
            print('FAIL %s: %s' % (path, fault))
        if not found:
            print('ok %s: imports and version fields fit Windows XP SP3'
                  % path)
        failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
