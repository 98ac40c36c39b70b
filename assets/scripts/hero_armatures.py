#!/usr/bin/env python3
"""Writes the hero's fifteen pose armatures and the manifests of their part sheets.

Run from the repository root after changing a pose:

    python3 assets/scripts/hero_armatures.py

It rewrites assets/files/Hero/**/*.ExportJson and assets/sheets/hero/hero_parts.json; both are
committed, so the build never needs Python. Every armature has its own sheet(s) and its own frame
names (prefix = armature name): the menu drops the sheets of the poses a battle does not need.

The figure faces right. Coordinates are armature space (y up); the feet stand on the anchor the
game gives the armature, so every pose lines up with the hero's position and shadow.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FRAME_RATE = 30

OUTLINE = "#111111"
SKIN = "#f2c6a0"
JACKET = ["#4aa3ff", "#1f5fa8"]
PANTS = "#2c3e50"
BOOT = "#5a3b1e"
HELMET = "#3d6b2f"
STEEL = "#6b737b"
STEEL_DARK = "#3b4046"
BRASS = "#d9a53a"

# --------------------------------------------------------------------------------------------
# Part pictures (picture coordinates: pixels, y down from the top-left corner)
# --------------------------------------------------------------------------------------------


def shape(kind, **fields):
    d = {"shape": kind}
    d.update(fields)
    return d


def outlined(d, width=2):
    d.setdefault("outline", OUTLINE)
    d.setdefault("outlineWidth", width)
    return d


def part_head():
    return [34, 36], [
        outlined(shape("circle", center=[17, 21], radius=13, fill=SKIN)),
        outlined(shape("rect", at=[3, 3], size=[28, 14], radius=7, fill=HELMET)),
        outlined(shape("rect", at=[18, 13], size=[15, 4], radius=2, fill=HELMET)),
        shape("rect", at=[21, 20], size=[6, 4], fill="#111111"),
        shape("line", **{"from": [20, 29], "to": [26, 28]}, width=2, color="#7a4a33"),
    ]


def part_body():
    return [36, 46], [
        outlined(shape("rect", at=[1, 1], size=[34, 44], radius=9, gradient={"colors": JACKET})),
        shape("rect", at=[2, 32], size=[32, 6], fill="#6b4a1e"),
        shape("rect", at=[15, 31], size=[7, 8], radius=1, fill=BRASS),
        shape("line", **{"from": [10, 4], "to": [26, 30]}, width=3, color="#2a4f7a"),
    ]


def part_leg():
    return [16, 46], [
        outlined(shape("rect", at=[1, 1], size=[14, 36], radius=5, fill=PANTS)),
        outlined(shape("rect", at=[0, 34], size=[16, 11], radius=3, fill=BOOT)),
    ]


def part_arm(length=34):
    """A straight arm lying along +x: shoulder at the left end, hand at the right."""
    return [length + 6, 14], [
        outlined(shape("rect", at=[1, 2], size=[length - 6, 10], radius=5, gradient={"colors": JACKET})),
        outlined(shape("circle", center=[length - 2, 7], radius=6, fill=SKIN)),
    ]


def part_arm_bent():
    """An arm bent up at the elbow (victory, casting)."""
    return [30, 36], [
        outlined(shape("polygon", points=[[2, 30], [10, 36], [20, 20], [12, 14]], gradient={"colors": JACKET})),
        outlined(shape("rect", at=[12, 4], size=[10, 20], radius=5, gradient={"colors": JACKET})),
        outlined(shape("circle", center=[17, 6], radius=6, fill=SKIN)),
    ]


def part_legs_run(phase, backwards=False):
    """Both legs in one picture, one of four running phases (hip at the top centre)."""
    swing = [28, 10, -28, -10][phase]
    if backwards:
        swing = -swing
    draw = []
    for side, angle, colour in ((-1, -swing, "#22313f"), (1, swing, PANTS)):
        a = math.radians(angle)
        hx, hy = 28 + side * 2, 6
        fx, fy = hx + math.sin(a) * 36, hy + math.cos(a) * 36
        nx, ny = math.cos(a) * 7, -math.sin(a) * 7
        poly = [[hx - nx, hy - ny], [hx + nx, hy + ny], [fx + nx, fy + ny], [fx - nx, fy - ny]]
        draw.append(outlined(shape("polygon", points=[[round(x, 1), round(y, 1)] for x, y in poly], fill=colour)))
        draw.append(outlined(shape("rect", at=[round(fx - 8, 1), round(fy - 4, 1)], size=[17, 9], radius=3, fill=BOOT)))
    return [56, 50], draw


def part_flash(w=26, h=18):
    return [w, h], [
        shape("polygon", points=[[0, h / 2], [w * 0.35, 1], [w * 0.45, h * 0.35], [w, h / 2], [w * 0.45, h * 0.65],
                                 [w * 0.35, h - 1]],
              gradient={"colors": ["#ffffff", "#ffd23f", "#ff7b1c"], "direction": "radial"}),
    ]


def part_blast(w=40, h=30):
    """The shot gun's fan of pellets and fire."""
    return [w, h], [
        shape("polygon", points=[[0, h / 2 - 3], [w, 0], [w * 0.8, h / 2], [w, h], [0, h / 2 + 3]],
              gradient={"colors": ["#fff6c0", "#ffb020", "#ff5010"], "direction": "horizontal"}, opacity=0.9),
        shape("circle", center=[w * 0.7, h * 0.3], radius=2, fill="#ffe9a0"),
        shape("circle", center=[w * 0.8, h * 0.7], radius=2, fill="#ffe9a0"),
    ]


