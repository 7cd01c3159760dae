#!/usr/bin/python3
"""Writes a Windows icon file from square PNG images, each stored as it is: an icon entry may hold
a PNG (Windows Vista and later read it at every size), so the pictures keep the exact pixels they
were drawn with. Usage: icofile.py OUTPUT.ico IMAGE.png..."""

import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data, name):
    if not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        raise ValueError(f"{name} is not a PNG image")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        raise ValueError(f"{name} is {width} x {height}: an icon picture is square, 1 to 256 pixels")
    return width


def icon_file(images):
    """The icon file of (size, PNG data) pairs: ICONDIR, one ICONDIRENTRY each, then the data."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in images:
        # A size of 256 is written as 0; 32 bits per pixel, one plane.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b"".join(data for _, data in images)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: icofile.py OUTPUT.ico IMAGE.png...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as file:
            data = file.read()
        images.append((png_size(data, name), data))
    images.sort(key=lambda image: image[0])
    with open(sys.argv[1], "wb") as file:
        file.write(icon_file(images))


if __name__ == "__main__":
    main()
