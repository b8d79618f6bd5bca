#!/usr/bin/env python3
"""Writes a Corvex firmware file (the layout is described in sdk/src/update/FirmwareImage.h).

    tools/make_firmware.py --version 2.8.0.0 -o fw.cvxfw
    tools/make_firmware.py --version 2.8.0.0 --target "Corvex:Corvex Virtual M*" --payload image.bin -o fw.cvxfw

Without --target the file fits every simulated camera ("Corvex:Corvex Virtual *").
Without --payload the payload is --payload-size bytes of a fixed pseudo-random pattern.
"""

from __future__ import annotations

import argparse
import random
import struct
import sys
import zlib
from pathlib import Path

MAGIC = b"CVXFWIMG"
FORMAT_VERSION = 1
SIMULATED_CAMERAS = ("Corvex", "Corvex Virtual *")


def _text(value: str) -> bytes:
    data = value.encode("utf-8")
    if len(data) > 255:
        raise ValueError(f"text longer than 255 bytes: {value!r}")
    return bytes([len(data)]) + data


def build_firmware(
    version: str,
    payload: bytes,
    targets: list[tuple[str, str]] | None = None,
) -> bytes:
    """The bytes of a firmware file for the given targets ((vendor, model) pairs)."""
    targets = list(targets or [SIMULATED_CAMERAS])
    if not targets:
        raise ValueError("a firmware file needs at least one target")
    variable = _text(version) + b"".join(_text(v) + _text(m) for v, m in targets)
    header_length = 22 + len(variable)
    header = (
        MAGIC
        + struct.pack("<HHIIH", FORMAT_VERSION, 0, header_length, len(payload), len(targets))
        + variable
    )
    body = header + payload
    return body + struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF)


def pattern_payload(size: int, seed: int = 2026) -> bytes:
    return random.Random(seed).randbytes(size)


def _target(text: str) -> tuple[str, str]:
    vendor, sep, model = text.partition(":")
    if not sep or not vendor or not model:
        raise argparse.ArgumentTypeError(f"expected VENDOR:MODEL, got {text!r}")
    return vendor, model


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument(
        "--version", required=True, help="firmware version, dotted numbers (e.g. 2.8.0.0)"
    )
    parser.add_argument(
        "--target",
        action="append",
        type=_target,
        help="VENDOR:MODEL the firmware is for; a trailing * in MODEL matches a family (repeatable)",
    )
    source = parser.add_mutually_exclusive_group()
    source.add_argument("--payload", type=Path, help="file holding the firmware itself")
    source.add_argument(
        "--payload-size", type=int, default=65536, help="size of a generated payload in bytes"
    )
    parser.add_argument("-o", "--output", type=Path, required=True, help="file to write")
    args = parser.parse_args(argv)
    parts = args.version.split(".")
    if not all(part.isdigit() for part in parts):
        parser.error(f"--version must be dotted decimal numbers, got {args.version!r}")
    payload = args.payload.read_bytes() if args.payload else pattern_payload(args.payload_size)
    args.output.write_bytes(build_firmware(args.version, payload, args.target))
    return 0


if __name__ == "__main__":
    sys.exit(main())
