#!/usr/bin/env python3
"""Writes version-1.2.3.4.exe here: the smallest PE32 file that carries a version resource
(RT_VERSION, one name, one language) with the fixed file version 1.2.3.4 and product
version 5.6.7.8. No code; it is only read, never run. The version reader's tests and the
fuzzer's seeds use it."""
import struct

FILE_ALIGN = 0x200
RSRC_RVA = 0x1000


def version_info():
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    head_len = 6 + len(key)
    pad = (4 - head_len % 4) % 4
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000,
                        (1 << 16) | 2, (3 << 16) | 4,      # file version 1.2.3.4
                        (5 << 16) | 6, (7 << 16) | 8,      # product version 5.6.7.8
                        0x3F, 0, 0x40004, 1, 0, 0, 0)
    body = key + b"\0" * pad + fixed
    return struct.pack("<HHH", 6 + len(body), len(fixed), 0) + body


def resources():
    data = version_info()
    # root (type 16) -> name (id 1) -> language (0x409) -> data entry
    root = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 16, 0x80000000 | 24)
    names = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 1, 0x80000000 | 48)
    langs = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 0x409, 72)
    entry = struct.pack("<IIII", RSRC_RVA + 88, len(data), 0, 0)
    tree = root + names + langs + entry
    assert len(tree) == 88
    return tree + data


def pe():
    rsrc = resources()
    raw_size = (len(rsrc) + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 224, 0x0102)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
                           0x10B, 14, 0, 0, raw_size, 0, 0, 0, 0, 0x400000, 0x1000, FILE_ALIGN,
                           6, 0, 0, 0, 6, 0, 0, 0x2000, 0x200, 0, 2, 0, 0x100000, 0x1000,
                           0x100000, 0x1000, 0, 16)
    dirs = [(0, 0)] * 16
    dirs[2] = (RSRC_RVA, len(rsrc))
    optional += b"".join(struct.pack("<II", *d) for d in dirs)
    assert len(optional) == 224
    section = struct.pack("<8sIIIIIIHHI", b".rsrc", len(rsrc), RSRC_RVA, raw_size, 0x200,
                          0, 0, 0, 0, 0x40000040)
    headers = dos + coff + optional + section
    headers += b"\0" * (0x200 - len(headers))
    return headers + rsrc + b"\0" * (raw_size - len(rsrc))


if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "version-1.2.3.4.exe"), "wb") as f:
        f.write(pe())
