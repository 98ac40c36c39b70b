#!/usr/bin/env python3
"""Writes the monsters' sheet manifests with animated frames from one still figure per animation.

Run from the repository root after changing a figure in assets/scripts/monster_figures.json:

    python3 assets/scripts/monster_sheets.py

It rewrites assets/sheets/catalogue/monsters.json and monsters_effects.json; both are committed,
so the build never needs Python.

monster_figures.json holds, per sheet, the frames as the asset tool reads them, but each
animation drawn once, as its first frame: a figure with its ground shadow first (the shadow's
centre is the figure's feet), a trimmed size, the untrimmed source size and the offset that put
the feet on the point the monster's anchoring stands on its position. The first frame of every
animation is written as it stands (its trimmed box is what the anchoring was measured on); the
others are drawn in the untrimmed picture, moved by the animation's pose, and trimmed by the
tool, so the feet never leave their point:

- walking bobs and sways, idling breathes, an attack leans into the blow and back, a hit throws
  the figure back and lets it recover, a death tips it back and lets it collapse onto its feet;
- bursts and splashes grow and fade.

Pixel coordinates are y down, as in the manifests.
"""
import copy
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIGURES = os.path.join(ROOT, "assets", "scripts", "monster_figures.json")
OUTPUTS = {
    "monsters": os.path.join(ROOT, "assets", "sheets", "catalogue", "monsters.json"),
    "effects": os.path.join(ROOT, "assets", "sheets", "catalogue", "monsters_effects.json"),
}

# Which animation a frame-name pattern is, by the words the frame names use.
ANIMATION_WORDS = [
    ("walk", ("yidong", "_pao_", "youlin_yd")),
    ("idle", ("daiji", "youlin_dj")),
    ("attack", ("gongji", "touzhi", "yl_gj")),
    ("hurt", ("shouji", "beiji", "youlin_sj")),
    ("die", ("siwang",)),
]
BURST_WORDS = ("baozha", "explode", "xixuegui-bao", "monster_xue")


def animation_of(name):
    for animation, words in ANIMATION_WORDS:
        if any(word in name for word in words):
            return animation
    return None


def frame_name(pattern, number):
    at = pattern.index("%")
    end = pattern.index("d", at)
    width = pattern[at + 1 : end]  # "%04d" pads the number to four digits
    text = str(number).zfill(int(width)) if width else str(number)
    return pattern[:at] + text + pattern[end + 1 :]


def pose(animation, i, n):
    """Rotation (degrees, positive leans forward, the figure facing right), shift and vertical
    squash of frame i (0-based, frame 0 is the still) of an animation of n frames."""
    p = i / max(n - 1, 1)
    if animation == "walk":
        # Two steps a cycle: up at each stride, a little sway forward and back.
        phase = 2 * math.pi * i / n
        return 3 * math.sin(phase), 0.0, -3.5 * abs(math.sin(phase)), 1.0
    if animation == "idle":
        return 0.0, 0.0, -1.5 * math.sin(2 * math.pi * i / n), 1.0 - 0.02 * math.sin(math.pi * i / n)
    if animation == "attack":
        lunge = math.sin(math.pi * p)
        return 12 * lunge, 8 * lunge, 0.0, 1.0
    if animation == "hurt":
        recoil = math.sin(math.pi * min(1.0, 0.25 + p))
        return -12 * recoil, -6 * recoil, 0.0, 1.0
    if animation == "die":
        # Tipped back first, then collapsing onto the feet.
        tip = -22 * min(1.0, p * 2.0)
        squash = 1.0 - 0.62 * max(0.0, (p - 0.25) / 0.75) ** 1.5
        return tip, -4 * p, 0.0, squash
    return 0.0, 0.0, 0.0, 1.0


def ellipse_points(cx, cy, rx, ry, count=20):
    return [[cx + rx * math.cos(2 * math.pi * k / count), cy + ry * math.sin(2 * math.pi * k / count)] for k in range(count)]


def as_polygon(shape, width, height):
    """The shape's outline as points (for rotating), or None for shapes kept as they are."""
    kind = shape["shape"]
    if kind in ("ellipse", "circle"):
        cx, cy = shape.get("center", [width / 2, height / 2])
        r = shape.get("radius", [width / 2, height / 2] if kind == "ellipse" else min(width, height) / 2)
        rx, ry = (r, r) if not isinstance(r, list) else r
        return ellipse_points(cx, cy, rx, ry)
    if kind in ("rect", "gradient"):
        x, y = shape.get("at", [0, 0])
        w, h = shape.get("size", [width - x, height - y])
        return [[x, y], [x + w, y], [x + w, y + h], [x, y + h]]
    if kind == "polygon":
        return [list(q) for q in shape["points"]]
    return None


def transform(points, pivot, degrees, dx, dy, squash):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    px, py = pivot
    out = []
    for x, y in points:
        y = py + (y - py) * squash
        rx, ry = x - px, y - py
        out.append([round(px + rx * c - ry * s + dx, 1), round(py + rx * s + ry * c + dy, 1)])
    return out


