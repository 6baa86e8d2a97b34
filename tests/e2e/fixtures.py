"""Synthetic client folders for the end-to-end tests, and an independent
reading of the merge that says which bytes the client archives must hold
after a completed update."""
import os
import re
import struct

ARCHIVES_DEF = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            '..', '..', 'updater', 'archive',
                            'Archives.def')


def read_archives(path=ARCHIVES_DEF):
    """The four archives, top down, from the one file that names them:
    (which, update file, client path with '/'). Stops the run when the file
    does not hold four in the form the code expects, as a test on other
    names would prove nothing."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    name = r'\s*"([^"]+)"\s*'
    archives = re.findall(r'^ARCHIVE\(\s*(\w+)\s*,%s,%s\)' % (name, name),
                          text, re.M)
    level = r'\s*"[^"]+"\s*'
    folders = re.findall(r'^CLIENT_FOLDER\(((?:%s,)*%s)\)' % (level, level),
                         text, re.M)
    if (len(archives) != 4 or len(folders) != 1 or
            len(re.findall(r'^(?:ARCHIVE|CLIENT_FOLDER)\(', text, re.M)) != 5):
        raise SystemExit('%s: not four ARCHIVE lines and a CLIENT_FOLDER line '
                         'in the expected form' % path)
    levels = re.findall(r'"([^"]+)"', folders[0])
    return [(which, update, '/'.join(levels + [client]))
            for which, update, client in archives]


_ARCHIVES = read_archives()
# The update set's files and the client archives' paths, top down, and
# each by the code's name for its archive (Animeinfo, Anime, ...).
UPDATE_SET = [update for _, update, _ in _ARCHIVES]
CLIENT = [client for _, _, client in _ARCHIVES]
UPDATE_FILE = {which: update for which, update, _ in _ARCHIVES}


def _filler(seed, n):
    """Deterministic bytes that no field is read from."""
    out = bytearray()
    x = seed * 2654435761 & 0xffffffff
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0xffffffff
        out.append(x >> 16 & 0xff)
    return bytes(out)


def _graphic_record(number, address, length, seed):
    return (struct.pack('<IIi', number, address, length) +
            _filler(seed, 28))


def client_archives():
    """Two animations and ten graphics; graphic records numbered by
    position."""
    animeinfo = _filler(1, 24)
    anime = _filler(2, 100)
    graphicinfo = b''.join(
        _graphic_record(n, 70 * n, 70, 100 + n) for n in range(10))
    graphic = _filler(3, 700)
    return [animeinfo, anime, graphicinfo, graphic]


def update_set(bad_graphic=False):
    """Three animations: two frames of graphics 0 and 1; an action without
    frames then one frame of graphic 2, which has no bytes and a stale
    address past the end of the graphic data; no action at all. With
    bad_graphic the last frame names a graphic past the end of the graphic
    index."""
    ginfo = (_graphic_record(77, 0, 50, 201) +
             _graphic_record(78, 50, 30, 202) +
             _graphic_record(79, 1000, 0, 203))
    g = _filler(4, 80)

    def header(frames, seed):
        return _filler(seed, 8) + struct.pack('<i', frames) + _filler(seed, 8)

    def frame(number, seed):
        return struct.pack('<I', number) + _filler(seed, 6)

    a = bytearray(_filler(5, 7))  # bytes that nothing addresses
    anim0 = len(a)
    a += header(2, 11) + frame(0, 12) + frame(1, 13)
    anim1 = len(a)
    a += header(-1, 14) + header(1, 15) + frame(40 if bad_graphic else 2, 16)

    def anime(address, actions, seed):
        return (_filler(seed, 4) + struct.pack('<IHH', address, actions, 1))

    ainfo = anime(anim0, 1, 21) + anime(anim1, 2, 22) + anime(0, 0, 23)
    return [ainfo, bytes(a), ginfo, g]


def write(folder, files, names):
    for name, data in zip(names, files):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


def read_all(folder):
    """Every file below folder, by relative path."""
    out = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def merged(update, client):
    """The client archives after appending every animation of the update
    set: records copied, addresses and graphic numbers rewritten to where
    the copies now lie."""
    ainfo, a, ginfo, g = update
    out_ai, out_a, out_gi, out_g = (bytearray(x) for x in client)
    for i in range(len(ainfo) // 12):
        rec = bytearray(ainfo[12 * i:12 * i + 12])
        pos, actions = struct.unpack_from('<IH', rec, 4)
        struct.pack_into('<I', rec, 4, len(out_a))
        out_ai += rec
        for _ in range(actions):
            head = a[pos:pos + 20]
            frames = struct.unpack_from('<i', head, 8)[0]
            out_a += head
            pos += 20
            for _ in range(max(frames, 0)):
                fr = bytearray(a[pos:pos + 10])
                number = struct.unpack_from('<I', fr)[0]
                pos += 10
                struct.pack_into('<I', fr, 0, len(out_gi) // 40)
                out_a += fr
                gr = bytearray(ginfo[40 * number:40 * number + 40])
                address, length = struct.unpack_from('<Ii', gr, 4)
                struct.pack_into('<II', gr, 0, len(out_gi) // 40, len(out_g))
                out_gi += gr
                out_g += g[address:address + length]
    return [bytes(x) for x in (out_ai, out_a, out_gi, out_g)]
