#!/usr/bin/env python3
"""Converts the screen dump of an Xvfb started with -fbdir (a 24/32-bit XWD
file) to PNG, optionally cropped: xwd2png.py IN.xwd OUT.png [X Y W H]."""
import struct, sys, zlib

def main():
    asked = sys.argv[1:2] in (["-h"], ["--help"])
    if asked or len(sys.argv) not in (3, 7):
        print("usage: xwd2png.py IN.xwd OUT.png [X Y W H]\n" + __doc__, file=sys.stdout if asked else sys.stderr)
        sys.exit(0 if asked else 2)
    data = open(sys.argv[1], "rb").read()
    f = struct.unpack(">25I", data[:100])
    header_size, bpp, bytes_per_line, ncolors = f[0], f[11], f[12], f[19]
    width, height, byte_order = f[4], f[5], f[7]
    rmask, gmask, bmask = f[14], f[15], f[16]
    if bpp != 32:
        sys.exit("xwd2png: only 32 bits per pixel are supported")
    pixels = data[header_size + 12 * ncolors:]
    x0, y0, w, h = (map(int, sys.argv[3:7]) if len(sys.argv) >= 7 else (0, 0, width, height))
    shift = lambda m: (m & -m).bit_length() - 1
    rs, gs, bs = shift(rmask), shift(gmask), shift(bmask)
    fmt = "<I" if byte_order == 0 else ">I"
    rows = bytearray()
    for y in range(y0, y0 + h):
        rows.append(0)
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        for x in range(x0, x0 + w):
            (p,) = struct.unpack_from(fmt, line, 4 * x)
            rows += bytes(((p >> rs) & 255, (p >> gs) & 255, (p >> bs) & 255))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    open(sys.argv[2], "wb").write(png)

main()
