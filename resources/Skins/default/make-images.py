#!/usr/bin/env python3
"""Draws the default skin's images: the owner-drawn button borders and the
textures laid over muted and bypassed modules. Run it from this folder after
changing the colours below; it writes plain PNG files with the standard
library only."""
import struct
import zlib

WINDOW = (238, 239, 242)   # nodlet.window.background.color
OUTLINE = (128, 132, 142)
LIGHT = (255, 255, 255)
SHADOW = (170, 175, 186)
UP_FACE = (229, 230, 234)  # pbutton.color.up
DOWN_FACE = (190, 197, 210)  # pbutton.color.down
MASK = (255, 0, 255)       # transparent in the textures


def write_png(path, width, height, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y][x])
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def write_xpm(path, pixels, transparent):
    """XPM keeps a transparent colour as a mask, which the textures use."""
    colours = sorted({p for row in pixels for p in row})
    codes = {c: chr(ord("a") + i) for i, c in enumerate(colours)}
    name = path.split(".")[0].replace("-", "_")
    lines = ["/* XPM */", "static const char* %s[] = {" % name,
             '"%d %d %d 1",' % (len(pixels[0]), len(pixels), len(colours))]
    for c in colours:
        value = "None" if c == transparent else "#%02X%02X%02X" % c
        lines.append('"%s c %s",' % (codes[c], value))
    rows = ['"%s"' % "".join(codes[p] for p in row) for row in pixels]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def button(face, top_left, bottom_right, size=20):
    """A rounded 1-pixel outline with a bevel line inside it; the face colour
    fills the rest (buttons copy only the 5-pixel border)."""
    px = [[face for _ in range(size)] for _ in range(size)]
    last = size - 1
    for i in range(size):
        px[0][i] = px[last][i] = px[i][0] = px[i][last] = OUTLINE
    for i in range(1, last):
        px[1][i] = top_left
        px[i][1] = top_left
        px[last - 1][i] = bottom_right
        px[i][last - 1] = bottom_right
    # Round the corners into the window background.
    for (cx, cy) in ((0, 0), (last, 0), (0, last), (last, last)):
        px[cy][cx] = WINDOW
        dx = 1 if cx == 0 else -1
        dy = 1 if cy == 0 else -1
        px[cy + dy][cx + dx] = OUTLINE
    return px


def stripes(colour, size=64, period=16, width=5):
    return [[colour if (x + y) % period < width else MASK for x in range(size)] for y in range(size)]


write_png("pbutton_up.png", 20, 20, button(UP_FACE, LIGHT, SHADOW))
write_png("pbutton_down.png", 20, 20, button(DOWN_FACE, SHADOW, DOWN_FACE))
write_xpm("mute.xpm", stripes((205, 45, 45)), MASK)
write_xpm("passthrough.xpm", stripes((225, 200, 50)), MASK)
