#!/usr/bin/env python3
"""Writes the release archive, the same bytes from the same sources on any
machine: no build time and no build folder inside.

    make_package.py OUT.zip --source-dir DIR --guide TEXT --undo SCRIPT
                    NAME=FILE...

The archive holds each FILE under its NAME, the guide (a UTF-8 text) as
使用说明.txt, the undo command file (an ASCII batch file) as 撤销上次更新.cmd,
and SHA256SUMS.txt of them all, in that order. Every entry carries the time
of the last commit of DIR (or SOURCE_DATE_EPOCH when set) and no owner or
permissions.

The guide is stored with a byte-order mark and CRLF line ends: Notepad on
Windows XP and later reads UTF-8 correctly only with the mark, and joins
lines ended by LF alone. The command file is stored with CRLF line ends
(cmd.exe misreads labels and lines of a batch file ended by LF alone), and
must be ASCII: cmd.exe reads it in the console's code page, whatever that
is. Chinese names are stored in GBK, the code page Windows' own archive
folders use on a Chinese system, with the UTF-8 name beside it in the extra
field that other unpackers read. SHA256SUMS.txt, which names them, is UTF-8
with a byte-order mark for Notepad on XP, and CRLF line ends."""
import argparse
import hashlib
import os
import struct
import subprocess
import time
import zlib

GUIDE_NAME = '使用说明.txt'
UNDO_NAME = '撤销上次更新.cmd'
BOM = b'\xef\xbb\xbf'
DOS_EPOCH = 315532800  # 1980-01-01, the earliest time a zip entry can hold


def source_time(source_dir):
    if os.environ.get('SOURCE_DATE_EPOCH'):
        return int(os.environ['SOURCE_DATE_EPOCH'])
    try:
        out = subprocess.run(['git', '-C', source_dir, 'log', '-1',
                              '--format=%ct'], capture_output=True,
                             check=True, text=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return DOS_EPOCH


def dos_time(epoch):
    t = time.gmtime(max(epoch, DOS_EPOCH))
    return ((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2),
            ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday)


def crlf(text):
    return '\r\n'.join(text.replace('\r\n', '\n').split('\n'))


def guide_bytes(path):
    with open(path, encoding='utf-8') as f:
        return BOM + crlf(f.read()).encode('utf-8')


def batch_bytes(path):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        return crlf(data.decode('ascii')).encode('ascii')
    except UnicodeDecodeError:
        raise SystemExit('%s: a batch file must be ASCII (cmd.exe reads it in '
                         'the console\'s code page)' % path)


def sums(entries):
    """In sha256sum's format, which `sha256sum -c` reads with CRLF line ends
    too (once the byte-order mark is taken off); CRLF, so that XP's Notepad
    shows a line each; the mark, so that it shows the Chinese names; a .txt
    name, so that a double-click opens it."""
    return BOM + ''.join('%s  %s\r\n' % (hashlib.sha256(data).hexdigest(),
                                          name)
                         for name, data in entries).encode('utf-8')


def zip_bytes(entries, epoch):
    """A zip archive of (name, data) in the given order, deflated."""
    mtime, mdate = dos_time(epoch)
    body, central = bytearray(), bytearray()
    for name, data in entries:
        try:
            stored, extra = name.encode('ascii'), b''
        except UnicodeEncodeError:
            stored = name.encode('gbk')
            # Info-ZIP's Unicode path field: version 1, the CRC of the
            # stored name, the name in UTF-8.
            utf8 = b'\x01' + struct.pack('<I', zlib.crc32(stored)) + \
                name.encode('utf-8')
            extra = struct.pack('<HH', 0x7075, len(utf8)) + utf8
        packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
        packed = packer.compress(data) + packer.flush()
        crc = zlib.crc32(data)
        common = struct.pack('<HHHHHIIIHH', 20, 0, 8, mtime, mdate, crc,
                             len(packed), len(data), len(stored), len(extra))
        offset = len(body)
        body += b'PK\3\4' + common + stored + extra + packed
        # Made by MS-DOS (version 2.0): no owner, no Unix permissions.
        central += (b'PK\1\2' + struct.pack('<H', 20) + common +
                    struct.pack('<HHHII', 0, 0, 0, 0, offset) + stored + extra)
    end = b'PK\5\6' + struct.pack('<HHHHIIH', 0, 0, len(entries),
                                  len(entries), len(central), len(body), 0)
    return bytes(body + central + end)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--source-dir', required=True)
    ap.add_argument('--guide', required=True)
    ap.add_argument('--undo', required=True)
    ap.add_argument('files', nargs='+', metavar='NAME=FILE')
    args = ap.parse_args()
    entries = []
    for entry in args.files:
        name, _, path = entry.partition("=")
        with open(path, 'rb') as f:
            entries.append((name, f.read()))
    entries.append((GUIDE_NAME, guide_bytes(args.guide)))
    entries.append((UNDO_NAME, batch_bytes(args.undo)))
    entries.append(('SHA256SUMS.txt', sums(entries)))
    data = zip_bytes(entries, source_time(args.source_dir))
    with open(args.out + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(args.out + '.tmp', args.out)
    print('%s  %s' % (hashlib.sha256(data).hexdigest(),
                      os.path.basename(args.out)))


if __name__ == '__main__':
    main()