def part_rocket_flame(w=44, h=26):
    return [w, h], [
        shape("ellipse", center=[w * 0.35, h / 2], radius=[w * 0.34, h * 0.45], fill="#d0d0d0", opacity=0.7),
        shape("polygon", points=[[w * 0.2, h / 2], [w * 0.6, 2], [w, h / 2], [w * 0.6, h - 2]],
              gradient={"colors": ["#ffffff", "#ffcc33", "#ff6020"], "direction": "radial"}),
    ]


def part_rifle():
    """The generic rifle the menu's idle poses rest on the shoulder (no gun hangs on them)."""
    return [70, 20], [
        outlined(shape("rect", at=[14, 4], size=[54, 8], radius=2, fill="#4b5320")),
        outlined(shape("polygon", points=[[2, 6], [18, 4], [18, 14], [6, 18], [2, 16]], fill="#5a3b1e")),
        outlined(shape("rect", at=[30, 10], size=[8, 9], radius=2, fill="#2f3414")),
    ]


def part_grenade():
    return [16, 18], [
        outlined(shape("circle", center=[8, 10], radius=7, fill="#4f6b2f")),
        outlined(shape("rect", at=[5, 0], size=[6, 5], radius=1, fill=STEEL)),
    ]


def part_glow():
    return [90, 90], [
        shape("circle", center=[45, 45], radius=44,
              gradient={"colors": ["#fff7c0c0", "#ffd84060", "#ffd84000"], "direction": "radial"}),
    ]


def part_dust():
    return [70, 26], [
        shape("ellipse", center=[20, 16], radius=[18, 9], fill="#c8b89a", opacity=0.7),
        shape("ellipse", center=[42, 13], radius=[22, 11], fill="#d8cbb0", opacity=0.6),
        shape("ellipse", center=[58, 18], radius=[11, 7], fill="#c8b89a", opacity=0.6),
    ]


def part_gatling(spin):
    barrels = []
    for i in range(3):
        y = 5 + i * 6 + (3 if spin else 0)
        barrels.append(outlined(shape("rect", at=[40, y % 18 + 3], size=[52, 5], radius=2, fill=STEEL)))
    return [96, 30], barrels + [
        outlined(shape("rect", at=[8, 4], size=[40, 22], radius=6, fill=STEEL_DARK)),
        outlined(shape("rect", at=[88, 2], size=[6, 26], radius=2, fill=STEEL_DARK)),
        outlined(shape("rect", at=[16, 22], size=[10, 8], radius=2, fill="#222222")),
    ]


def part_ammo():
    return [10, 12], [outlined(shape("rect", at=[1, 1], size=[8, 10], radius=2, fill=BRASS), 1)]


def part_flamer_tank():
    return [30, 40], [
        outlined(shape("rect", at=[3, 2], size=[24, 36], radius=10, gradient={"colors": ["#ff5a3c", "#a11d0d"]})),
        shape("rect", at=[9, 8], size=[12, 4], fill="#ffd23f"),
    ]


def part_flamer_gun():
    return [70, 22], [
        outlined(shape("rect", at=[2, 6], size=[50, 10], radius=4, fill="#8a2a1a")),
        outlined(shape("rect", at=[48, 4], size=[20, 14], radius=3, fill=STEEL)),
        outlined(shape("rect", at=[14, 14], size=[8, 8], radius=2, fill="#222222")),
    ]


def part_flame(phase):
    w, h = 150, 56
    lick = [0, 5, -4][phase]
    return [w, h], [
        shape("polygon", points=[[w * 0.33, h / 2], [w * 0.55, 6 + lick], [w * 0.85, 2], [w, h / 2 - 4 + lick],
                                 [w * 0.9, h - 6], [w * 0.6, h - 4 - lick]],
              gradient={"colors": ["#fff7b0", "#ffae22", "#ff4a12cc"], "direction": "horizontal"}),
        shape("polygon", points=[[w * 0.33, h / 2], [w * 0.55, h / 2 - 8], [w * 0.75, h / 2 + lick], [w * 0.55, h / 2 + 8]],
              fill="#ffffffcc"),
    ]


def part_blackhole_gun():
    return [76, 26], [
        outlined(shape("rect", at=[2, 6], size=[56, 14], radius=6, gradient={"colors": ["#7b4bc4", "#3a1c6e"]})),
        outlined(shape("circle", center=[62, 13], radius=11, fill="#2a124d")),
    ]


def part_blackhole_orb():
    return [20, 20], [shape("circle", center=[10, 10], radius=9,
                            gradient={"colors": ["#ffffff", "#c49bff", "#5a2aa0"], "direction": "radial"})]


def part_vortex(phase):
    arms = []
    for k in range(3):
        a = math.radians(k * 120 + phase * 40)
        arms.append(shape("ellipse", center=[round(50 + math.cos(a) * 18, 1), round(50 + math.sin(a) * 18, 1)],
                          radius=[22, 9], fill="#8a4ee0", opacity=0.55))
    return [100, 100], [shape("circle", center=[50, 50], radius=48,
                              gradient={"colors": ["#120024", "#4b1a8c", "#9b6bff00"], "direction": "radial"})] + arms + [
        shape("circle", center=[50, 50], radius=12, fill="#000000"),
    ]


def part_launcher():
    return [86, 24], [
        outlined(shape("rect", at=[2, 3], size=[82, 18], radius=7, fill="#556b2f")),
        shape("rect", at=[30, 3], size=[6, 18], fill="#3e4f22"),
    ]


