#!/usr/bin/env python3
"""Writes the menu shell's layouts (main menu, shop tab, achievement tab) and their sheet
manifest. Run from the repository root after changing a place or a picture here:

    python3 assets/scripts/menu_shell_assets.py

The outputs are committed; the build only copies and draws them."""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..")

NAVY = "#14213d"
DEEP = "#0b1428"
ACCENT = "#0cc6ed"
GOLD = "#ffc93c"
CRYSTAL = "#8fe3ff"
LINE = "#3a5a8c"


def w(kind, name, pos, **extra):
    d = {"type": kind, "name": name, "position": list(pos)}
    d.update(extra)
    return d


def img(name, pos, frame, **extra):
    return w("ImageView", name, pos, image={"frame": frame}, **extra)


def text(name, pos, value, size=18, color=(255, 255, 255), anchor=(0, 0.5), **extra):
    return w("Text", name, pos, text=value, font="Fonts/wqy-microhei.ttc", fontSize=size,
             color=list(color), anchor=list(anchor), **extra)


def digits(name, pos, value, charmap, cell, offset=-4, anchor=(0, 0.5), **extra):
    return w("TextAtlas", name, pos, text=value, charMap=charmap, itemWidth=cell[0], itemHeight=cell[1],
             startChar="0", charOffset=offset, anchor=list(anchor), **extra)


def button(name, pos, frame, pressed=None, **extra):
    d = w("Button", name, pos, normal={"frame": frame}, **extra)
    if pressed:
        d["pressed"] = {"frame": pressed}
    return d


def caption(text_value, size, color="#ffffff", font=None):
    c = {"text": text_value, "size": size, "color": color}
    if font:
        c["font"] = font
    return c


def card(w_, h, fill, outline, radius=10, extra=None):
    shapes = [{"shape": "rect", "radius": radius, "gradient": {"colors": fill, "direction": "vertical"},
               "outline": outline, "outlineWidth": 3}]
    return shapes + (extra or [])


def frame(name, size, draw=None, cap=None, **extra):
    d = {"name": name, "size": list(size)}
    if draw is not None:
        d["draw"] = draw
    if cap is not None:
        d["caption"] = cap
    d.update(extra)
    return d


def labelled(name, size, words, fill, outline, text_size, color="#ffffff"):
    return frame(name, size, card(size[0], size[1], fill, outline), caption(words, text_size, color))


# ------------------------------------------------------------------ main menu ----
H = 576  # design height of a 16:9 screen at the fixed width of 1024
TAB_Y = 482
TABS = [("HeroButton", "tab_hero.png", "英雄 HERO"), ("SkillButton", "tab_skill.png", "技能 SKILL"),
        ("GunButton", "tab_gun.png", "枪械 GUNS"), ("ShopButton", "tab_shop.png", "商店 SHOP")]
TAB_X = [100, 240, 380, 520]


