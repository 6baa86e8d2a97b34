#!/usr/bin/env python3
"""Checks the resources and the make-up of a program file without running
it: the icon MAINICON (of the window program two 32x32 images, 16 and 256
colours; of the command line its own, 16, 32 and 48 pixels in 16 colours,
256 colours and true colour; all bitmaps with masks), the version block
(language 0x0804, code page 936, the product and the file's own name, the
version VERSION that CMake's project() sets), the manifest (the same
version, the level of rights it asks for, the Windows versions it knows),
no MinGW runtime DLLs. Of the window program also: a GUI program with the layout
TFORM1, DPI awareness, and painting kept on during a pass; of the
command-line program (graphic-updater.exe): a console program that runs
with the caller's rights.

    check_resources.py GraphicUpdater.exe|graphic-updater.exe VERSION"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'support'))
from pe import PE  # noqa: E402

RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def version_strings(block):
    """The string table key and its entries, the translation, the fixed
    part."""
    def node(o):
        length, vlen, vtype = struct.unpack_from('<HHH', block, o)
        end = block.index(b'\0\0', o + 6)
        while (end - o - 6) % 2:
            end = block.index(b'\0\0', end + 1)
        key = block[o + 6:end].decode('utf-16-le')
        p = (end + 2 + 3) & ~3
        return key, length, vlen, vtype, p

    def children(o, end):
        while o < end:
            key, length, vlen, vtype, p = node(o)
            yield o, key, length, vlen, vtype, p
            o = (o + length + 3) & ~3

    key, length, vlen, _, p = node(0)
    check(key == 'VS_VERSION_INFO', 'version block key %r' % key)
    fixed = struct.unpack_from('<13I', block, p)
    result = {'fixed': fixed, 'strings': {}, 'table': None, 'translation': None}
    for o, k, ln, vl, vt, q in children((p + vlen + 3) & ~3, length):
        for o2, k2, ln2, vl2, vt2, q2 in children(q, o + ln):
            if k == 'StringFileInfo':
                result['table'] = k2
                for o3, k3, ln3, vl3, vt3, q3 in children(q2, o2 + ln2):
                    text = block[q3:q3 + 2 * vl3].decode('utf-16-le')
                    result['strings'][k3] = text.rstrip('\0')
            elif k == 'VarFileInfo' and k2 == 'Translation':
                result['translation'] = struct.unpack_from('<HH', block, q2)
    return result


def check_icon_image(ident, image, size, colours, bpp):
    """One icon image: a bitmap (XP reads no PNG image) of SIZE squared
    whose depth its directory entry tells, with a 1-bit mask after its
    colour rows; true colour's alpha clear exactly where the mask is set.
    Its (size, bits, colours)."""
    check(not image.startswith(b'\x89PNG'), 'icon image %d is a PNG' % ident)
    hdr = struct.unpack_from('<IiiHH', image, 0)
    check(hdr[0] == 40 and hdr[1:3] == (size, 2 * size) and hdr[4] == bpp,
          'icon image %d is not a %dx%d bitmap of %d bits with a mask' %
          (ident, size, size, bpp))
    bits = hdr[4]
    pal = 4 * (1 << bits) if bits <= 8 else 0
    stride, mask_stride = (size * bits + 31) // 32 * 4, (size + 31) // 32 * 4
    check(len(image) == 40 + pal + size * (stride + mask_stride),
          'icon image %d has no mask' % ident)
    if bits == 32 and len(image) == 40 + size * (stride + mask_stride):
        masks = 40 + size * stride
        clear = see = 0
        for y in range(size):
            for x in range(size):
                alpha = image[40 + y * stride + 4 * x + 3]
                masked = image[masks + y * mask_stride + x // 8] >> \
                    (7 - x % 8) & 1
                clear += masked and alpha == 0
                see += not masked and alpha == 255
        check(clear + see == size * size and see > 0,
              'icon image %d: alpha and mask disagree' % ident)
    return size, bits, colours


# Windows Vista, 7, 8, 8.1 and 10 (and later).
KNOWN_SYSTEMS = {'{e2011457-1546-43c5-a5fe-008deee3d3f0}',
                 '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}',
                 '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}',
                 '{1f676c76-80e1-4239-95bb-83d0f6d0da78}',
                 '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'}


def version_numbers(version):
    """Windows' four numbers of a version such as 1.2.3: the missing ones
    are 0."""
    numbers = [int(n) for n in version.split('.')]
    return tuple(numbers + [0] * (4 - len(numbers)))


def check_manifest(data, console, quad):
    """The level of rights: for the window, the highest the user has, so
    that an administrator can update a client under Program Files and a
    standard user is not asked; for the command line, the caller's own
    (a command prompt cannot answer a prompt). Either way a level: without
    one Windows takes an "...updater" for an installer. The Windows
    versions it was made for; the window's DPI awareness per monitor."""
    root = ET.fromstring(data)
    identities = [e.get('version') for e in root.iter()
                  if e.tag.endswith('}assemblyIdentity')]
    check(identities == [quad], 'manifest version %r, expected %r' %
          (identities, quad))
    levels = [(e.get('level'), e.get('uiAccess')) for e in root.iter()
              if e.tag.endswith('}requestedExecutionLevel')]
    want = 'asInvoker' if console else 'highestAvailable'
    check(levels == [(want, 'false')],
          'requested execution levels %r, expected %r' % (levels, want))
    systems = {e.get('Id') for e in root.iter()
               if e.tag.endswith('}supportedOS')}
    check(systems == KNOWN_SYSTEMS, 'supported systems %r' % sorted(systems))
    if console:
        return
    awareness = [e.text for e in root.iter() if e.tag.endswith('}dpiAwareness')]
    check(awareness and 'PerMonitorV2' in awareness[0],
          'manifest lacks DPI awareness: %r' % awareness)