def part_launcher_muzzle():
    return [18, 26], [outlined(shape("rect", at=[2, 1], size=[14, 24], radius=4, fill="#3e4f22"))]


def part_laser_core():
    return [24, 16], [outlined(shape("rect", at=[2, 2], size=[20, 12], radius=5,
                                     gradient={"colors": ["#c8fbff", "#22c3e6"], "direction": "radial"}))]


def part_missile():
    return [34, 14], [
        outlined(shape("polygon", points=[[2, 3], [24, 3], [33, 7], [24, 11], [2, 11]], fill="#d94a2a")),
        shape("rect", at=[6, 3], size=[4, 8], fill="#ffffff"),
    ]


def part_launcher_rear():
    return [20, 28], [outlined(shape("polygon", points=[[18, 4], [2, 0], [2, 28], [18, 24]], fill="#3e4f22"))]


def part_cannon_base():
    return [120, 60], [
        outlined(shape("rect", at=[6, 30], size=[108, 26], radius=8, fill="#50565c")),
        outlined(shape("circle", center=[30, 52], radius=8, fill="#2b2f33")),
        outlined(shape("circle", center=[90, 52], radius=8, fill="#2b2f33")),
        outlined(shape("rect", at=[40, 10], size=[40, 26], radius=6, fill="#6b737b")),
    ]


def part_cannon_barrel():
    return [150, 40], [
        outlined(shape("rect", at=[2, 6], size=[130, 28], radius=10, gradient={"colors": ["#9aa3ab", "#4a5157"]})),
        outlined(shape("rect", at=[126, 2], size=[22, 36], radius=5, fill="#3b4046")),
        shape("rect", at=[20, 12], size=[90, 5], fill="#22c3e6"),
    ]


def part_cannon_glow():
    return [48, 48], [shape("circle", center=[24, 24], radius=23,
                            gradient={"colors": ["#ffffff", "#7ff0ff", "#22c3e600"], "direction": "radial"})]


PART_DRAWERS = {
    "head": part_head, "body": part_body, "leg": part_leg, "arm": part_arm, "arm_bent": part_arm_bent,
    "flash": part_flash, "blast": part_blast, "rocket_flame": part_rocket_flame, "rifle": part_rifle,
    "grenade": part_grenade, "glow": part_glow, "dust": part_dust, "ammo": part_ammo,
    "gatling": lambda: part_gatling(False), "gatling_spin": lambda: part_gatling(True),
    "flamer_tank": part_flamer_tank, "flamer_gun": part_flamer_gun,
    "flame1": lambda: part_flame(0), "flame2": lambda: part_flame(1), "flame3": lambda: part_flame(2),
    "bh_gun": part_blackhole_gun, "bh_orb": part_blackhole_orb,
    "vortex1": lambda: part_vortex(0), "vortex2": lambda: part_vortex(1), "vortex3": lambda: part_vortex(2),
    "launcher": part_launcher, "launcher_muzzle": part_launcher_muzzle, "laser_core": part_laser_core,
    "missile": part_missile, "launcher_rear": part_launcher_rear,
    "cannon_base": part_cannon_base, "cannon_barrel": part_cannon_barrel, "cannon_glow": part_cannon_glow,
}
for _i in range(4):
    PART_DRAWERS["legs%d" % (_i + 1)] = (lambda i: lambda: part_legs_run(i))(_i)
    PART_DRAWERS["legsback%d" % (_i + 1)] = (lambda i: lambda: part_legs_run(i, True))(_i)

# --------------------------------------------------------------------------------------------
# Armatures
# --------------------------------------------------------------------------------------------


class Rig:
    """One armature: bones (parent-relative rest poses), one movement, the parts it draws."""

    def __init__(self, name, folder, size, anchor, sheets=None):
        self.name = name
        self.folder = folder
        self.size = size
        self.anchor = anchor
        self.sheets = sheets or [name + "0.plist"]
        self.bones = []
        self.parts = {}  # part -> sheet index
        self.timelines = {}
        self.events = []
        self.duration = 30

    @property
    def feet(self):
        return self.size[0] * self.anchor[0], self.size[1] * self.anchor[1]

    def frame(self, part, sheet=0):
        self.parts.setdefault(part, sheet)
        return "%s_%s.png" % (self.name, part)

    def bone(self, name, parent="", x=0.0, y=0.0, z=0, rotation=0.0, displays=(), offset=(0, 0), scale=None,
             display_index=0, sheet=0):
        entries = []
        for d in displays:
            if d == "":
                entries.append("")
                continue
            entry = {"frame": self.frame(d, sheet)}
            if offset != (0, 0):
                entry["x"], entry["y"] = offset
            entries.append(entry if len(entry) > 1 else entry["frame"])
        b = {"name": name, "parent": parent, "x": round(x, 2), "y": round(y, 2), "z": z,
             "rotation": rotation, "displays": entries}
        if scale is not None:
            b["scaleX"] = b["scaleY"] = scale
        if display_index != 0:
            b["displayIndex"] = display_index
        self.bones.append(b)
        return name

    def key(self, bone, frame, **values):
        # Keys given twice for one frame merge, the later values winning.
        keys = self.timelines.setdefault(bone, [])
        for k in keys:
            if k["frame"] == frame:
                k.update(values)
                return
        keys.append(dict(frame=frame, **values))

    def event(self, frame, name, bone="figure"):
        self.events.append((bone, frame, name))

    def to_json(self):
        timelines = []
        names = [b["name"] for b in self.bones]
        for bone in names:
            frames = sorted(self.timelines.get(bone, []), key=lambda k: k["frame"])
            events = [{"frame": f, "name": n} for (b, f, n) in sorted(self.events, key=lambda e: e[1]) if b == bone]
            if not frames and not events:
                continue
            if not frames:
                frames = [{"frame": 0}]
            t = {"bone": bone, "frames": frames}
            if events:
                t["events"] = events
            timelines.append(t)
        sheets = sorted({self.sheets[i] for i in self.parts.values()}, key=self.sheets.index)
        return {
            "name": self.name,
            "frameRate": FRAME_RATE,
            "contentSize": {"width": self.size[0], "height": self.size[1]},
            "anchorPoint": {"x": self.anchor[0], "y": self.anchor[1]},
            "sheets": sheets,
            "bones": self.bones,
            "movements": [{"name": self.name, "duration": self.duration, "loop": False, "timelines": timelines}],
        }

    def sheet_manifests(self):
        out = []
        for index, plist in enumerate(self.sheets):
            frames = []
            for part, sheet in sorted(self.parts.items()):
                if sheet != index:
                    continue
                size, draw = PART_DRAWERS[part]()
                frames.append({"name": "%s_%s.png" % (self.name, part), "size": size, "draw": draw})
            if frames:
                out.append({"plist": "Hero/%s/%s" % (self.folder, plist), "frames": frames})
        return out