def shifted(shape, ox, oy, width, height):
    """The shape moved by (ox, oy), with every default spelt out."""
    shape = copy.deepcopy(shape)
    kind = shape["shape"]
    if kind in ("ellipse", "circle"):
        cx, cy = shape.get("center", [width / 2, height / 2])
        shape["center"] = [cx + ox, cy + oy]
        shape.setdefault("radius", [width / 2, height / 2] if kind == "ellipse" else min(width, height) / 2)
    elif kind in ("rect", "gradient"):
        x, y = shape.get("at", [0, 0])
        shape["size"] = shape.get("size", [width - x, height - y])
        shape["at"] = [x + ox, y + oy]
    elif kind == "polygon":
        shape["points"] = [[q[0] + ox, q[1] + oy] for q in shape["points"]]
    elif kind == "line":
        shape["from"] = [shape["from"][0] + ox, shape["from"][1] + oy]
        shape["to"] = [shape["to"][0] + ox, shape["to"][1] + oy]
    return shape


def still_without_text(frame):
    frame = copy.deepcopy(frame)
    frame["draw"] = [shape for shape in frame["draw"] if shape["shape"] != "text"]
    return frame


def animate_figure(frame):
    """The frames of one figure animation: the still first, then one entry per later frame."""
    animation = animation_of(frame["name"])
    first, last = frame["sequence"]
    count = last - first + 1
    width, height = frame["size"]
    source_w, source_h = frame["source"]
    off_x, off_y = frame.get("offset", [0, 0])
    step_x, step_y = frame.get("step", [0, 0])
    # Where the trimmed picture's top-left corner lies in the untrimmed one.
    left = math.floor((source_w - width) / 2 + off_x)
    top = math.floor((source_h - height) / 2 - off_y)
    shapes = [shape for shape in frame["draw"] if shape["shape"] != "text"]
    ground = shapes[0]
    feet = [ground["center"][0] + left, ground["center"][1] + top]

    still = still_without_text(frame)
    still.pop("sequence")
    still.pop("step", None)
    still["name"] = frame_name(frame["name"], first)
    out = [still]
    for i in range(1, count):
        degrees, dx, dy, squash = pose(animation, i, count)
        ox, oy = left + step_x * i, top + step_y * i
        draw = [shifted(ground, left, top, width, height)]
        pivot = [feet[0] + step_x * i, feet[1] + step_y * i]
        for shape in shapes[1:]:
            moved = shifted(shape, ox, oy, width, height)
            if degrees == 0 and squash == 1.0 and moved["shape"] not in ("line",):
                moved = shifted(moved, dx, dy, source_w, source_h)
            else:
                points = as_polygon(moved, source_w, source_h)
                if points is None:
                    moved = shifted(moved, dx, dy, source_w, source_h)
                else:
                    for key in ("center", "radius", "at", "size", "radius"):
                        moved.pop(key, None)
                    moved["shape"] = "polygon"
                    moved["points"] = transform(points, pivot, degrees, dx, dy, squash)
            draw.append(moved)
        out.append({"name": frame_name(frame["name"], first + i), "size": [source_w, source_h], "trim": True,
                    "draw": draw})
    return out


def animate_burst(frame):
    """A burst or splash: the same drawing grown from a third of its size and faded at the end."""
    first, last = frame["sequence"]
    count = last - first + 1
    width, height = frame["size"]
    shapes = [shape for shape in frame["draw"] if shape["shape"] != "text"]
    out = []
    for i in range(count):
        p = i / max(count - 1, 1)
        grow = 0.35 + 0.65 * math.sqrt(p)
        fade = 1.0 - 0.7 * max(0.0, p - 0.5) * 2
        draw = []
        for shape in shapes:
            shape = copy.deepcopy(shape)
            if shape["shape"] in ("circle", "ellipse"):
                r = shape.get("radius", min(width, height) / 2)
                shape["radius"] = [round(v * grow, 2) for v in r] if isinstance(r, list) else round(r * grow, 2)
            shape["opacity"] = round(fade * shape.get("opacity", 1.0), 3)
            draw.append(shape)
        out.append({"name": frame_name(frame["name"], first + i), "size": [width, height], "draw": draw})
    return out


def build(sheets):
    for sheet in sheets:
        frames = []
        for frame in sheet["frames"]:
            if "sequence" in frame and "source" in frame and animation_of(frame["name"]):
                frames.extend(animate_figure(frame))
            elif "sequence" in frame and any(word in frame["name"] for word in BURST_WORDS):
                frames.extend(animate_burst(frame))
            else:
                frames.append(frame)
        sheet["frames"] = frames
    return sheets


def dump(manifest):
    """One frame a line, so that a changed pose is a readable diff."""
    compact = lambda value: json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    lines = ["{", ' "comment": ' + compact(manifest["comment"]) + ",", ' "sheets": [']
    for s, sheet in enumerate(manifest["sheets"]):
        head = {k: v for k, v in sheet.items() if k != "frames"}
        lines.append("  {" + compact(head)[1:-1] + ', "frames": [')
        for f, frame in enumerate(sheet["frames"]):
            lines.append("   " + compact(frame) + ("," if f + 1 < len(sheet["frames"]) else ""))
        lines.append("  ]}" + ("," if s + 1 < len(manifest["sheets"]) else ""))
    lines.append(" ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    with open(FIGURES, encoding="utf-8") as f:
        figures = json.load(f)
    for key, path in OUTPUTS.items():
        manifest = {"comment": figures[key]["comment"], "sheets": build(copy.deepcopy(figures[key]["sheets"]))}
        with open(path, "w", encoding="utf-8") as f:
            f.write(dump(manifest))
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
