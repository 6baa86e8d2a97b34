#!/usr/bin/env python3
"""Checks the release archive as a player gets it: the two programs as
built, the guide 使用说明.txt naming the version in the archive's name and
readable by Notepad on Windows XP and later (UTF-8 with a byte-order mark,
CRLF line ends), the undo command file
撤销上次更新.cmd as cmd.exe reads it on any system (ASCII, CRLF line ends)
running the command-line program's undo in its own folder, SHA256SUMS.txt
that match (a byte-order mark for the Chinese names, CRLF), the Chinese
names readable by Windows' archive folders on a Chinese system (GBK) and
by other unpackers (UTF-8 in the Unicode path field), and no owner,
permissions or differing times in the entries.

    check_package.py BUILD_DIR ZIP"""
import hashlib
import os
import re
import struct
import sys
import zipfile
import zlib

PROGRAMS = ['GraphicUpdater.exe', 'graphic-updater.exe']
GUIDE = '使用说明.txt'
UNDO = '撤销上次更新.cmd'
BOM = b'\xef\xbb\xbf'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def unicode_path(extra):
    """The UTF-8 name and the CRC of the stored name in Info-ZIP's Unicode
    path field, or None."""
    o = 0
    while o + 4 <= len(extra):
        tag, size = struct.unpack_from('<HH', extra, o)
        if tag == 0x7075 and extra[o + 4] == 1:
            crc = struct.unpack_from('<I', extra, o + 5)[0]
            return extra[o + 9:o + 4 + size].decode('utf-8'), crc
        o += 4 + size
    return None


def main(build_dir, path):
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        names = []
        for i in infos:
            # Without the UTF-8 flag, Python reads the name as code page
            # 437: undo that to get the stored bytes.
            if i.flag_bits & 0x800:
                check(False, '%s has the UTF-8 flag' % i.filename)
                stored = i.filename.encode('utf-8')
            else:
                stored = i.filename.encode('cp437')
            name = stored.decode('gbk', 'replace')
            names.append(name)
            if stored != name.encode('ascii', 'replace'):
                check(unicode_path(i.extra) == (name, zlib.crc32(stored)),
                      '%s: no matching Unicode path field' % name)
            check(i.create_system == 0 and i.external_attr == 0,
                  '%s carries owner or permissions' % name)
            check(i.date_time == infos[0].date_time,
                  '%s has a time of its own' % name)
        check(names == PROGRAMS + [GUIDE, UNDO, 'SHA256SUMS.txt'],
              'entries %r' % names)
        data = {n: z.read(i) for n, i in zip(names, infos)}
    for name in PROGRAMS:
        with open(os.path.join(build_dir, 'bin', name), 'rb') as f:
            check(data.get(name) == f.read(), '%s is not the one built' % name)
    guide = data.get(GUIDE, b'')
    check(guide.startswith(b'\xef\xbb\xbf'), 'the guide has no byte-order mark')
    check(guide.count(b'\n') > 10 and
          guide.count(b'\n') == guide.count(b'\r\n'),
          'the guide has line ends other than CRLF')
    text = guide.decode('utf-8-sig', 'replace')
    # The version in the archive's name, GraphicUpdater-<version>-win32.zip.
    named = re.fullmatch(r'GraphicUpdater-(.+)-win32\.zip',
                         os.path.basename(path))
    check(named, 'archive name %s' % os.path.basename(path))
    version = named.group(1) if named else '?'
    check(text.startswith('图档更新器 使用说明（版本 %s）' % version),
          'the guide does not name version %s' % version)
    for word in ('更新档', 'BIN\\puk3', 'Cannot open file', 'graphic-updater',
                 'Program Files', 'SHA256SUMS.txt', '--sha256',
                 'certutil', UNDO, '是否再次添加', '在此处打开命令窗口',
                 'cd /d'):
        check(word in text, 'the guide does not mention %r' % word)
    undo = data.get(UNDO, b'')
    check(undo.count(b'\n') > 3 and
          undo.count(b'\n') == undo.count(b'\r\n') and undo.endswith(b'\r\n'),
          'the undo command file has line ends other than CRLF')
    check(all(32 <= c < 127 or c in b'\r\n' for c in undo),
          'the undo command file is not plain ASCII')
    lines = [line.strip().lower() for line in undo.decode('ascii', 'replace')
             .split('\r\n')]
    for line in ('cd /d "%~dp0" && graphic-updater.exe --undo', 'pause'):
        check(line in lines, 'the undo command file lacks %r' % line)
    # Line by line as sha256sum lists them, CRLF ended; the mark before
    # the first.
    want = BOM + ''.join('%s  %s\r\n' %
                         (hashlib.sha256(data.get(n, b'')).hexdigest(), n)
                         for n in PROGRAMS + [GUIDE, UNDO]).encode('utf-8')
    check(data.get('SHA256SUMS.txt') == want,
          'SHA256SUMS.txt does not match the files (or lacks the byte-order '
          'mark or CRLF line ends)')
    for f in failures:
        print('FAIL', f)
    if not failures:
        print('ok package %s' % os.path.basename(path))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