# Figure measures, relative to the feet.
HIP_Y = 42.0
SHOULDER_Y = 82.0
NECK_Y = 86.0
GUN_SCALE_PISTOL = 0.6
GUN_SCALE_LONG = 0.8


def figure(rig, arms=True, front_arm="arm_front", front_rotation=0.0, back_rotation=0.0, legs=True):
    """The standing figure: root at the feet, legs, body, head, back and front arm."""
    fx, fy = rig.feet
    rig.bone("figure", "", fx, fy, 0)
    if legs:
        rig.bone("leg_back", "figure", -6, HIP_Y, 1, displays=["leg"], offset=(0, -21))
        rig.bone("leg_front", "figure", 6, HIP_Y, 4, displays=["leg"], offset=(0, -21))
    rig.bone("body", "figure", 0, HIP_Y, 3, displays=["body"], offset=(0, 21))
    rig.bone("head", "body", 2, NECK_Y - HIP_Y, 6, displays=["head"], offset=(2, 15))
    if arms:
        rig.bone("arm_back", "body", -6, SHOULDER_Y - HIP_Y - 4, 2, rotation=back_rotation, displays=["arm"], offset=(17, 0))
        if front_arm:
            rig.bone(front_arm, "body", 4, SHOULDER_Y - HIP_Y, 8, rotation=front_rotation, displays=["arm"],
                     offset=(17, 0))


def pistol(rig, name, arm, z):
    """A pistol bone in the hand of `arm` (its picture hangs there at run time)."""
    return rig.bone(name, arm, 38, 4, z, displays=[""], scale=GUN_SCALE_PISTOL)


def long_gun(rig, arm, z):
    return rig.bone("gun1", arm, 34, 5, z, displays=[""], scale=GUN_SCALE_LONG)


