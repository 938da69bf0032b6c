#pragma once
// A Python script that writes a GNU tar (or, for a name ending in "gz", a
// tgz) to argv[1]: "good1.txt", then "huge.bin" whose header claims 2^60
// bytes with a right checksum, then "b.txt". What comes before the
// impossible entry is whole; nothing after it can be reached.
inline constexpr const char* kTarWithAnImpossibleSecondEntry =
    "import io, sys, tarfile\n"
    "buffer = io.BytesIO()\n"
    "with tarfile.open(fileobj=buffer, mode='w', format=tarfile.GNU_FORMAT) as t:\n"
    "    for name, data in (('good1.txt', b'one'), ('huge.bin', b'hello'), ('b.txt', b'bee')):\n"
    "        info = tarfile.TarInfo(name); info.size = len(data); t.addfile(info, io.BytesIO(data))\n"
    "d = bytearray(buffer.getvalue())\n"
    "h = 1024\n"
    "d[h + 124:h + 136] = bytes([0x80]) + (1 << 60).to_bytes(11, 'big')\n"
    "d[h + 148:h + 156] = b'        '\n"
    "d[h + 148:h + 156] = b'%06o\\x00 ' % sum(d[h:h + 512])\n"
    "if sys.argv[1].endswith('gz'):\n"
    "    import gzip; d = gzip.compress(bytes(d))\n"
    "open(sys.argv[1], 'wb').write(d)\n";