def main_menu_layout():
    kids = []
    # top bar
    kids.append(img("TopBar", (512, H - 34), "menu_top_bar.png"))
    kids.append(img("ImageStage", (96, H - 36), "ui-2_09.png"))
    kids.append(digits("LabelStage", (215, H - 36), "1", "MainMenu/num_stage.png", (22, 30), offset=-5))
    kids.append(img("MoneyBack", (420, H - 34), "menu_counter_back.png"))
    kids.append(button("ButtonGold", (345, H - 34), "menu_coin_button.png"))
    kids.append(digits("MoneyLabel", (362, H - 34), "0", "MainMenu/num_coin.png", (20, 28)))
    kids.append(img("DiamondBack", (670, H - 34), "menu_counter_back.png"))
    kids.append(button("ButtonCrystal", (595, H - 34), "menu_crystal_button.png"))
    kids.append(digits("DiamondLabel", (612, H - 34), "0", "MainMenu/num_crystal.png", (20, 28)))
    kids.append(button("MainMenu_FreeCoinButton", (880, H - 33), "menu_freecoin_button.png",
                       children=[img("MainMenu_FreeCoinView", (60, 22), "freecoin.png")]))
    # tab bar: the bar shows every tab; the visible button marks the current one
    kids.append(img("TabBar", (310, TAB_Y), "menu_tab_bar.png"))
    for (name, pic, _), x in zip(TABS, TAB_X):
        kids.append(button(name, (x, TAB_Y), pic))
    kids.append(button("JewelButton", (680, TAB_Y), "tab_jewel.png", pressed="tab_jewel_down.png"))
    kids.append(button("AchieveButton", (830, TAB_Y), "tab_achievement.png", pressed="tab_achievement_down.png"))
    for name, x in (("SkillNew", 295), ("GunNew", 435), ("ShopDiscount", 578), ("JewelNew", 730), ("AchievementNew", 890)):
        pic = "menu_weekend_tag.png" if name == "ShopDiscount" else "menu_new_tag.png"
        kids.append(img(name, (x, TAB_Y + 22), pic, zOrder=5))
    # tab view with the scrolling panel, the preview panel and the achievement panel
    preview = []
    preview.append(img("ScanLine", (150, 325), "menu_scan_line.png", scale9=True, capInsets=[2, 1, 4, 4],
                       size=[272, 6], zOrder=3))
    # The preview hero stands on the name line (guns) or the description (skills), so the texts
    # fill the lower half of the panel and the price and button sit beside the hero, top right.
    preview.append(text("Label_SkillDescrip1", (16, 158), "", 18, (12, 198, 237), anchor=(0, 0)))
    preview.append(text("Label_SkillDescrip2", (16, 96), "", 15, textArea=[270, 60], anchor=(0, 0), hAlign="left",
                        vAlign="top"))
    preview.append(text("Label_SkillDamage", (16, 84), "", 16, (255, 255, 0)))
    preview.append(text("Label_SkillNextDamage", (16, 64), "", 16, (0, 255, 0)))
    preview.append(text("Label_SkillManaCost", (16, 44), "", 16))
    preview.append(text("Label_SkillCD", (16, 24), "", 16))
    preview.append(text("Label_GunDescrip1", (16, 158), "", 18, (12, 198, 237), anchor=(0, 0)))
    preview.append(text("Label_GunDescrip2", (16, 112), "", 15, textArea=[270, 44], anchor=(0, 0), hAlign="left",
                        vAlign="top"))
    preview.append(text("Label_GunDamage", (16, 100), "", 16, (255, 255, 0)))
    preview.append(text("Label_GunPlus1", (16, 80), "", 16, (0, 255, 0)))
    preview.append(text("Label_GunPlus2", (16, 60), "", 16, (0, 255, 0)))
    preview.append(text("Label_GunPlus3", (16, 40), "", 16, (0, 255, 0)))
    preview.append(text("Label_Gun_InlayJewel", (16, 20), "", 16, (255, 0, 255)))
    # The buying corner, drawn at full size and shown at three quarters beside the hero. The
    # unlock hints take the button's place: the button is hidden whenever they show.
    corner = []
    corner.append(img("ImagePreViewGold", (52, 100), "menu_price_coin.png"))
    corner.append(img("ImagePreViewDiamond", (52, 100), "menu_price_crystal.png", visible=False))
    corner.append(digits("Label_SkillCost", (70, 100), "0", "MainMenu/num_price.png", (18, 24)))
    corner.append(text("Unlock0Label", (20, 62), "unlock", 22, (255, 0, 0), visible=False,
                       children=[text("Unlock0NumLabel", (60, 0), "0", 22, (255, 0, 0), anchor=(0, 0))]))
    corner.append(text("UnlockAheadLabel", (0, 28), "", 17, (255, 0, 0), visible=False))
    corner.append(text("NeedUnlockNextLabel", (20, 62), "unlock", 22, (255, 0, 0), visible=False,
                       children=[text("UnlockNextNumLabel", (60, 0), "0", 22, (255, 0, 0), anchor=(0, 0))]))
    corner.append(text("NextLvLabel", (50, 28), "next", 20, (255, 0, 0), visible=False))
    corner.append(img("ImageMaxLv", (90, 38), "max.png", visible=False))
    corner.append(w("Widget", "View_PreViewBuyInvisible", (90, 38), size=[190, 70], zOrder=4))
    corner.append(button("Button_BuyOrEquip", (90, 38), "menu_preview_button.png", pressed="menu_preview_button_down.png",
                         zOrder=5))
    for i, (name, pic) in enumerate((("ImageBuy", "ui-2_BUY.png"), ("ImageUpGrade", "ui-2_14.png"),
                                     ("ImageEquip", "ui-2_EQUIP.png"), ("ImageEquiped", "jewel_inlay.png"))):
        corner.append(img(name, (90, 39), pic, visible=(i == 0), zOrder=6))
    preview.append(w("Widget", "View_PreViewBuyCorner", (160, 210), size=[180, 120], anchor=[0, 0], scale=0.75, zOrder=4,
                     children=corner))
    view_tab_children = [
        w("ScrollPanel", "DragPanel", (20, 15), size=[844, 346], innerSize=[844, 346], direction="horizontal",
          bounce=True, zOrder=0),
        img("View_PreView", (656, 18), "menu_preview_panel.png", scale9=True, capInsets=[20, 20, 24, 24],
            size=[300, 340], anchor=[0, 0], zOrder=2, children=preview),
        img("AchievementBackImage", (20, 12), "menu_achievement_panel.png", scale9=True, capInsets=[20, 20, 24, 24],
            size=[780, 100], anchor=[0, 0], zOrder=1),
        text("AchievementInforLabel", (40, 86), "", 18, zOrder=3),
        text("AchievementProgressLabel", (40, 50), "", 17, (255, 255, 0), zOrder=3),
        text("AchievementRewardLabel", (560, 86), "reward", 18, zOrder=3,
             children=[img("AchievementRewardIcon", (-18, 0), "menu_price_crystal.png")]),
        digits("AchievementRewardNumber", (600, 50), "0", "MainMenu/num_price.png", (18, 24), zOrder=3),
        button("AchievementButton", (720, 60), "menu_claim_button.png", pressed="menu_claim_button_down.png", zOrder=3,
               children=[img("AchievementButtonImage", (65, 27), "achievement_clalm.png")]),
    ]
    kids.append(img("View_Tab", (25, 80), "menu_tab_view.png", scale9=True, capInsets=[24, 24, 16, 16],
                    size=[974, 376], anchor=[0, 0], children=view_tab_children))
    # leaving
    kids.append(button("BackButton", (80, 38), "menu_back_button.png", pressed="menu_back_button_down.png",
                       children=[img("View_Back", (60, 28), "back.png")]))
    kids.append(button("FightButton", (930, 40), "menu_fight_button.png", pressed="menu_fight_button_down.png",
                       children=[img("View_Next", (80, 32), "next.png")]))
    kids.append(text("Coming_Label", (512, 40), "", 18, anchor=(0.5, 0.5), visible=False))
    return {"version": 1,
            "sheets": ["MainMenu/MainMenu0.plist", "BattleField_UIBottom_1/BattleField_UIBottom0.plist",
                       "Achievement/achievement.plist"],
            "root": {"type": "Layout", "name": "MainMenu", "size": [1024, H], "anchor": [0, 0], "children": kids}}


