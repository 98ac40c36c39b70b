#!/usr/bin/env python3
"""Writes the layouts and picture manifests of the menu's hero, gun, skill and jewel tabs.

Run from anywhere after changing a tab's look:

    python3 assets/scripts/menu_tabs.py

It rewrites
  assets/files/MainMenu/HeroTab/HeroTab_1.ExportJson
  assets/files/MainMenu/GunTab/GunTab_1.ExportJson
  assets/files/MainMenu/SkillTab/SkillTab_1.ExportJson
  assets/files/MainMenu/JewelTab/JewelTab_1.ExportJson
  assets/files/MainMenu/JewelTab/JewelEvolveAnimation/JewelEvolveAnimation.ExportJson
  assets/files/MainMenu/JewelConfirmLayer/JewelEncrustConfirmLayer_1.ExportJson
  assets/sheets/menutabs/*.json
All of them are committed, so the build never needs Python.

Layout coordinates are the engine's: y up, a child's position is in its parent's space with
(0, 0) at the parent's lower-left corner. Picture coordinates in the manifests are pixels,
y down. The tabs' roots are laid out for the menu's scrolling panel (about 841 x 346 on a
16:9 screen; the code scales them down on narrower ones).
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FILES = os.path.join(ROOT, "assets", "files")
SHEETS = os.path.join(ROOT, "assets", "sheets", "menutabs")

CJK_FONT = "Fonts/wqy-microhei.ttc"
LATIN_FONT = "Fonts/CooperBlkBT.ttf"
ACCENT = "#0cc6ed"
PANEL = ["#1f3550", "#0f1b2b"]
PANEL_EDGE = "#3fb6d8"

CAPTIONS_SHEET = "MainMenu/MenuCaptions.plist"
MENU_SHEET = "MainMenu/MainMenu0.plist"                   # the menu's own (captions)
HERO_SHEET = "MainMenu/HeroTab/HeroTab0.plist"
GUN_SHEET = "MainMenu/GunTab/GunTab0.plist"
SKILL_SHEET = "MainMenu/SkillTab/SkillTab0.plist"
JEWEL_SHEET = "MainMenu/JewelTab/JewelTab1.plist"
# Sheets other areas own whose frames the tabs show.
JEWEL_STONES_SHEET = "MainMenu/JewelTab/JewelTab0.plist"   # the thirty jewels (catalogue)
GUN_PICTURES_SHEET = "Weapon/Weapon.plist"                 # HandGun1.png ... (catalogue)
BUFF_ICONS_SHEET = "Hero/Buff/BuffEffect.plist"           # ll/sm/fl.png (hero)
SKILL_ICONS_SHEET = "ControlButton/HeroControl.plist"      # machingun.png ... (controls)

LEVEL_DIGITS = "MainMenu/HeroTab/ui_09.png"   # 20 x 20 from '0', already in the pack
COST_DIGITS = "MainMenu/tab_cost_digits.png"  # ours
SKILL_LEVEL_DIGITS = "MainMenu/SkillTab/skill_level_digits.png"  # ours: narrow, for the offset of -2
NAME_FONT = "MainMenu/tab_names.fnt"           # ours


# --------------------------------------------------------------------------------------------
# Manifest helpers (pixels, y down)
# --------------------------------------------------------------------------------------------

def shape(kind, **fields):
    d = {"shape": kind}
    d.update(fields)
    return d


def frame(name, size, draw=None, caption=None):
    f = {"name": name, "size": list(size)}
    if draw is not None:
        f["draw"] = draw
    if caption is not None:
        f["caption"] = caption
    return f


def panel(size, colors=PANEL, edge=PANEL_EDGE, radius=10, width=2):
    return [shape("rect", size=list(size), radius=radius, gradient={"colors": colors},
                  outline=edge, outlineWidth=width)]


def caption_frame(name, text, size=(112, 36), color="#ffffff", text_size=24, font=None):
    t = shape("text", text=text, size=text_size, color=color, outline="#1a1a1a", outlineWidth=3)
    if font:
        t["font"] = font
    return frame(name, size, [t])


def button_pair(stem, size, colors, edge, pressed_colors, radius=10):
    return [frame(stem + ".png", size, panel(size, colors, edge, radius, 3)),
            frame(stem + "_down.png", size, panel(size, pressed_colors, "#ffffff", radius, 3))]


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(data, out, ensure_ascii=False, indent=1)
        out.write("\n")


# --------------------------------------------------------------------------------------------
# Layout helpers (y up)
# --------------------------------------------------------------------------------------------

def widget(kind, name, pos, **fields):
    w = {"type": kind, "name": name, "position": [round(pos[0], 1), round(pos[1], 1)]}
    w.update(fields)
    return w


def image(name, pos, frame_name, **fields):
    return widget("ImageView", name, pos, image={"frame": frame_name}, **fields)


def nine(name, pos, frame_name, size, caps, **fields):
    return widget("ImageView", name, pos, image={"frame": frame_name}, scale9=True, capInsets=caps,
                  size=list(size), **fields)


def button(name, pos, normal, pressed=None, **fields):
    w = widget("Button", name, pos, normal={"frame": normal}, **fields)
    if pressed:
        w["pressed"] = {"frame": pressed}
    return w


def text(name, pos, value, size=18, color=None, anchor=(0, 0.5), font=CJK_FONT, **fields):
    w = widget("Text", name, pos, text=value, font=font, fontSize=size, anchor=list(anchor), **fields)
    if color:
        w["color"] = list(color)
    return w


def atlas(name, pos, value, char_map, item, offset, anchor=(0.5, 0.5), start="0", **fields):
    return widget("TextAtlas", name, pos, text=value, charMap=char_map, itemWidth=item[0],
                  itemHeight=item[1], startChar=start, charOffset=offset, anchor=list(anchor), **fields)


def bmtext(name, pos, value, scale, **fields):
    return widget("TextBMFont", name, pos, text=value, font=NAME_FONT, scale=scale, **fields)


def layout(name, size, sheets, children, **fields):
    root = {"type": "Layout", "name": name, "size": list(size), "anchor": [0, 0], "position": [0, 0],
            "children": children}
    root.update(fields)
    return {"version": 1, "sheets": sheets, "root": root}


# --------------------------------------------------------------------------------------------
# Captions and marks shared by the tabs and the menu's preview panel
# --------------------------------------------------------------------------------------------

# The shared captions (buy, upgrade, equip, inlay, max, ok, cancel) are the menu's own, on
# MainMenu/MainMenu0.plist; the jewel tab's two others are here.
CAPTIONS = [
    ("jewel_buy", "BUY", "购买"),
    ("jewel_evolve", "EVOLVE", "合成"),
]


def captions_manifest():
    frames = []
    for stem, english, chinese in CAPTIONS:
        color = "#ffffff"
        # A long English word at the full size runs into the button's edges.
        frames.append(caption_frame(stem + ".png", english, color=color, text_size=22 if len(english) <= 4 else 18))
        frames.append(caption_frame(stem + "_cn.png", chinese, color=color, text_size=24))
    frames += [
        frame("tab_lock.png", (28, 32), [
            shape("rect", at=[7, 2], size=[14, 18], radius=7, outline="#d8d8d8", outlineWidth=4),
            shape("rect", at=[2, 13], size=[24, 18], radius=4, gradient={"colors": ["#ffd84a", "#b07a10"]},
                  outline="#3a2a00", outlineWidth=2),
            shape("circle", center=[14, 21], radius=3, fill="#3a2a00"),
        ]),
        frame("tab_new.png", (46, 22), [
            shape("rect", radius=6, gradient={"colors": ["#ff5a4a", "#c0120a"]}, outline="#ffffff", outlineWidth=2),
            shape("text", text="NEW", size=14, color="#ffffff", outline="#600000", outlineWidth=2),
        ]),
        frame("tab_check.png", (30, 30), [
            shape("circle", radius=14, gradient={"colors": ["#6cff6c", "#13a313"]}, outline="#0a3a0a", outlineWidth=2),
            shape("polygon", points=[[7, 15], [12, 21], [23, 9], [25, 12], [12, 25], [5, 18]], fill="#ffffff"),
        ]),
        frame("tab_coin.png", (28, 28), [
            shape("circle", radius=13, gradient={"colors": ["#fff09a", "#e0a010"]}, outline="#6a4300", outlineWidth=2),
            shape("circle", radius=8, outline="#b07a10", outlineWidth=2),
        ]),
        frame("tab_crystal.png", (28, 28), [
            shape("polygon", points=[[14, 2], [26, 11], [14, 26], [2, 11]], gradient={"colors": ["#d8f8ff", "#1e8fd0"]},
                  outline="#0a3050", outlineWidth=2),
            shape("polygon", points=[[14, 5], [20, 11], [14, 12], [8, 11]], fill="#ffffffa0"),
        ]),
    ]
    return {
        "comment": "Captions (English and Chinese) of the jewel tab's buy and evolve buttons, and the marks the tabs share.",
        "sheets": [{"plist": CAPTIONS_SHEET, "frames": frames}],
        "digits": [{"path": COST_DIGITS, "cell": [22, 28], "chars": "0123456789", "fontSize": 24,
                    "color": "#ffe36a", "outline": "#5a3a00", "outlineWidth": 2},
                   {"path": SKILL_LEVEL_DIGITS, "cell": [14, 18], "chars": "0123456789", "fontSize": 16,
                    "color": "#ffffff", "outline": "#101010", "outlineWidth": 1.5}],
        "bmfonts": [{"fnt": NAME_FONT, "texture": "MainMenu/tab_names.png", "font": "latin", "size": 18,
                     "color": "#ffffff", "outline": "#101820", "outlineWidth": 2}],
    }


# --------------------------------------------------------------------------------------------
# Hero tab
# --------------------------------------------------------------------------------------------

HERO_ROOT = (844, 340)
HERO_PROPS = [
    # button, name label, level label, small bg, large bg, icon frame, colour, position
    ("Button_Life", "Label_Life", "Label_CurrentLife", "View_CurrentLife", "LifeOver10", "hero_icon_life.png",
     (131, 292)),
    ("Button_Strength", "Label_Strength", "Label_CurrentStrength", "View_CurrentStrength", "StrengthOver10",
     "hero_icon_strength.png", (131, 212)),
    ("Button_Intel", "Label_Intelligence", "Label_CurrentIntel", "View_CurrentIntelligence", "ManaOver10",
     "hero_icon_mana.png", (693, 292)),
    ("Button_Agility", "Label_Agility", "Label_CurrentAgility", "View_CurrentAgility", "AgiOver10",
     "hero_icon_critical.png", (693, 212)),
]


def hero_manifest():
    frames = button_pair("hero_prop", (200, 64), ["#27466a", "#132437"], PANEL_EDGE, ["#3f7fb8", "#1b3c5e"])
    frames += button_pair("hero_grenade_btn", (104, 64), ["#4a2f5c", "#21142b"], "#e25cfb", ["#7a4d99", "#3b2450"])
    frames += button_pair("hero_buy", (140, 58), ["#4fd34a", "#1f7a1a"], "#0d3a0a", ["#8af585", "#33a02c"], 14)
    frames += [
        frame("hero_icon_life.png", (40, 40), [
            shape("polygon", points=[[20, 36], [4, 18], [4, 10], [10, 4], [17, 4], [20, 9], [23, 4], [30, 4], [36, 10],
                                     [36, 18]], gradient={"colors": ["#ff7a7a", "#c0101a"]}, outline="#3a0000")]),
        frame("hero_icon_strength.png", (40, 40), [
            shape("rect", at=[8, 14], size=[24, 20], radius=6, gradient={"colors": ["#ffe36a", "#c08a10"]},
                  outline="#3a2a00"),
            shape("rect", at=[8, 6], size=[24, 10], radius=4, gradient={"colors": ["#fff2a6", "#d8a020"]},
                  outline="#3a2a00")]),
        frame("hero_icon_mana.png", (40, 40), [
            shape("polygon", points=[[20, 3], [32, 22], [32, 28], [26, 36], [14, 36], [8, 28], [8, 22]],
                  gradient={"colors": ["#9ef0ff", "#0c7ec0"]}, outline="#002a44")]),
        frame("hero_icon_critical.png", (40, 40), [
            shape("polygon", points=[[20, 2], [25, 14], [38, 15], [28, 24], [31, 37], [20, 30], [9, 37], [12, 24],
                                     [2, 15], [15, 14]], gradient={"colors": ["#ffc07a", "#e06a00"]}, outline="#3a1a00")]),
        frame("hero_icon_grenade.png", (40, 40), [
            shape("circle", center=[20, 23], radius=14, gradient={"colors": ["#8abf5a", "#3a5a1a"]}, outline="#142010"),
            shape("rect", at=[15, 4], size=[10, 8], radius=2, fill="#8a8a8a", outline="#202020")]),
        frame("hero_lv_small.png", (30, 26), [shape("rect", radius=8, fill="#000000b0", outline=ACCENT,
                                                    outlineWidth=2)]),
        frame("hero_lv_large.png", (50, 26), [shape("rect", radius=8, fill="#000000b0", outline="#ffd84a",
                                                    outlineWidth=2)]),
        frame("hero_line.png", (40, 4), [shape("rect", radius=2, gradient={
            "colors": ["#3fb6d800", "#3fb6d8", "#3fb6d800"], "direction": "horizontal"})]),
        frame("hero_back.png", (220, 196), [
            shape("rect", radius=18, gradient={"colors": ["#0d1e3000", "#18406080"]}),
            shape("ellipse", center=[110, 170], radius=[90, 20], gradient={"colors": ["#7ee8ff", "#0c6e9a00"],
                                                                          "direction": "radial"}),
        ]),
        frame("hero_intro_bg.png", (48, 48), panel((48, 48), ["#182c44e0", "#0a1420e0"], PANEL_EDGE, 12, 2)),
        frame("hero_buy_area.png", (8, 8), [shape("rect", fill="#00000000")]),
    ]
    return {"comment": "The hero tab's pictures.", "sheets": [{"plist": HERO_SHEET, "frames": frames}]}


def hero_layout():
    w, h = HERO_ROOT
    children = [image("View_HeroBack", (w / 2, 218), "hero_back.png")]
    for (btn, name, level, small, large, icon, pos) in HERO_PROPS:
        children.append(button(btn, pos, "hero_prop.png", "hero_prop_down.png", children=[
            image(btn + "_Icon", (28, 32), icon),
            text(name, (54, 32), "", 18),
            image(small, (172, 32), "hero_lv_small.png"),
            image(large, (168, 32), "hero_lv_large.png", visible=False),
            atlas(level, (176, 32), "0", LEVEL_DIGITS, (20, 20), -4),
        ]))
    children.append(button("Button_Grenade", (573, 148), "hero_grenade_btn.png", "hero_grenade_btn_down.png",
                           children=[
                               image("Button_Grenade_Icon", (30, 32), "hero_icon_grenade.png"),
                               image("View_CurrentGrenade", (76, 32), "hero_lv_small.png"),
                               image("GrenadeOver10", (72, 32), "hero_lv_large.png", visible=False),
                               atlas("Label_CurrentGrenade", (80, 32), "0", LEVEL_DIGITS, (20, 20), -4),
                           ]))
    for line, pos in (("Line1", (131, 256)), ("Line3", (131, 176)), ("Line5", (693, 256)), ("Line7", (693, 176))):
        children.append(nine(line, pos, "hero_line.png", (200, 4), [8, 0, 24, 4]))
    children.append(nine("View_Intro", (w / 2, 2), "hero_intro_bg.png", (780, 114), [14, 14, 20, 20],
                         anchor=[0.5, 0]))
    children.append(widget("Layout", "Panel_Left", (32, 2), size=[480, 114], anchor=[0, 0], children=[
        text("Label_Intro", (14, 92), "", 22),
        text("Label_IntroDetail", (14, 60), "", 16, textArea=[450, 40], vAlign="center"),
        text("Label_CurrentIntro", (14, 20), "", 18, color=(12, 198, 237)),
        text("Label_Current", (96, 20), "", 18),
        text("Label_NextIntro", (230, 20), "", 18, color=(12, 198, 237)),
        text("Label_Next", (312, 20), "", 18),
    ]))
    children.append(widget("Layout", "Panel_Right", (512, 2), size=[290, 114], anchor=[0, 0], children=[
        image("View_Coin", (120, 92), "tab_coin.png"),
        image("View_Diamond", (120, 92), "tab_crystal.png", visible=False),
        atlas("Label_Cost", (136, 92), "0", COST_DIGITS, (22, 28), -3, anchor=(0, 0.5)),
        widget("ImageView", "ImageBuyLarger", (190, 44), image={"frame": "hero_buy_area.png"}, scale9=True,
               capInsets=[2, 2, 4, 4], size=[190, 84]),
        button("BuyButton", (190, 44), "hero_buy.png", "hero_buy_down.png", children=[
            image("View_Buy", (70, 29), "ui-2_14.png"),
            image("View_BuyGrenade", (70, 29), "ui-2_BUY.png", visible=False),
        ]),
        text("HeroUnlockStage", (30, 54), "", 18, color=(255, 40, 40), children=[
            text("HeroUnlockLabel", (0, 0), "", 18, color=(255, 40, 40), anchor=(0, 0)),
        ]),
        text("HeroNextLvLabel", (30, 26), "", 18, color=(255, 40, 40)),
        image("HeroTab_MaxLV", (190, 44), "max.png", visible=False),
    ]))
    return layout("HeroTab", HERO_ROOT, [MENU_SHEET, CAPTIONS_SHEET, HERO_SHEET], children)


# --------------------------------------------------------------------------------------------
# Gun tab: three rows (hand guns, shot guns, rocket launchers) of ten
# --------------------------------------------------------------------------------------------

GUN_BUTTON = (124, 104)
GUN_COLUMN_STEP = 132
GUN_ROW_Y = (284, 172, 60)
GUN_ROOT = (10 * GUN_COLUMN_STEP + 16, 340)
GUN_PICTURES = ("HandGun", "ShotGun", "RocketLauncher")


def gun_manifest():
    frames = button_pair("gun_slot", GUN_BUTTON, ["#243e5c", "#101d2c"], "#2e6d8e", ["#3c7db4", "#18385a"], 12)
    frames += [
        frame("gun_jewel_socket.png", (32, 32), [shape("circle", radius=14, fill="#00000090", outline="#d8b070",
                                                       outlineWidth=2)]),
    ]
    return {"comment": "The gun tab's pictures (the guns themselves are on Weapon/Weapon.plist).",
            "sheets": [{"plist": GUN_SHEET, "frames": frames}]}


def gun_layout():
    bw, bh = GUN_BUTTON
    children = []
    for i in range(30):
        n = i + 1
        kind, col = divmod(i, 10)
        x = 74 + col * GUN_COLUMN_STEP
        children.append(button("ButtonGun%d" % n, (x, GUN_ROW_Y[kind]), "gun_slot.png", "gun_slot_down.png",
                               children=[
                                   image("ImageGun%d" % n, (bw / 2, 60), "%s%d.png" % (GUN_PICTURES[kind], col + 1)),
                                   bmtext("LabelGun%d" % n, (bw / 2, 16), "", 0.75),
                                   image("jewel_gun%d" % n, (18, 58), "gun_jewel_socket.png", visible=False),
                                   image("lock%d" % n, (bw - 18, bh - 20), "tab_lock.png"),
                                   image("selectgun%d" % n, (bw - 18, 28), "tab_check.png", visible=False),
                                   image("new_gun%d" % n, (28, bh - 12), "tab_new.png", visible=False),
                               ]))
    return layout("GunTab", GUN_ROOT, [CAPTIONS_SHEET, GUN_SHEET, GUN_PICTURES_SHEET, JEWEL_STONES_SHEET], children)


# --------------------------------------------------------------------------------------------
# Skill tab: two rows of six skills, the three skill groups below, as wide as the panel
# --------------------------------------------------------------------------------------------

SKILL_BUTTON = (82, 92)
SKILL_ROOT = (526, 340)
SKILL_WIDGETS = [
    ("Button_SkillStrength", "Label_StrengthLev", "ImageLL", "ll.png"),
    ("Button_SkillLife", "Label_LifeLev", "ImageSM", "sm.png"),
    ("Button_SkillMana", "Label_ManaLev", "ImageFL", "fl.png"),
    ("Button_SkillGL", "Label_GLLev", "ImageGL", "machingun.png"),
    ("Button_SkillBD", "Label_BDLev", "ImageBD", "freeze.png"),
    ("Button_SkillYZD", "Label_YZDLev", "ImageYZD", "atom.png"),
    ("Button_SkillPH", "Label_PHLev", "ImagePH", "flame.png"),
    ("Button_SkillBBQ", "Label_BBQLev", "ImageBBQ", "BBQ.png"),
    ("Button_SkillHD", "Label_HDLev", "ImageHD", "blackhole.png"),
    ("Button_SkillFT", "Label_FTLev", "ImageFT", "missile.png"),
    ("Button_SkillJG", "Label_JGLev", "ImageJG", "lazer.png"),
    ("Button_SkillPT", "Label_PTLev", "ImagePT", "pt.png"),
]
SKILL_GROUP_X = (90, 263, 436)
# The popups stay inside the root (the panel beside the preview is only as wide as the root).
SKILL_POPUP_X = (140, 263, 386)
SKILL_POPUP = (276, 96)
SKILL_SLOT_STEP = 88
SKILL_GROUP_PICTURE = (184, 120)
SKILL_GROUP_SCALE = 0.5


def two_digit_level_view(n):
    # Skill 11's own name would be the one-digit name of skill 1.
    return "LevelView111" if n == 11 else "LevelView%d" % n


def skill_manifest():
    frames = button_pair("skill_slot", SKILL_BUTTON, ["#243e5c", "#101d2c"], "#2e6d8e", ["#3c7db4", "#18385a"], 12)
    frames += button_pair("skill_group", SKILL_GROUP_PICTURE, ["#3a2f5c", "#17122b"], "#a58cff", ["#6a58a8", "#2d2452"], 22)
    frames += [
        frame("skill_lv_small.png", (26, 24), [shape("rect", radius=7, fill="#000000c0", outline=ACCENT,
                                                     outlineWidth=2)]),
        frame("skill_lv_large.png", (40, 24), [shape("rect", radius=7, fill="#000000c0", outline="#ffd84a",
                                                     outlineWidth=2)]),
        frame("skill_popup.png", SKILL_POPUP, panel(SKILL_POPUP, ["#2b2450f0", "#120e26f0"], "#a58cff", 14, 3)),
        frame("skill_small_slot.png", (70, 70), [shape("rect", radius=12, fill="#ffffff18", outline="#ffe36a",
                                                       outlineWidth=4)]),
        frame("skill_small_slot_back.png", (66, 66), [shape("rect", radius=12, fill="#00000070", outline="#5a4d99",
                                                            outlineWidth=2)]),
        frame("skill_plus.png", (72, 72), [
            shape("circle", radius=33, fill="#00000060", outline="#ffffffa0", outlineWidth=3),
            shape("rect", at=[31, 14], size=[10, 44], radius=3, fill="#ffffff"),
            shape("rect", at=[14, 31], size=[44, 10], radius=3, fill="#ffffff"),
        ]),
        frame("skill_arrow.png", (26, 22), [shape("polygon", points=[[1, 1], [25, 1], [13, 21]],
                                                  gradient={"colors": ["#fff27a", "#e0a010"]},
                                                  outline="#5a3a00", outlineWidth=2)]),
    ]
    return {"comment": "The skill tab's pictures (the skill icons are the battle buttons' own).",
            "sheets": [{"plist": SKILL_SHEET, "frames": frames}]}


def skill_layout():
    bw, bh = SKILL_BUTTON
    children = []
    for t, (btn, level, icon, icon_frame) in enumerate(SKILL_WIDGETS):
        n = t + 1
        row, col = divmod(t, 6)
        pos = (47 + col * 86, 294 - row * 94)
        children.append(button(btn, pos, "skill_slot.png", "skill_slot_down.png", children=[
            image(icon, (bw / 2, 55), icon_frame, scale=0.62),
            bmtext("Label%d" % n, (bw / 2, 11), "", 0.8),
            image("LevelView%d%d" % (n, n), (18, bh - 13), "skill_lv_small.png", visible=False),
            image(two_digit_level_view(n), (24, bh - 13), "skill_lv_large.png", visible=False),
            atlas(level, (18, bh - 13), "0", SKILL_LEVEL_DIGITS, (14, 18), -2, visible=False),
            image("lock%d" % n, (bw / 2, 55), "tab_lock.png", visible=False),
            image("select%d" % n, (bw - 13, 44), "tab_check.png", visible=False),
            image("new_skill%d" % n, (bw - 22, bh - 10), "tab_new.png", scale=0.8, visible=False),
        ]))
    pw, ph = SKILL_POPUP
    for g in range(1, 4):
        x = SKILL_GROUP_X[g - 1]
        slots = []
        for k in range(1, 4):
            sx = pw / 2 + (k - 2) * SKILL_SLOT_STEP
            slots.append(image("Skill%d_%d_Back" % (g, k), (sx, ph / 2), "skill_small_slot_back.png"))
        for k in range(1, 4):
            sx = pw / 2 + (k - 2) * SKILL_SLOT_STEP
            slots.append(button("Skill%d_%d" % (g, k), (sx, ph / 2), "skill_small_slot.png", visible=False,
                                zOrder=2))
        slots.append(image("Skill%dArrow" % g, (pw / 2 - SKILL_SLOT_STEP, ph - 12), "skill_arrow.png", zOrder=3))
        children.append(image("SkillGroup%d" % g, (SKILL_POPUP_X[g - 1], 104), "skill_popup.png", visible=False, zOrder=5,
                              children=slots))
        # The group button is drawn large and shown at SKILL_GROUP_SCALE, so that the skill picture
        # the tab puts on it (the battle button's icon at 1.3) fits inside.
        gw, gh = SKILL_GROUP_PICTURE
        children.append(button("skill%d" % g, (x, 30), "skill_group.png", "skill_group_down.png",
                               scale=SKILL_GROUP_SCALE, children=[
            image("skillplus%d" % g, (gw / 2, gh / 2), "skill_plus.png"),
        ]))
    return layout("SkillTab", SKILL_ROOT, [CAPTIONS_SHEET, SKILL_SHEET, BUFF_ICONS_SHEET, SKILL_ICONS_SHEET],
                  children)


# --------------------------------------------------------------------------------------------
# Jewel tab: six rows (types) of five grades, the selected jewel's panel on the right
# --------------------------------------------------------------------------------------------

JEWEL_ROOT = (800, 340)
JEWEL_CELL = (64, 50)
JEWEL_TYPE_COLOURS = ["#ff5a5a", "#3fb6ff", "#ffd84a", "#ff9a2a", "#5aff7a", "#e0e0e0"]
ROMAN = ["I", "II", "III", "IV", "V"]


def jewel_manifest():
    frames = [
        frame("jewel_cell.png", JEWEL_CELL, [shape("rect", radius=10, fill="#0a1420c0", outline="#2e6d8e",
                                                   outlineWidth=2)]),
        frame("jewel_cell_select.png", (JEWEL_CELL[0] + 6, JEWEL_CELL[1] + 6), [
            shape("rect", radius=12, fill="#3fb6d830", outline="#7ee8ff", outlineWidth=4)]),
        frame("jewel_question.png", (36, 36), [
            shape("circle", radius=16, fill="#00000080", outline="#6a7a8a", outlineWidth=2),
            shape("text", text="?", size=26, color="#a0b0c0", outline="#101820", outlineWidth=2)]),
        frame("jewel_info_bg.png", (48, 48), panel((48, 48), ["#182c44e0", "#0a1420e0"], PANEL_EDGE, 12, 2)),
        frame("jewel_row_mark.png", (10, 36), [shape("rect", radius=4, fill="#ffffff")]),
        frame("jewel_confirm_bg.png", (64, 64), panel((64, 64), ["#22405ef8", "#0c1826f8"], "#7ee8ff", 16, 4)),
    ]
    frames += button_pair("jewel_btn", (112, 52), ["#3a8fd8", "#154c80"], "#0a2a44", ["#6ab8ff", "#2a6aa8"], 12)
    effects = [
        frame("jewel_evolve_ring.png", (128, 128), [shape("circle", radius=60, gradient={
            "colors": ["#ffffff00", "#fff6a0c0", "#ffd84a00"], "direction": "radial"})]),
        frame("jewel_evolve_star.png", (96, 96), [shape("polygon", points=[
            [48, 2], [56, 40], [94, 48], [56, 56], [48, 94], [40, 56], [2, 48], [40, 40]], fill="#fffbe0e0")]),
    ]
    return {"comment": "The jewel tab's and the inlay dialog's pictures (the jewels are on JewelTab0.plist), and the evolve effect.",
            "sheets": [{"plist": JEWEL_SHEET, "frames": frames},
                       {"plist": "MainMenu/JewelTab/JewelEvolveAnimation/JewelEvolveAnimation0.plist", "frames": effects}]}


def jewel_cell_position(i):
    kind, grade = divmod(i, 5)
    return (88 + grade * 70, 298 - kind * 54)


def jewel_layout():
    cw, ch = JEWEL_CELL
    children = []
    for g in range(5):
        # Above the selection frame of the top row, which is taller than the cell.
        children.append(text("JewelGradeHeader%d" % g, (88 + g * 70, 337), ROMAN[g], 14, color=(12, 198, 237),
                             anchor=(0.5, 0.5), font=LATIN_FONT))
    for kind in range(6):
        children.append(image("JewelTypeMark%d" % kind, (40, 298 - kind * 54), "jewel_row_mark.png",
                              color=list(int(JEWEL_TYPE_COLOURS[kind][k:k + 2], 16) for k in (1, 3, 5))))
    for i in range(30):
        x, y = jewel_cell_position(i)
        kind, grade = divmod(i, 5)
        children += [
            image("JewelCell%d" % i, (x, y), "jewel_cell.png"),
            button("JewelButton%d" % i, (x, y), "jewel_cell_select.png", visible=False),
            image("JewelImage%d" % i, (x, y + 2), "%s%d.png" % (
                ["jewel_sm", "jewel_fl", "jewel_ll", "jewel_bj", "jewel_jt", "jewel_xx"][kind], grade + 1),
                  scale=0.85),
            image("JewelQuestion%d" % i, (x, y), "jewel_question.png", visible=False),
            text("JewelNum%d" % i, (x + cw / 2 - 4, y + ch / 2 - 2), "0", 15, anchor=(1, 1), font=LATIN_FONT),
            image("JewelNew%d" % i, (x - cw / 2 + 14, y + ch / 2 - 6), "tab_new.png", scale=0.7, visible=False),
        ]
    px = 420
    children += [
        nine("JewelInfoBack", (px + 185, 172), "jewel_info_bg.png", (370, 330), [14, 14, 20, 20]),
        text("jewelNameLabel", (px + 16, 300), "", 20, textArea=[340, 52], vAlign="center"),
        text("jewelGunNameLabel", (px + 16, 258), "", 17),
        text("jewelDiscriptionLabel", (px + 16, 210), "", 16, textArea=[340, 52], vAlign="center"),
        image("Jewel_CostIcon", (px + 150, 138), "tab_crystal.png"),
        atlas("Jewel_Cost_Label", (px + 168, 138), "0", COST_DIGITS, (22, 28), -4, anchor=(0, 0.5)),
        button("JewelBuyButton", (px + 64, 62), "jewel_btn.png", "jewel_btn_down.png", children=[
            image("Jewel_BuyImage", (56, 26), "jewel_buy.png")]),
        button("JewelEvolveButton", (px + 185, 62), "jewel_btn.png", "jewel_btn_down.png", children=[
            image("Jewel_EvolveImage", (56, 26), "jewel_evolve.png")]),
        button("JewelEncrustButton", (px + 306, 62), "jewel_btn.png", "jewel_btn_down.png", children=[
            image("Jewel_InlayImage", (56, 26), "jewel_inlay.png")]),
    ]
    return layout("JewelTab", JEWEL_ROOT, [MENU_SHEET, CAPTIONS_SHEET, JEWEL_SHEET, JEWEL_STONES_SHEET], children)


# The menu's ok and cancel captions fill its own wider buttons; on the dialog's they are shown smaller.
DIALOG_CAPTION_SCALE = 0.85


def jewel_confirm_layout():
    w, h = 507, 314
    children = [
        image("JewelConfirmTitle", (w / 2, h - 36), "jewel_inlay.png", scale=1.4),
        text("Label_Confirm_Infor", (w / 2, 168), "", 32, anchor=(0.5, 0.5), textArea=[482, 140],
             hAlign="center", vAlign="center"),
        button("JewelConfirmOKButton", (140, 52), "jewel_btn.png", "jewel_btn_down.png", children=[
            image("JewelConfirmOKImage", (56, 26), "ok.png", scale=DIALOG_CAPTION_SCALE)]),
        button("JewelConfirmCancelButton", (w - 140, 52), "jewel_btn.png", "jewel_btn_down.png", children=[
            image("JewelConfirmCancelImage", (56, 26), "cancel.png", scale=DIALOG_CAPTION_SCALE)]),
    ]
    return layout("JewelEncrustConfirmLayer", (w, h), [MENU_SHEET, CAPTIONS_SHEET, JEWEL_SHEET], children,
                  backgroundImage={"frame": "jewel_confirm_bg.png"}, scale9=True, capInsets=[20, 20, 24, 24],
                  touchEnabled=True)


def jewel_evolve_armature():
    # One pass of 1.5 s at 30 frames a second: a ring swells and fades while a star spins.
    return {
        "name": "JewelEvolveAnimation",
        "frameRate": 30,
        "contentSize": {"width": 128, "height": 128},
        "anchorPoint": {"x": 0.5, "y": 0.5},
        "sheets": ["JewelEvolveAnimation0.plist"],
        "bones": [
            {"name": "ring", "x": 64, "y": 64, "displays": ["jewel_evolve_ring.png"]},
            {"name": "star", "x": 64, "y": 64, "z": 1, "displays": ["jewel_evolve_star.png"]},
        ],
        "movements": [{
            "name": "evolve", "duration": 45, "loop": False,
            "timelines": [
                {"bone": "ring", "frames": [
                    {"frame": 0, "scaleX": 0.2, "scaleY": 0.2, "opacity": 255, "easing": "out"},
                    {"frame": 30, "scaleX": 1.3, "scaleY": 1.3, "opacity": 220},
                    {"frame": 45, "scaleX": 1.6, "scaleY": 1.6, "opacity": 0}]},
                {"bone": "star", "frames": [
                    {"frame": 0, "rotation": 0, "scaleX": 0.3, "scaleY": 0.3, "opacity": 0},
                    {"frame": 12, "rotation": 90, "scaleX": 1.0, "scaleY": 1.0, "opacity": 255},
                    {"frame": 45, "rotation": 300, "scaleX": 0.4, "scaleY": 0.4, "opacity": 0}]},
            ],
        }],
    }


def main():
    write_json(os.path.join(SHEETS, "captions.json"), captions_manifest())
    write_json(os.path.join(SHEETS, "hero_tab.json"), hero_manifest())
    write_json(os.path.join(SHEETS, "gun_tab.json"), gun_manifest())
    write_json(os.path.join(SHEETS, "skill_tab.json"), skill_manifest())
    write_json(os.path.join(SHEETS, "jewel_tab.json"), jewel_manifest())
    write_json(os.path.join(FILES, "MainMenu", "HeroTab", "HeroTab_1.ExportJson"), hero_layout())
    write_json(os.path.join(FILES, "MainMenu", "GunTab", "GunTab_1.ExportJson"), gun_layout())
    write_json(os.path.join(FILES, "MainMenu", "SkillTab", "SkillTab_1.ExportJson"), skill_layout())
    write_json(os.path.join(FILES, "MainMenu", "JewelTab", "JewelTab_1.ExportJson"), jewel_layout())
    write_json(os.path.join(FILES, "MainMenu", "JewelTab", "JewelEvolveAnimation", "JewelEvolveAnimation.ExportJson"),
               jewel_evolve_armature())
    write_json(os.path.join(FILES, "MainMenu", "JewelConfirmLayer", "JewelEncrustConfirmLayer_1.ExportJson"),
               jewel_confirm_layout())


if __name__ == "__main__":
    main()