def main(path, version):
    numbers = version_numbers(version)
    quad = '.'.join(map(str, numbers))
    with open(path, 'rb') as f:
        pe = PE(f.read())
    console = os.path.basename(path).lower() == 'graphic-updater.exe'
    want = 3 if console else 2
    check(pe.subsystem == want,
          'subsystem %d, expected %d' % (pe.subsystem, want))
    imports = dict(pe.imports())
    runtime = [n for n in imports
               if n.startswith(('libstdc++', 'libgcc', 'libwinpthread'))]
    check(not runtime, 'needs runtime DLLs: %r' % runtime)
    # A pass holds the window's thread: without this, Windows would show a
    # frozen ghost in place of the progress bar after five seconds.
    check(console or
          'DisableProcessWindowsGhosting' in imports.get('user32.dll', []),
          'does not turn off the "not responding" ghost window')
    res = pe.resources()

    groups = res.get((RT_GROUP_ICON, 'MAINICON'))
    check(groups, 'no icon MAINICON')
    if groups:
        data = groups[0][1]
        count = struct.unpack_from('<H', data, 4)[0]
        found = set()
        for i in range(count):
            w, h, colours, _, planes, bpp, size, ident = struct.unpack_from(
                '<BBBBHHIH', data, 6 + 14 * i)
            image = res[(RT_ICON, ident)][0][1]
            check(w == h, 'icon image %d is not square' % ident)
            found.add(check_icon_image(ident, image, w or 256, colours, bpp))
        # The window's icon is two 32x32 images; the command line's has
        # its own artwork, in the sizes Explorer's views and the console's
        # title bar ask for, in every colour depth from XP's on.
        want = ({(n, 4, 16) for n in (16, 32, 48)} |
                {(n, b, 0) for n in (16, 32, 48) for b in (8, 32)}
                if console else {(32, 4, 16), (32, 8, 0)})
        check(found == want and count == len(want),
              'icon images (size, bits, colours) %r' % sorted(found))

    layout = res.get((RT_RCDATA, 'TFORM1'))
    check(console or layout, 'no layout TFORM1')
    if layout and not console:
        text = layout[0][1].decode('utf-8')
        for word in ('Form1: TForm1', '图档更新器', 'SpeedButton5', '开始更新',
                     'ProgressBar1', 'Panel1', 'Label1', 'Label2', 'Label6',
                     'Label7', 'FormShow', 'SpeedButton5Click'):
            check(word in text, 'layout lacks %r' % word)

    check((RT_MANIFEST, 1) in res, 'no manifest')
    if (RT_MANIFEST, 1) in res:
        check_manifest(res[(RT_MANIFEST, 1)][0][1], console, quad)

    versions = res.get((RT_VERSION, 1))
    check(versions, 'no version resource')
    if versions:
        lang, block = versions[0]
        check(lang == 0x0804, 'version resource language %#x' % lang)
        v = version_strings(block)
        fixed = v['fixed']
        check(fixed[0] == 0xFEEF04BD, 'fixed version signature')
        packed = ((numbers[0] << 16) | numbers[1],
                  (numbers[2] << 16) | numbers[3])
        check(fixed[2:6] == packed * 2,
              'file and product version %r' % (fixed[2:6],))
        check(fixed[7] == 0 and fixed[8] == 0x4 and fixed[9] == 1,
              'flags, OS, type %r' % (fixed[7:10],))
        check(v['table'] == '080403A8', 'string table %r' % v['table'])
        check(v['translation'] == (0x0804, 0x03A8),
              'translation %r' % (v['translation'],))
        s = v['strings']
        description = '将提取的动画添加到客户端' + ('（命令行版）' if console else '')
        check(s.get('FileDescription') == description,
              'FileDescription %r' % s.get('FileDescription'))
        check(s.get('FileVersion') == quad and s.get('ProductVersion') == quad,
              'version strings %r %r, expected %r' %
              (s.get('FileVersion'), s.get('ProductVersion'), quad))
        check(s.get('CompanyName') and s.get('LegalCopyright'),
              'no company name or legal notice')
        # Explorer's properties and Windows' error reports name the program
        # by these, whatever the file is renamed to.
        check(s.get('ProductName') == '图档更新器',
              'ProductName %r' % s.get('ProductName'))
        original = 'graphic-updater.exe' if console else 'GraphicUpdater.exe'
        check(s.get('OriginalFilename') == original,
              'OriginalFilename %r, expected %r' %
              (s.get('OriginalFilename'), original))
        others = {k: t for k, t in s.items() if k not in (
            'FileDescription', 'FileVersion', 'ProductVersion', 'CompanyName',
            'LegalCopyright', 'ProductName', 'OriginalFilename')}
        check(not any(others.values()), 'entries not empty: %r' % others)

    for f in failures:
        print('FAIL', f)
    if not failures:
        print('ok resources of %s (machine %#x)' %
              (os.path.basename(path), pe.machine))
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