def main_menu_frames():
    f = []
    f.append(frame("menu_top_bar.png", (1024, 64), [
        {"shape": "rect", "gradient": {"colors": ["#1b2c55", "#0d1733"]}},
        {"shape": "line", "from": [0, 62], "to": [1024, 62], "width": 2, "color": ACCENT}]))
    f.append(frame("menu_counter_back.png", (190, 38), [
        {"shape": "rect", "radius": 18, "fill": "#00000099", "outline": LINE, "outlineWidth": 2}]))
    f.append(frame("menu_coin_button.png", (40, 40), [
        {"shape": "circle", "fill": GOLD, "outline": "#8a5a00", "outlineWidth": 3},
        {"shape": "text", "text": "+", "size": 26, "color": "#7a4a00"}]))
    f.append(frame("menu_crystal_button.png", (40, 40), [
        {"shape": "polygon", "points": [[20, 2], [37, 16], [20, 38], [3, 16]], "fill": CRYSTAL, "outline": "#1a6f9a",
         "outlineWidth": 3},
        {"shape": "text", "text": "+", "size": 24, "color": "#0d3d5a"}]))
    f.append(labelled("menu_freecoin_button.png", (120, 44), "", ["#2e7d32", "#1b5e20"], "#a5d6a7", 18))
    f.append(frame("freecoin.png", (110, 36), cap=caption("FREE COINS", 16)))
    f.append(frame("freecoin_cn.png", (110, 36), cap=caption("免费金币", 18)))
    bar = [{"shape": "rect", "radius": 12, "gradient": {"colors": ["#22345f", "#131f3d"]}, "outline": LINE,
            "outlineWidth": 2}]
    for i, (_, _, words) in enumerate(TABS):
        bar.append({"shape": "text", "text": words, "at": [70 + 140 * i, 28], "size": 17, "color": "#8ea6cf"})
        if i:
            bar.append({"shape": "line", "from": [140 * i, 10], "to": [140 * i, 46], "width": 2, "color": LINE})
    f.append(frame("menu_tab_bar.png", (560, 56), bar))
    for _, pic, words in TABS:
        f.append(frame(pic, (140, 56), card(140, 56, ["#2bd3f5", "#0a7fa8"], "#e8fbff", 12),
                       caption(words, 18, "#ffffff")))
    for pic, words in (("tab_jewel", "宝石 JEWELS"), ("tab_achievement", "成就 AWARDS")):
        f.append(frame(pic + ".png", (140, 56), card(140, 56, ["#5a3fa8", "#2d1d63"], "#c9b8ff", 12),
                       caption(words, 17)))
        f.append(frame(pic + "_down.png", (140, 56), card(140, 56, ["#8a6fe0", "#4a3296"], "#ffffff", 12),
                       caption(words, 17)))
    f.append(frame("menu_new_tag.png", (46, 24), [
        {"shape": "rect", "radius": 10, "fill": "#e53935", "outline": "#ffffff", "outlineWidth": 2}],
                   caption("NEW", 14)))
    f.append(frame("menu_weekend_tag.png", (52, 26), [
        {"shape": "rect", "radius": 10, "fill": "#ff9800", "outline": "#ffffff", "outlineWidth": 2}],
                   caption("x1.4", 15)))
    f.append(frame("menu_tab_view.png", (64, 64), [
        {"shape": "rect", "radius": 14, "fill": "#0b142866", "outline": ACCENT, "outlineWidth": 3}]))
    f.append(frame("menu_preview_panel.png", (64, 64), [
        {"shape": "rect", "radius": 14, "gradient": {"colors": ["#10305acc", "#071a33ee"]}, "outline": ACCENT,
         "outlineWidth": 3}]))
    f.append(frame("menu_scan_line.png", (8, 6), [{"shape": "rect", "fill": "#7ff3ff90"}]))
    f.append(frame("menu_preview_button.png", (180, 56), card(180, 56, ["#ffb300", "#e65100"], "#fff3c4", 14)))
    f.append(frame("menu_preview_button_down.png", (180, 56), card(180, 56, ["#e65100", "#bf360c"], "#ffffff", 14)))
    for name, en, cn in (("ui-2_BUY", "BUY", "购买"), ("ui-2_14", "UPGRADE", "升级"), ("ui-2_EQUIP", "EQUIP", "装备"),
                         ("jewel_inlay", "INLAY", "镶嵌"), ("max", "MAX", "满级"), ("ok", "OK", "确定"),
                         ("cancel", "CANCEL", "取消"), ("achievement_clalm", "CLAIM", "领取"), ("back", "BACK", "返回"),
                         ("next", "FIGHT", "出战")):
        big = name in ("back", "next")
        size = (120, 40) if big else (130, 36)
        f.append(frame(name + ".png", size, cap=caption(en, 26 if big else 24)))
        f.append(frame(name + "_cn.png", size, cap=caption(cn, 28 if big else 26)))
    f.append(frame("menu_price_coin.png", (28, 28), [
        {"shape": "circle", "fill": GOLD, "outline": "#8a5a00", "outlineWidth": 2},
        {"shape": "text", "text": "$", "size": 18, "color": "#7a4a00"}]))
    f.append(frame("menu_price_crystal.png", (28, 28), [
        {"shape": "polygon", "points": [[14, 1], [26, 11], [14, 27], [2, 11]], "fill": CRYSTAL, "outline": "#1a6f9a",
         "outlineWidth": 2}]))
    f.append(frame("menu_achievement_panel.png", (64, 64), [
        {"shape": "rect", "radius": 14, "fill": "#1a1040dd", "outline": "#b388ff", "outlineWidth": 3}]))
    f.append(frame("menu_claim_button.png", (130, 54), card(130, 54, ["#66bb6a", "#2e7d32"], "#e8f5e9", 14)))
    f.append(frame("menu_claim_button_down.png", (130, 54), card(130, 54, ["#2e7d32", "#1b5e20"], "#ffffff", 14)))
    f.append(frame("menu_back_button.png", (120, 56), card(120, 56, ["#455a64", "#263238"], "#b0bec5", 14)))
    f.append(frame("menu_back_button_down.png", (120, 56), card(120, 56, ["#263238", "#101518"], "#ffffff", 14)))
    f.append(frame("menu_fight_button.png", (160, 64), card(160, 64, ["#ff5252", "#b71c1c"], "#ffe0e0", 16)))
    f.append(frame("menu_fight_button_down.png", (160, 64), card(160, 64, ["#b71c1c", "#7f0000"], "#ffffff", 16)))
    return f