def breathe(rig, length):
    rig.key("body", 0, y=0, easing="inOut")
    rig.key("body", length // 2, y=-2, easing="inOut")
    rig.key("body", length, y=0)
    rig.key("head", 0, rotation=0, easing="inOut")
    rig.key("head", length // 2, rotation=3, easing="inOut")
    rig.key("head", length, rotation=0)


def flash_keys(rig, bone, fire_frames, lasting=3):
    for f in fire_frames:
        rig.key(bone, f, display=1, scaleX=0.6, scaleY=0.6, easing="out")
        rig.key(bone, f + 1, scaleX=1.1, scaleY=1.1)
        rig.key(bone, f + lasting, display=0)
    if 0 not in fire_frames:
        rig.key(bone, 0, display=0, easing="hold")


def recoil(rig, bone, frames, angle=-10, back=3):
    for f in frames:
        rig.key(bone, f, rotation=angle, easing="out")
        rig.key(bone, f + back, rotation=0)


def bob(rig, bone, length, height):
    """Two steps up and down in one pass of a running pose."""
    for f in range(0, length, length // 4):
        rig.key(bone, f, y=height if (f // (length // 4)) % 2 else 0, easing="inOut")
    rig.key(bone, length, y=0)


def gun_shot(rig, pistol_events, pistol_flashes, second, again, kick):
    """One shot of a shoot pose: the first pistol and the long gun fire at once, the second pistol
    `second` frames later; the spark runs from the start to frame 5, and the hand gun's
    continue-shoot frame comes at `again`."""
    rig.event(0, "spark_begin")
    rig.event(1, pistol_events[0])
    rig.event(1, "not_handgun_fire")
    rig.event(5, "spark_end")
    rig.event(second, pistol_events[1])
    rig.event(again, "continue_shoot_keyframe")
    flash_keys(rig, pistol_flashes[0], [1])
    flash_keys(rig, pistol_flashes[1], [second])
    flash_keys(rig, "sdq", [1], 4)
    recoil(rig, rig.front_pistol_arm, [1], kick)
    recoil(rig, "arm_back", [second], kick)
    recoil(rig, rig.front_long_arm, [1], kick - 4, 5)


def build_stand():
    r = Rig("daiji", "StandBy", [150, 170], (0.72, 0.14))
    figure(r, front_rotation=12, back_rotation=18)
    pistol(r, "gun2", "arm_front", 9)
    pistol(r, "gun3", "arm_back", 1)
    long_gun(r, "arm_front", 9)
    r.duration = 40
    breathe(r, 40)
    r.key("arm_front", 0, rotation=0, easing="inOut")
    r.key("arm_front", 20, rotation=3, easing="inOut")
    r.key("arm_front", 40, rotation=0)
    return r


def muzzle_bones(rig, front_arm_pistol, front_arm_long, back_arm, pistol_flashes, long_flashes=True):
    """Flashes at the muzzles: the pistols' and the long guns' (shot gun blast, rocket flame)."""
    # A pistol's muzzle lies 13 px ahead of its bone (picture scaled 0.6), the flash centred past it.
    pistol_front, pistol_back = pistol_flashes
    rig.bone(pistol_front, front_arm_pistol, 38 + 13 + 9, 7, 11, displays=["", "flash"])
    rig.bone(pistol_back, back_arm, 38 + 13 + 9, 7, 0, displays=["", "flash"])
    if long_flashes:
        rig.bone("sdq", front_arm_long, 34 + 35 + 14, 8, 11, displays=["", "blast"])
        rig.bone("shoupaotexiao", front_arm_long, 34 + 42 + 12, 7, 11, displays=["", "rocket_flame"])


def build_shoot():
    r = Rig("zhanzhedashouqiangpao", "Shoot", [180, 170], (0.36, 0.079))
    figure(r, front_arm="hero2", back_rotation=-4)
    r.bone("hero1", "body", 4, SHOULDER_Y - HIP_Y, 8, displays=["arm"], offset=(17, 0))
    pistol(r, "gun2", "hero2", 9)
    pistol(r, "gun3", "arm_back", 1)
    long_gun(r, "hero1", 9)
    muzzle_bones(r, "hero2", "hero1", "arm_back", ("TEXIAO", "texiao1_1"))
    r.front_pistol_arm, r.front_long_arm = "hero2", "hero1"
    r.duration = 12
    gun_shot(r, ("handgun1_fire", "handgun2_fire"), ("TEXIAO", "texiao1_1"), second=6, again=9, kick=-10)
    flash_keys(r, "shoupaotexiao", [1], 5)
    r.key("body", 0, x=0)
    r.key("body", 2, x=-2, easing="out")
    r.key("body", 6, x=0)
    return r


def build_run_shoot():
    r = Rig("daqiangpao", "Shoot", [180, 170], (0.41, 0.08))
    fx, fy = r.feet
    r.bone("figure", "", fx, fy, 0)
    r.bone("xiashen", "figure", 0, HIP_Y, 4, displays=["legs1", "legs2", "legs3", "legs4"], offset=(0, -23))
    r.bone("xiashen2", "figure", 0, HIP_Y, 4, displays=["legsback1", "legsback2", "legsback3", "legsback4"],
           offset=(0, -23))
    r.bone("body", "figure", 0, HIP_Y, 3, rotation=6, displays=["body"], offset=(0, 21))
    r.bone("head", "body", 2, NECK_Y - HIP_Y, 6, displays=["head"], offset=(2, 15))
    r.bone("arm_back", "body", -6, SHOULDER_Y - HIP_Y - 4, 2, rotation=-10, displays=["arm"], offset=(17, 0))
    r.bone("hero2", "body", 4, SHOULDER_Y - HIP_Y, 8, rotation=-6, displays=["arm"], offset=(17, 0))
    r.bone("hero1", "body", 4, SHOULDER_Y - HIP_Y, 8, rotation=-6, displays=["arm"], offset=(17, 0))
    pistol(r, "gun2", "hero2", 9)
    pistol(r, "gun3", "arm_back", 1)
    long_gun(r, "hero1", 9)
    muzzle_bones(r, "hero2", "hero1", "arm_back", ("shouqiang1", "shouqiang2"))
    r.front_pistol_arm, r.front_long_arm = "hero2", "hero1"
    r.duration = 16
    for bone in ("xiashen", "xiashen2"):
        for i, f in enumerate((0, 4, 8, 12)):
            r.key(bone, f, display=i, easing="hold")
        r.key(bone, 16, display=0)
    bob(r, "body", 16, 3)
    gun_shot(r, ("handgun1_run_fire", "handgun2_run_fire"), ("shouqiang1", "shouqiang2"), second=8, again=12,
             kick=-16)
    return r


def build_run():
    r = Rig("pao", "Run", [150, 170], (0.59, 0.039))
    fx, fy = r.feet
    r.bone("figure", "", fx, fy, 0)
    r.bone("leg_back", "figure", -4, HIP_Y, 1, displays=["leg"], offset=(0, -21))
    r.bone("leg_front", "figure", 4, HIP_Y, 4, displays=["leg"], offset=(0, -21))
    r.bone("body", "figure", 0, HIP_Y, 3, rotation=14, displays=["body"], offset=(0, 21))
    r.bone("head", "body", 2, NECK_Y - HIP_Y, 6, rotation=-8, displays=["head"], offset=(2, 15))
    r.bone("arm_back", "body", -6, SHOULDER_Y - HIP_Y - 4, 2, rotation=30, displays=["arm"], offset=(17, 0))
    r.bone("r_shouqiangshangshen", "body", 4, SHOULDER_Y - HIP_Y, 8, rotation=20, displays=["arm"], offset=(17, 0))
    r.bone("r_shoupaoshangshen", "body", 4, SHOULDER_Y - HIP_Y, 8, rotation=4, displays=["arm"], offset=(17, 0))
    pistol(r, "gun2", "r_shouqiangshangshen", 9)
    pistol(r, "gun3", "arm_back", 1)
    long_gun(r, "r_shoupaoshangshen", 9)
    r.duration = 16
    for bone, sign in (("leg_front", 1), ("leg_back", -1)):
        r.key(bone, 0, rotation=-34 * sign, easing="inOut")
        r.key(bone, 8, rotation=34 * sign, easing="inOut")
        r.key(bone, 16, rotation=-34 * sign)
    bob(r, "body", 16, 4)
    r.key("arm_back", 0, rotation=-18, easing="inOut")
    r.key("arm_back", 8, rotation=18, easing="inOut")
    r.key("arm_back", 16, rotation=-18)
    return r


def build_hit():
    r = Rig("beiji", "Attacked", [150, 170], (0.69, 0.07))
    figure(r, front_arm="shou", front_rotation=30, back_rotation=40)
    r.bone("pao", "body", 4, SHOULDER_Y - HIP_Y, 8, rotation=20, displays=["arm"], offset=(17, 0))
    pistol(r, "gun2", "shou", 9)
    pistol(r, "gun3", "arm_back", 1)
    long_gun(r, "pao", 9)
    r.duration = 12
    r.key("body", 0, rotation=0, x=0, easing="out")
    r.key("body", 3, rotation=-16, x=-6, easing="inOut")
    r.key("body", 12, rotation=0, x=0)
    r.key("head", 0, rotation=0, easing="out")
    r.key("head", 3, rotation=-20, easing="inOut")
    r.key("head", 12, rotation=0)
    for arm in ("shou", "pao", "arm_back"):
        r.key(arm, 0, rotation=0, easing="out")
        r.key(arm, 3, rotation=-25, easing="inOut")
        r.key(arm, 12, rotation=0)
    return r


def build_death():
    r = Rig("siwang", "Dead", [190, 150], (0.8, 0.12))
    figure(r, front_rotation=30, back_rotation=40)
    pistol(r, "gun2", "arm_front", 9)
    pistol(r, "gun3", "arm_back", 1)
    long_gun(r, "arm_front", 9)
    r.duration = 30
    r.key("figure", 0, rotation=0, y=0, easing="in")
    r.key("figure", 8, rotation=-30, y=4, easing="in")
    r.key("figure", 18, rotation=-88, y=-4, easing="out")
    r.key("figure", 22, rotation=-84, y=0, easing="inOut")
    r.key("figure", 30, rotation=-88, y=-4)
    r.key("head", 0, rotation=0)
    r.key("head", 18, rotation=-25)
    for arm, end in (("arm_front", -60), ("arm_back", -80)):
        r.key(arm, 0, rotation=0, easing="inOut")
        r.key(arm, 18, rotation=end)
    r.key("leg_front", 0, rotation=0)
    r.key("leg_front", 18, rotation=-25)
    return r


def build_victory():
    r = Rig("victory", "Victory", [150, 190], (0.76, 0.07))
    figure(r, arms=False)
    r.bone("arm_back", "body", -6, SHOULDER_Y - HIP_Y - 4, 2, displays=["arm_bent"], offset=(6, 12))
    r.bone("arm_front", "body", 4, SHOULDER_Y - HIP_Y, 8, displays=["arm_bent"], offset=(6, 12))
    r.duration = 45
    r.key("figure", 0, y=0, easing="out")
    r.key("figure", 8, y=26, easing="in")
    r.key("figure", 16, y=0, easing="out")
    r.key("figure", 24, y=14, easing="in")
    r.key("figure", 30, y=0)
    r.key("arm_front", 0, rotation=40, easing="out")
    r.key("arm_front", 8, rotation=-10, easing="inOut")
    r.key("arm_front", 45, rotation=-10)
    r.key("arm_back", 0, rotation=40, easing="out")
    r.key("arm_back", 10, rotation=-20, easing="inOut")
    r.key("arm_back", 45, rotation=-20)
    r.key("head", 0, rotation=0)
    r.key("head", 10, rotation=-10, easing="inOut")
    r.key("head", 45, rotation=-10)
    return r


def build_throw():
    r = Rig("throwGrenade", "ThrowGrenade", [160, 170], (0.6, 0.07))
    figure(r, front_rotation=20, back_rotation=20)
    r.bone("grenade", "arm_back", 34, 4, 3, displays=["grenade"])
    r.duration = 15
    r.key("arm_back", 0, rotation=20, easing="in")
    r.key("arm_back", 5, rotation=140, easing="in")
    r.key("arm_back", 9, rotation=-70, easing="out")
    r.key("arm_back", 15, rotation=20)
    r.key("grenade", 0, display=0)
    r.key("grenade", 9, display=-1)
    r.key("body", 0, rotation=0, easing="inOut")
    r.key("body", 5, rotation=-12, easing="in")
    r.key("body", 9, rotation=14, easing="out")
    r.key("body", 15, rotation=0)
    r.event(9, "throw_grenade")
    return r


def build_menu_idle(name, folder, anchor, style):
    r = Rig(name, folder, [150, 170], anchor)
    figure(r, front_rotation=-50 if style != 3 else 30, back_rotation=20)
    r.bone("rifle", "arm_front", 26, 6, 9, rotation=60 if style != 3 else -30, displays=["rifle"])
    if style == 1:
        # Looks about, left and right.
        r.duration = 40
        breathe(r, 40)
        r.key("head", 0, rotation=0, easing="inOut")
        r.key("head", 10, rotation=-14, easing="inOut")
        r.key("head", 26, rotation=10, easing="inOut")
        r.key("head", 40, rotation=0)
    elif style == 2:
        r.duration = 36
        breathe(r, 36)
    else:
        # Waves with the free hand.
        r.duration = 40
        breathe(r, 40)
        r.key("arm_back", 0, rotation=20, easing="inOut")
        r.key("arm_back", 8, rotation=-120, easing="inOut")
        r.key("arm_back", 16, rotation=-90, easing="inOut")
        r.key("arm_back", 24, rotation=-125, easing="inOut")
        r.key("arm_back", 32, rotation=-90, easing="inOut")
        r.key("arm_back", 40, rotation=20)
    return r


def build_buff():
    r = Rig("buff", "Buff", [150, 180], (0.53, 0.08))
    figure(r, arms=False)
    r.bone("glow", "figure", 0, 70, 0, displays=["glow"])
    r.bone("arm_back", "body", -6, SHOULDER_Y - HIP_Y - 4, 2, displays=["arm_bent"], offset=(6, 12))
    r.bone("arm_front", "body", 4, SHOULDER_Y - HIP_Y, 8, displays=["arm_bent"], offset=(6, 12))
    r.duration = 13
    r.key("arm_front", 0, rotation=60, easing="out")
    r.key("arm_front", 6, rotation=-15, easing="inOut")
    r.key("arm_front", 13, rotation=-15)
    r.key("arm_back", 0, rotation=60, easing="out")
    r.key("arm_back", 6, rotation=-25, easing="inOut")
    r.key("arm_back", 13, rotation=-25)
    r.key("glow", 0, scaleX=0.2, scaleY=0.2, opacity=0, easing="out")
    r.key("glow", 6, scaleX=1.2, scaleY=1.2, opacity=255, easing="in")
    r.key("glow", 13, scaleX=1.4, scaleY=1.4, opacity=0)
    r.key("figure", 0, y=0, easing="out")
    r.key("figure", 6, y=6, easing="in")
    r.key("figure", 13, y=0)
    return r


def build_bbq():
    r = Rig("bbq", "BBQ", [220, 170], (0.57, 0.165), sheets=["bbq0.plist", "bbq1.plist"])
    figure(r, front_rotation=6, back_rotation=10)
    r.bone("flamer", "arm_front", 30, 2, 9, displays=["flamer_gun"], offset=(20, 0))
    r.bone("penhuo", "flamer", 40, 2, 10, displays=["", "flame1", "flame2", "flame3"], sheet=1)
    r.duration = 90
    # The kick: the front leg swings out, the body leans back.
    r.key("leg_front", 0, rotation=0, easing="in")
    r.key("leg_front", 5, rotation=-95, easing="out")
    r.key("leg_front", 10, rotation=0)
    r.key("body", 0, rotation=0, easing="in")
    r.key("body", 5, rotation=-14, easing="out")
    r.key("body", 10, rotation=0)
    r.event(6, "BBQ_kick_monster")
    r.event(15, "BBQ_fire")
    r.key("penhuo", 0, display=0, easing="hold")
    for i, f in enumerate(range(15, 84, 3)):
        r.key("penhuo", f, display=1 + i % 3, easing="hold")
    r.key("penhuo", 84, display=0)
    r.key("flamer", 15, rotation=0)
    for f in range(18, 84, 12):
        r.key("flamer", f, rotation=-3, easing="inOut")
        r.key("flamer", f + 6, rotation=3, easing="inOut")
    return r


def build_top_gun():
    r = Rig("shuaiqiang", "TopGun", [230, 180], (0.65, 0.12), sheets=["shuaiqiang0.plist", "shuaiqiang1.plist"])
    fx, fy = r.feet
    r.bone("figure", "", fx, fy, 0)
    r.bone("leg_back", "figure", -8, HIP_Y, 1, rotation=-10, displays=["leg"], offset=(0, -21))
    r.bone("leg_front", "figure", 8, HIP_Y, 4, rotation=12, displays=["leg"], offset=(0, -21))
    r.bone("body", "figure", 0, HIP_Y, 3, displays=["body"], offset=(0, 21))
    r.bone("head", "body", 2, NECK_Y - HIP_Y, 6, displays=["head"], offset=(2, 15))
    r.bone("chentu", "figure", -30, 6, 12, displays=["dust"])
    # Heavy guns held at the hip by both arms (hero3 behind, hero2 in front).
    r.bone("hero3", "body", -6, SHOULDER_Y - HIP_Y - 4, 2, rotation=40, displays=["arm"], offset=(17, 0))
    r.bone("hero2", "body", 4, SHOULDER_Y - HIP_Y, 9, rotation=50, displays=["arm"], offset=(17, 0))
    r.bone("heavy", "body", 18, 18, 8)
    r.bone("genlin", "heavy", 30, 0, 8, displays=["gatling"])
    r.bone("genlin2", "heavy", 30, 0, 8, displays=["gatling_spin"], display_index=0)
    for i in range(6):
        r.bone("zidan%d" % (i + 1), "heavy", 6 - i * 4, -16 - (i % 2) * 3 - i * 2, 7 + (i % 2), displays=["ammo"])
    r.bone("texiao3", "heavy", 90, 0, 11, displays=["", "flash"])
    r.bone("penhuoqiang1", "body", -14, 24, 1, displays=["flamer_tank"])
    r.bone("penhuoqiang2", "heavy", 24, 0, 8, displays=["flamer_gun"])
    # Where the flame weapon puts it back at its first stretch: a quarter of its width ahead.
    r.bone("penhuo", "penhuoqiang2", 28, 2, 10, displays=["flame1", "flame2", "flame3"], sheet=1)
    r.bone("BlackHole", "heavy", 26, 0, 8, displays=["bh_gun"])
    r.bone("BlackHole2", "BlackHole", 24, 0, 9, displays=["bh_orb"])
    r.bone("heidong", "heavy", 140, 10, 10, displays=["vortex1", "vortex2", "vortex3"], sheet=1)
    # The shoulder launcher (ice, anti-tank, laser) with the arm that steadies it.
    r.bone("hero", "body", 4, SHOULDER_Y - HIP_Y, 9, rotation=-30, displays=["arm"], offset=(17, 0))
    r.bone("ftk", "body", 10, SHOULDER_Y - HIP_Y + 8, 10, displays=["launcher"])
    r.bone("gun", "ftk", 46, 0, 11, displays=["launcher_muzzle"])
    r.bone("gun2", "ftk", 10, 12, 11, displays=["laser_core"])
    r.bone("AntiTank", "ftk", 44, 0, 12, displays=["missile"])
    r.bone("AntiTank2", "ftk", -44, 0, 11, displays=["launcher_rear"])
    r.duration = 90
    # The swing that gives the pose its name, then the stance.
    r.key("body", 0, rotation=-20, easing="out")
    r.key("body", 4, rotation=10, easing="inOut")
    r.key("body", 8, rotation=0)
    r.event(3, "swing_smash_monster")
    r.event(2, "machine_gun_fire_start")
    for f in range(5, 64, 3):
        r.event(f, "machine_gun_fire")
    r.event(10, "one_shot_gun_fire")
    r.event(25, "one_shoot_finish")
    r.event(66, "machine_gun_finish")
    r.event(68, "black_hole_finish")
    for f in range(2, 66, 3):
        r.key("texiao3", f, display=1, easing="hold")
        r.key("texiao3", f + 1, display=0, easing="hold")
    for f in range(2, 66, 2):
        r.key("genlin2", f, display=0 if f % 4 else -1, easing="hold")
    r.key("heavy", 0, x=0)
    for f in range(5, 64, 3):
        r.key("heavy", f, x=-2, easing="out")
        r.key("heavy", f + 1, x=0)
    for bone in ("penhuo",):
        for i, f in enumerate(range(0, 90, 3)):
            r.key(bone, f, display=i % 3, easing="hold")
    for i, f in enumerate(range(0, 90, 4)):
        r.key("heidong", f, display=i % 3, rotation=i * 20 % 360, easing="hold")
    r.key("ftk", 10, x=-5, easing="out")
    r.key("ftk", 14, x=0)
    r.key("AntiTank", 0, x=0, easing="in")
    r.key("AntiTank", 10, x=0, easing="in")
    r.key("AntiTank", 11, x=400, opacity=0)
    r.key("AntiTank", 24, x=0, opacity=255)
    r.key("chentu", 0, opacity=255, scaleX=0.8, scaleY=0.8, easing="inOut")
    r.key("chentu", 8, opacity=160, scaleX=1.1, scaleY=1.1, easing="inOut")
    r.key("chentu", 16, opacity=255, scaleX=0.8, scaleY=0.8)
    return r


def build_cannon():
    r = Rig("zhaohuan", "LaserCannon", [200, 130], (0.0, 0.0))
    r.bone("base", "", 70, 30, 1, displays=["cannon_base"])
    r.bone("barrel", "base", 20, 26, 2, displays=["cannon_barrel"], offset=(50, 0))
    r.bone("2", "barrel", 130, 0, 3, displays=["cannon_glow"])
    r.duration = 48
    r.key("base", 0, y=-60, opacity=0, easing="out")
    r.key("base", 8, y=0, opacity=255)
    r.key("barrel", 0, rotation=30, easing="inOut")
    r.key("barrel", 12, rotation=0)
    r.key("barrel", 20, x=0, easing="out")
    r.key("barrel", 22, x=-12, easing="inOut")
    r.key("barrel", 30, x=0)
    r.key("2", 0, scaleX=0.1, scaleY=0.1, opacity=0, easing="in")
    r.key("2", 19, scaleX=1.6, scaleY=1.6, opacity=255, easing="out")
    r.key("2", 26, scaleX=0.8, scaleY=0.8, opacity=200, easing="inOut")
    r.key("2", 40, scaleX=0.1, scaleY=0.1, opacity=0)
    r.key("base", 40, y=0, opacity=255, easing="in")
    r.key("base", 48, y=-30, opacity=0)
    r.event(20, "cannon_fire", bone="base")
    return r


def all_rigs():
    return [
        build_stand(),
        build_shoot(),
        build_menu_idle("ui1", "UI", (0.35, 0.063), 1),
        build_menu_idle("ui2", "UI", (0.36, 0.078), 2),
        build_menu_idle("ui3", "UI", (0.66, 0.062), 3),
        build_buff(),
        build_bbq(),
        build_top_gun(),
        build_cannon(),
        build_run_shoot(),
        build_run(),
        build_hit(),
        build_death(),
        build_victory(),
        build_throw(),
    ]


def main():
    sheets = []
    for rig in all_rigs():
        path = os.path.join(ROOT, "assets", "files", "Hero", rig.folder, rig.name + ".ExportJson")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            json.dump(rig.to_json(), out, indent=1)
            out.write("\n")
        sheets.extend(rig.sheet_manifests())
    manifest = {
        "comment": "The parts of the hero's pose armatures (assets/files/Hero/), written by "
                   "assets/scripts/hero_armatures.py: edit the script, not this file.",
        "sheets": sheets,
    }
    path = os.path.join(ROOT, "assets", "sheets", "hero", "hero_parts.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(manifest, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
