"""A reader of Windows program files (PE), enough for the tests that inspect
the programs without running them: header fields, imported functions and
resources."""
import struct


class PE:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from('<I', data, 0x3C)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise ValueError('not a PE file')
        self.machine, nsect = struct.unpack_from('<HH', data, pe + 4)
        opt_size = struct.unpack_from('<H', data, pe + 20)[0]
        opt = pe + 24
        magic = struct.unpack_from('<H', data, opt)[0]
        self.is64 = magic == 0x20B
        # Versions of the system the file says it needs, as (major, minor).
        v = struct.unpack_from('<6H', data, opt + 40)
        self.os_version, self.image_version, self.subsystem_version = (
            v[0:2], v[2:4], v[4:6])
        self.subsystem = struct.unpack_from('<H', data, opt + 68)[0]
        dirs = opt + (112 if self.is64 else 96)
        ndirs = struct.unpack_from('<I', data, dirs - 4)[0]
        self.dirs = [struct.unpack_from('<II', data, dirs + 8 * i)
                     for i in range(ndirs)]
        self.sections = []
        for i in range(nsect):
            s = opt + opt_size + 40 * i
            vsize, va, rawsize, raw = struct.unpack_from('<IIII', data, s + 8)
            self.sections.append((va, max(vsize, rawsize), raw))
        self.import_rva = self.dirs[1][0]
        self.rsrc_rva = self.dirs[2][0]
        # Delay-loaded imports: their own table, bound at first call.
        self.delay_import_rva = self.dirs[13][0] if ndirs > 13 else 0

    def off(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError('address outside the file')

    def cstr(self, rva):
        o = self.off(rva)
        return self.data[o:self.data.index(b'\0', o)].decode('ascii')

    def imports(self):
        """[(dll in lower case, [function name or '#ordinal'])], in the
        order of the import table."""
        out = []
        if not self.import_rva:
            return out
        o = self.off(self.import_rva)
        while True:
            lookup, _, _, name_rva, thunks = struct.unpack_from(
                '<IIIII', self.data, o)
            if not name_rva:
                return out
            out.append((self.cstr(name_rva).lower(),
                        self._names(lookup or thunks)))
            o += 20

    def _names(self, rva):
        size, fmt = (8, '<Q') if self.is64 else (4, '<I')
        by_ordinal = 1 << (8 * size - 1)
        names, o = [], self.off(rva)
        while True:
            entry = struct.unpack_from(fmt, self.data, o)[0]
            if not entry:
                return names
            if entry & by_ordinal:
                names.append('#%d' % (entry & 0xFFFF))
            else:
                names.append(self.cstr((entry & 0x7FFFFFFF) + 2))
            o += size

    def resources(self):
        """{(type, name): [(language, bytes)]}; names are ids or strings;
        empty for a file without resources."""
        if not self.rsrc_rva:
            return {}
        base = self.off(self.rsrc_rva)

        def entries(o):
            named, ids = struct.unpack_from('<HH', self.data, o + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from('<II', self.data,
                                                 o + 16 + 8 * i)
                if key & 0x80000000:
                    p = base + (key & 0x7FFFFFFF)
                    n = struct.unpack_from('<H', self.data, p)[0]
                    key = self.data[p + 2:p + 2 + 2 * n].decode('utf-16-le')
                yield key, target

        out = {}
        for rtype, t in entries(base):
            for name, n in entries(base + (t & 0x7FFFFFFF)):
                for lang, leaf in entries(base + (n & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from('<II', self.data,
                                                   base + leaf)
                    o = self.off(rva)
                    out.setdefault((rtype, name), []).append(
                        (lang, self.data[o:o + size]))
        return out