def backdrop_pictures():
    # The frame around the tab view is opaque; its window stays clear so the grid shows through.
    return [
        {"path": "MainMenu/background.png", "size": [1024, 512], "draw": [
            {"shape": "rect", "at": [0, 0], "size": [1024, 122], "gradient": {"colors": ["#1c2a52", "#142040"]}},
            {"shape": "rect", "at": [0, 430], "size": [1024, 82], "gradient": {"colors": ["#101a36", "#0a1226"]}},
            {"shape": "rect", "at": [0, 122], "size": [27, 308], "fill": "#121d3a"},
            {"shape": "rect", "at": [997, 122], "size": [27, 308], "fill": "#121d3a"},
            {"shape": "line", "from": [0, 118], "to": [1024, 118], "width": 2, "color": "#24407a"}]},
        {"path": "MainMenu/backwithgird.jpg", "size": [1024, 614], "quality": 85, "draw": grid(1024, 614)},
        {"path": "MainMenu/backwithgrid_r.jpg", "size": [512, 614], "quality": 85, "draw": grid(512, 614)},
    ]


def grid(width, height):
    shapes = [{"shape": "rect", "gradient": {"colors": ["#0e2240", "#081426"]}}]
    for x in range(0, width + 1, 32):
        shapes.append({"shape": "line", "from": [x, 0], "to": [x, height], "width": 1, "color": "#1a3a66"})
    for y in range(0, height + 1, 32):
        shapes.append({"shape": "line", "from": [0, y], "to": [width, y], "width": 1, "color": "#1a3a66"})
    return shapes


