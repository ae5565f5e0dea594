#!/usr/bin/env python3
"""Builds KorvanGsm3Config.KorvanCid, the configurator's default conversion
tables, from default-tables.txt (see that file for its format).

  make-default-tables.py            write the table file next to this script
  make-default-tables.py --check    exit 1 when the committed file is stale
  make-default-tables.py -o FILE    write elsewhere

The image is written exactly as the configurator writes it: version tag 100,
tag 1 with the CID-to-EPAF tables (qualifier, group, last digit, 3-byte
records, sorted), tag 2 with one 3-byte record per EPAF slot.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "default-tables.txt")
TARGET = os.path.join(HERE, "KorvanGsm3Config.KorvanCid")
VERSION = b"Cid2Epaf v2.0"
ANY_ZONE = 0xAAA
DEVICE_LIMIT = 10240


def tag(number, value):
    if len(value) > 0x7FFF:
        raise ValueError("tag %d: %d bytes exceed the CML limit" % (number, len(value)))
    if len(value) < 128:
        size = bytes([len(value)])
    else:
        size = bytes([(len(value) & 0x7F) | 0x80, len(value) // 128])
    return bytes([number]) + size + value


def epaf_number(code):
    if len(code) == 2 and code.isdigit():
        return 676 + int(code)
    if len(code) == 2 and code.isalpha() and code.isupper():
        return (ord(code[0]) - 65) * 26 + ord(code[1]) - 65
    raise ValueError("not an EPAF code: %r" % code)


def zones(text):
    """The zone/user texts a field stands for: one, or a decimal range."""
    if "-" in text:
        first, last = (int(x) for x in text.split("-"))
        return [str(n) for n in range(first, last + 1)]
    return [text]


def read_source(path):
    tables = {"CID -> EPAF": [], "EPAF -> CID": []}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                current = line.strip("[]")
                if current not in tables:
                    raise ValueError("line %d: unknown section %s" % (number, line))
                continue
            fields = [x.strip() for x in line.split(";")]
            if current is None or len(fields) != 3:
                raise ValueError("line %d: expected three fields in a section" % number)
            tables[current].append(fields)
    return tables


def cid_epaf_tables(lines):
    """{qualifier: {(group, digit, zone, epaf): record}}, first conversion of a code and zone wins."""
    tables = {1: {}, 3: {}, 6: {}}
    seen = set()
    for code, zone_field, epaf in lines:
        if len(code) != 4 or code[0] not in "136" or "A" in code.upper():
            raise ValueError("not a Contact ID code: %r" % code)
        first = epaf_number(epaf)
        for offset, zone_text in enumerate(zones(zone_field)):
            zone = ANY_ZONE if zone_text in ("", "xx") else int(zone_text, 16)
            if (code, zone) in seen:
                continue
            seen.add((code, zone))
            n = first + offset if zone_field != zone_text else first
            record = bytes([zone >> 4, ((zone & 0xF) << 4) | ((n >> 8) & 0xF), n & 0xFF])
            key = (int(code[1:3], 16), int(code[3], 16), 0x10000 if zone == ANY_ZONE else zone, n)
            tables[int(code[0])][key] = record
    return tables


def encode_cid_epaf(tables):
    content = b""
    for qualifier in (1, 3, 6):
        entries = sorted(tables[qualifier].items())
        groups = b""
        for group in sorted({k[0] for k, _ in entries}):
            digits = b""
            for digit in sorted({k[1] for k, _ in entries if k[0] == group}):
                records = b"".join(r for k, r in entries if k[0] == group and k[1] == digit)
                digits += tag(digit, records)
            groups += tag(group, digits)
        if groups:
            content += tag(qualifier, groups)
    return tag(1, content)


def encode_epaf_cid(lines):
    slots = {}
    for epaf, code, zone_field in lines:
        value = int(code, 16)
        if len(code) != 4 or code[0] not in "13" or value >= 0x3FFF:
            raise ValueError("not a Contact ID code of this table: %r" % code)
        first = epaf_number(epaf)
        for offset, zone_text in enumerate(zones(zone_field)):
            slot = first + offset
            if slot > 775 or slot in slots:
                continue
            zone = int(zone_text, 16) if zone_text else 0
            if zone >= 1023:
                raise ValueError("zone out of range: %r" % zone_text)
            qualifier, event = (value >> 12) & 3, value & 0xFFF
            slots[slot] = bytes([((event >> 8) & 0xF) | ((qualifier << 4) & 0x30) | ((zone >> 2) & 0xC0),
                                 event & 0xFF, zone & 0xFF])
    if not slots:
        return b""
    return tag(2, b"".join(slots.get(k, b"\xff\xff\xff") for k in range(max(slots) + 1)))


def build(source):
    tables = read_source(source)
    image = tag(100, VERSION) + encode_cid_epaf(cid_epaf_tables(tables["CID -> EPAF"]))
    image += encode_epaf_cid(tables["EPAF -> CID"])
    if len(image) > DEVICE_LIMIT:
        raise ValueError("the tables take %d bytes, the device takes %d" % (len(image), DEVICE_LIMIT))
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("-o", "--output", default=TARGET)
    args = parser.parse_args()
    image = build(SOURCE)
    if args.check:
        with open(TARGET, "rb") as f:
            if f.read() != image:
                print("%s is not up to date: run data/make-default-tables.py" % TARGET, file=sys.stderr)
                return 1
        return 0
    with open(args.output, "wb") as f:
        f.write(image)
    print("%s: %d bytes" % (args.output, len(image)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
