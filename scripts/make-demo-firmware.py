#!/usr/bin/env python3
"""Writes demonstration firmware images for the updater: make-demo-firmware.py FOLDER.

The images carry only a version block (offset at byte 36, four little-endian
16-bit fields) and filler; korvan-devsim installs them like real firmware.
Their versions are newer than the simulator's defaults (main 3.1.0.7, bootloader
3.1.0.2), so the updater shows a two-step update. Existing files are kept.
"""
import argparse
import os
import struct

IMAGES = {
    "KorvanGsm3_Main.bin": ((3, 1, 0, 9), 96 * 1024),
    "KorvanGsm3_Boot.bin": ((3, 1, 0, 3), 16 * 1024),
}


def image(version, size):
    block_at = 64
    data = bytearray(b"\xff" * size)
    data[36:40] = struct.pack("<I", block_at)
    data[block_at:block_at + 8] = struct.pack("<4H", *version)
    return bytes(data)


def main():
    parser = argparse.ArgumentParser(
        description="Writes demonstration firmware images for the updater and korvan-cli update: "
        "KorvanGsm3_Main.bin (main program 3.1.0.9) and KorvanGsm3_Boot.bin (bootloader 3.1.0.3). "
        "Existing files are kept.")
    parser.add_argument("folder", nargs="?", default=".", help="where the images go (default: the current folder)")
    folder = parser.parse_args().folder
    if not os.path.isdir(folder):
        parser.error("no such folder: %s" % folder)
    for name, (version, size) in IMAGES.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(image(version, size))
            print("run: demonstration image %s (version %s)" % (path, ".".join(map(str, version))))


if __name__ == "__main__":
    main()