# ------------------------------------------------------------------ shop tab ----
PACKS = [("20000", False), ("50000", False), ("120000", False), ("20", True), ("50", True), ("120", True)]


def shop_layout():
    kids = []
    for i, (_, crystal) in enumerate(PACKS):
        n = str(i + 1)
        col, row = i % 3, i // 3
        x, y = 135 + col * 265, 245 - row * 160
        inner = [
            img("ImageHalo" + n, (120, 72), "shop_halo.png", zOrder=-1, visible=False),
            img(("ImageCrystal" if crystal else "ImageCoin") + str(i % 3 + 1), (44, 92),
                "shop_crystal.png" if crystal else "shop_gold.png"),
            w("Text", "Label" + n, (82, 100), text="0", font="Fonts/CooperBlkBT.ttf", fontSize=28,
              color=[255, 236, 150] if not crystal else [170, 235, 255], anchor=[0, 0.5]),
            w("Text", "LabelMultiple" + n, (190, 100), text="", font="Fonts/CooperBlkBT.ttf", fontSize=28,
              color=[255, 0, 0], anchor=[0, 0.5], visible=False),
            img("ImageDollar" + n, (40, 42), "rmbSymbol.png"),
            digits("LabelCost" + n, (58, 42), "0", "MainMenu/ShopTab/num_cost.png", (24, 32), offset=-5),
            img("ImageBuy" + n, (180, 42), "shop_buy.png"),
            img("ImageDot" + n, (220, 128), "shop_dot.png"),
        ]
        kids.append(button("Button" + n, (x, y), "shop_pack.png", pressed="shop_pack_down.png", children=inner))
    return {"version": 1, "sheets": ["MainMenu/ShopTab/ShopTab0.plist"],
            "root": {"type": "Layout", "name": "ShopTab", "size": [800, 330], "anchor": [0, 0], "children": kids}}


def shop_frames():
    f = [
        frame("shop_pack.png", (240, 144), card(240, 144, ["#20407a", "#0f2246"], ACCENT, 16)),
        frame("shop_pack_down.png", (240, 144), card(240, 144, ["#2f5aa8", "#183670"], "#ffffff", 16)),
        frame("shop_halo.png", (262, 166), [{"shape": "rect", "radius": 22, "fill": "#00000000",
                                             "outline": "#7ff3ff", "outlineWidth": 6}]),
        frame("shop_dot.png", (12, 12), [{"shape": "circle", "fill": "#ff5252"}]),
    ]
    for name, en, cn in (("shop_buy", "BUY", "购买"), ("rmbSymbol", "$", "¥")):
        f.append(frame(name + ".png", (70, 32), [{"shape": "rect", "radius": 8, "fill": "#ff9800"}] if name == "shop_buy" else None,
                       caption(en, 22)))
        f.append(frame(name + "_cn.png", (70, 32), [{"shape": "rect", "radius": 8, "fill": "#ff9800"}] if name == "shop_buy" else None,
                       caption(cn, 24)))
    for name, fill, stroke, cn in (("shop_gold", GOLD, "#8a5a00", "金"), ("shop_crystal", CRYSTAL, "#1a6f9a", "晶")):
        shape = ({"shape": "circle", "fill": fill, "outline": stroke, "outlineWidth": 3} if name == "shop_gold" else
                 {"shape": "polygon", "points": [[24, 2], [44, 18], [24, 46], [4, 18]], "fill": fill, "outline": stroke,
                  "outlineWidth": 3})
        f.append(frame(name + ".png", (48, 48), [shape]))
        f.append(frame(name + "_cn.png", (48, 48), [shape, {"shape": "text", "text": cn, "size": 22, "color": stroke}]))
    return f


# ----------------------------------------------------------- achievement tab ----
TITLES = ["monsterkiller", "hp", "strength", "mp", "critic", "gun", "flame", "allskill", "combine", "money",
          "crystal", "morehp", "moremp", "stage", "combo", "jewel"]
ICONS = ["killer", "hp", "strength", "mp", "critic", "gun", "hot", "allskill", "combination", "moneytotal",
         "crystaltotal", "morehp", "moremp", "stageclear", "combo", "jewelcollect"]


def achievement_layout():
    kids = []
    for i in range(16):
        col, row = i // 2, i % 2
        x, y = 150 + col * 300, 180 - row * 118
        inner = [
            img("achievement_icon" + str(i), (36, 50), "achieve_%s.png" % ICONS[i]),
            img("achievement_name" + str(i), (150, 84), "achievement_%s.png" % TITLES[i]),
            img("achievement_lvImage" + str(i), (250, 40), "achievement_lv1.png"),
            img("achievement_new" + str(i), (262, 92), "achievement_row_new.png", visible=False, zOrder=2),
            img("achievement_progress" + str(i), (120, 34), "achievement_row_progress.png",
                children=[digits("progress_num" + str(i), (34, 12), "0", "MainMenu/AchievementTab/num_percent.png",
                                 (14, 18), offset=-2)]),
        ]
        kids.append(button("achievement_button" + str(i), (x, y), "achievement_row.png",
                           pressed="achievement_row_down.png", children=inner))
    return {"version": 1, "sheets": ["MainMenu/AchievementTab/AchievementTab0.plist", "Achievement/achievement.plist"],
            "root": {"type": "Layout", "name": "AchievementTab", "size": [2420, 240], "anchor": [0, 0], "children": kids}}


def achievement_frames():
    f = [
        frame("achievement_row.png", (290, 110), card(290, 110, ["#2a1b5c", "#140c33"], "#7e57c2", 14)),
        frame("achievement_row_down.png", (290, 110), card(290, 110, ["#4a34a0", "#261a66"], "#ffffff", 14)),
        frame("achievement_row_new.png", (46, 24), [{"shape": "rect", "radius": 10, "fill": "#e53935",
                                                     "outline": "#ffffff", "outlineWidth": 2}], caption("NEW", 14)),
        frame("achievement_row_progress.png", (100, 26), [{"shape": "rect", "radius": 10, "fill": "#00000080",
                                                           "outline": "#ffd54f", "outlineWidth": 2},
                                                          {"shape": "text", "text": "%", "at": [84, 13], "size": 16,
                                                           "color": "#ffd54f"}]),
    ]
    stars = ["#9e9e9e", "#cd7f32", "#c0c0c0", "#ffd700", "#7ff3ff"]
    for tier in range(1, 6):
        f.append(frame("achievement_lv%d.png" % tier, (56, 40), [
            {"shape": "rect", "radius": 8, "fill": stars[tier - 1], "outline": "#ffffff", "outlineWidth": 2},
            {"shape": "text", "text": "Lv%d" % tier, "size": 18, "color": "#1a1a1a"}]))
    return f


def manifest():
    return {
        "comment": "The main menu shell, its shop and achievement tabs: written by assets/scripts/menu_shell_assets.py.",
        "sheets": [
            {"plist": "MainMenu/MainMenu0.plist", "frames": main_menu_frames()},
            {"plist": "MainMenu/ShopTab/ShopTab0.plist", "frames": shop_frames()},
            {"plist": "MainMenu/AchievementTab/AchievementTab0.plist", "frames": achievement_frames()},
        ],
        "pictures": backdrop_pictures(),
        "digits": [
            {"path": "MainMenu/num_stage.png", "cell": [22, 30], "fontSize": 26, "color": "#ffffff",
             "outline": "#0a3550", "outlineWidth": 2},
            {"path": "MainMenu/num_coin.png", "cell": [20, 28], "fontSize": 24, "color": GOLD,
             "outline": "#4a2a00", "outlineWidth": 2},
            {"path": "MainMenu/num_crystal.png", "cell": [20, 28], "fontSize": 24, "color": CRYSTAL,
             "outline": "#0a3550", "outlineWidth": 2},
            {"path": "MainMenu/num_price.png", "cell": [18, 24], "fontSize": 21, "color": "#ffee58",
             "outline": "#3a2a00", "outlineWidth": 2},
            {"path": "MainMenu/ShopTab/num_cost.png", "cell": [24, 32], "fontSize": 28, "color": "#ffffff",
             "outline": "#7a3b00", "outlineWidth": 2},
            {"path": "MainMenu/AchievementTab/num_percent.png", "cell": [14, 18], "fontSize": 16, "color": "#ffd54f",
             "outline": "#3a2a00", "outlineWidth": 1.5},
        ],
    }


def write(path, data):
    with open(os.path.join(ROOT, path), "w", encoding="utf-8") as out:
        json.dump(data, out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    write("files/MainMenu/MainMenu_1.ExportJson", main_menu_layout())
    write("files/MainMenu/ShopTab/ShopTab_1.ExportJson", shop_layout())
    write("files/MainMenu/AchievementTab/AchievementTab_1.ExportJson", achievement_layout())
    write("sheets/menu/menu_shell.json", manifest())
