#!/usr/bin/env python3
"""Writes the layouts and sheet manifests of the daily sign-in, the weapon offer and the
tutorial overlay. Run from the repository root after changing a place or a picture here:

    python3 assets/scripts/extras_assets.py

The outputs are committed; the build only copies and draws them."""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..")
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))
# The menu shell's layout helpers: the dialogs are laid out the same way as the menu.
from menu_shell_assets import ACCENT, CRYSTAL, GOLD, button, caption, frame, img, text, w  # noqa: E402

def digits(name, pos, value, charmap, cell, offset=-2, anchor=(0.5, 0.5), **extra):
    return w("TextAtlas", name, pos, text=value, charMap=charmap, itemWidth=cell[0], itemHeight=cell[1],
             startChar="0", charOffset=offset, anchor=list(anchor), **extra)


def card(fill, outline, radius=12, width=3):
    return [{"shape": "rect", "radius": radius, "gradient": {"colors": fill, "direction": "vertical"},
             "outline": outline, "outlineWidth": width}]


def coin(size):
    r = size / 2
    return [{"shape": "circle", "fill": GOLD, "outline": "#8a5a00", "outlineWidth": 3},
            {"shape": "circle", "radius": r * 0.62, "fill": "#00000000", "outline": "#e0a400", "outlineWidth": 2},
            {"shape": "text", "text": "$", "size": int(size * 0.5), "color": "#7a4a00"}]


def crystal(size):
    s = size
    return [{"shape": "polygon", "points": [[s * 0.5, 2], [s - 3, s * 0.38], [s * 0.5, s - 2], [3, s * 0.38]],
             "fill": CRYSTAL, "outline": "#1a6f9a", "outlineWidth": 3},
            {"shape": "polygon", "points": [[s * 0.5, 6], [s * 0.68, s * 0.38], [s * 0.5, s * 0.8], [s * 0.32, s * 0.38]],
             "fill": "#e6fbff"}]


# --------------------------------------------------------------------- daily sign-in ----
SIGN_W, SIGN_H = 770, 549
DAY_SPAN = 178
ROW_W = 712  # the row scrolls by 534 at most: seven cards of 178 in a window of four
CN_DAYS = ["第一天", "第二天", "第三天", "第四天", "第五天", "第六天", "第七天"]


def sign_in_layout():
    cards = []
    for i in range(1, 8):
        crystal_day = i % 2 == 1
        inner = [
            img("ImageView_day_%d" % i, (84, 210), "day%d.png" % i),
            img("ImageView_reward_%d" % i, (84, 128), "sign_crystal.png" if crystal_day else "sign_coin.png"),
            digits("LabelAtlas_%d" % i, (84, 58), "0", "MainMenu/SignInLayer/num_reward.png", (22, 30),
                   offset=-4 if i == 7 else -2),
            img("ImageView_signed_%d" % i, (84, 120), "sign_claimed.png", rotation=-14, zOrder=3, visible=False),
        ]
        cards.append(button("Button_day_%d" % i, (89 + DAY_SPAN * (i - 1), 125), "sign_day.png",
                            pressed="sign_day_today.png", touchEnabled=False, children=inner))
    kids = [
        img("ImageView_title", (SIGN_W / 2, 496), "sign_title.png"),
        w("ScrollPanel", "DragPanel", (29, 160), size=[ROW_W, 250], innerSize=[DAY_SPAN * 7, 250],
          direction="horizontal", bounce=True, children=cards),
        text("LabelSignInTips", (SIGN_W / 2, 128), "", 24, (12, 198, 237), anchor=(0.5, 0.5), hAlign="center",
             textArea=[700, 40]),
        button("Button_get_reward", (SIGN_W / 2, 62), "sign_claim_button.png", pressed="sign_claim_button_down.png",
               children=[img("ImageView_get_reward", (110, 36), "sign_claim.png")]),
    ]
    return {"version": 1, "sheets": ["MainMenu/SignInLayer/SignInLayer0.plist"],
            "root": {"type": "Layout", "name": "SignInLayer", "size": [SIGN_W, SIGN_H], "anchor": [0, 0],
                     "backgroundImage": {"frame": "sign_panel.png"}, "scale9": True, "capInsets": [28, 28, 8, 8],
                     "touchEnabled": True, "children": kids}}


def sign_in_frames():
    f = [
        frame("sign_panel.png", (64, 64), card(["#1d3566f2", "#0a1630f8"], ACCENT, 22, 4)),
        frame("sign_day.png", (168, 240), card(["#23407e", "#112350"], "#3a5a8c", 14)),
        frame("sign_day_today.png", (168, 240), card(["#2f6fb8", "#173f7a"], "#fff176", 14, 5)),
        frame("sign_coin.png", (72, 72), coin(72)),
        frame("sign_crystal.png", (72, 72), crystal(72)),
        frame("sign_claim_button.png", (220, 72), card(["#ffb300", "#e65100"], "#fff3c4", 18)),
        frame("sign_claim_button_down.png", (220, 72), card(["#e65100", "#bf360c"], "#ffffff", 18)),
    ]
    for i in range(1, 8):
        f.append(frame("day%d.png" % i, (140, 36), cap=caption(CN_DAYS[i - 1], 26)))
        f.append(frame("day%d_en.png" % i, (140, 36), cap=caption("DAY %d" % i, 24)))
    stamp = [{"shape": "rect", "radius": 10, "fill": "#00000000", "outline": "#ff5252", "outlineWidth": 4}]
    f.append(frame("sign_claimed.png", (132, 52), stamp, caption("已签到", 28, "#ff5252")))
    f.append(frame("sign_claimed_en.png", (132, 52), stamp, caption("CLAIMED", 24, "#ff5252")))
    f.append(frame("sign_title.png", (360, 64), cap=caption("每日签到", 40, "#fff176")))
    f.append(frame("sign_title_en.png", (360, 64), cap=caption("DAILY SIGN-IN", 36, "#fff176")))
    f.append(frame("sign_claim.png", (160, 44), cap=caption("领取", 30)))
    f.append(frame("sign_claim_en.png", (160, 44), cap=caption("CLAIM", 28)))
    return f


# ---------------------------------------------------------------------- weapon offer ----
OFFER_W, OFFER_H = 600, 400
GUN_KINDS = [("sq", "#8a9199", "#2b2f33"), ("sd", "#9a6b3f", "#3a2412"), ("sp", "#5f8f4a", "#22381a")]


def offer_layout():
    gun = [
        img("ImageView_gun_pic", (150, 240), "sd-01.png"),
        img("ImageView_onsale", (60, 320), "offer_onsale.png", zOrder=2),
        text("Label_GunDescrip1", (300, 320), "", 22),
        text("Label_GunDescrip2", (300, 290), "", 15, visible=False),
        text("Label_GunDamage", (300, 280), "", 18, (255, 255, 0)),
        text("Label_GunPlus1", (300, 246), "", 17, (0, 255, 0)),
        text("Label_GunPlus2", (300, 218), "", 17, (0, 255, 0)),
        text("Label_GunPlus3", (300, 190), "", 17, (0, 255, 0)),
        img("ImageView_price_icon", (110, 150), "offer_rmb.png"),
        digits("LabelAtlas_price", (134, 150), "0", "MainMenu/RecommendWeaponLayer/num_price.png", (26, 36),
               offset=-4, anchor=(0, 0.5)),
    ]
    grenade = [
        img("ImageView_grenade_pic", (150, 240), "offer_grenades.png"),
        text("Label_grenade", (300, 300), "", 22, (0, 255, 0)),
        text("Label_grenade_1", (300, 256), "", 20, (255, 127, 0)),
        text("Label_grenade_money_tip", (300, 212), "", 20, (204, 255, 0)),
    ]
    kids = [
        w("Layout", "Panel_recommend_gun", (0, 0), size=[OFFER_W, OFFER_H], children=gun),
        w("Layout", "Panel_recommend_grenade", (0, 0), size=[OFFER_W, OFFER_H], children=grenade),
        text("Label_recommed_tip", (OFFER_W / 2, 370), "", 20, (0, 255, 0), anchor=(0.5, 0.5)),
        text("Label_tip", (300, 150), "", 16, (0, 255, 0)),
        button("Button_buy", (190, 60), "offer_buy.png", pressed="offer_buy_down.png",
               disabled={"frame": "offer_buy_off.png"}),
        button("Button_cancel", (410, 60), "offer_cancel.png", pressed="offer_cancel_down.png"),
    ]
    return {"version": 1, "sheets": ["MainMenu/RecommendWeaponLayer/RecommendWeaponLayer0.plist"],
            "root": {"type": "Layout", "name": "RecommendWeaponLayer", "size": [OFFER_W, OFFER_H], "anchor": [0, 0],
                     "backgroundImage": {"frame": "offer_panel.png"}, "scale9": True, "capInsets": [28, 28, 8, 8],
                     "touchEnabled": True, "children": kids}}


def gun_picture(kind, body, dark):
    """Each kind its own silhouette, numbered; the number grows a stripe per level."""
    shapes = []
    if kind == "sq":
        shapes += [{"shape": "rect", "at": [40, 40], "size": [120, 34], "radius": 6, "fill": body, "outline": dark},
                   {"shape": "polygon", "points": [[60, 72], [96, 72], [86, 128], [52, 128]], "fill": body,
                    "outline": dark}]
    elif kind == "sd":
        shapes += [{"shape": "rect", "at": [14, 44], "size": [190, 24], "radius": 5, "fill": body, "outline": dark},
                   {"shape": "rect", "at": [120, 66], "size": [60, 18], "radius": 4, "fill": "#5a3b1e", "outline": dark},
                   {"shape": "polygon", "points": [[180, 50], [232, 58], [232, 110], [196, 100]], "fill": "#6b4423",
                    "outline": dark}]
    else:
        shapes += [{"shape": "rect", "at": [10, 38], "size": [210, 40], "radius": 18, "fill": body, "outline": dark},
                   {"shape": "circle", "center": [18, 58], "radius": 20, "fill": "#2e4a22", "outline": dark},
                   {"shape": "rect", "at": [130, 76], "size": [22, 44], "radius": 4, "fill": "#3b5a2c", "outline": dark}]
    return shapes


def offer_frames():
    f = [
        frame("offer_panel.png", (64, 64), card(["#173063f2", "#081430f8"], "#ffb300", 22, 4)),
        frame("offer_onsale.png", (96, 96), [
            {"shape": "circle", "fill": "#e53935", "outline": "#ffffff", "outlineWidth": 4},
            {"shape": "text", "text": "-20%", "size": 26, "color": "#ffffff"}]),
        frame("offer_rmb.png", (32, 40), cap=caption("¥", 32, "#ffee58")),
        frame("offer_grenades.png", (220, 150), [
            {"shape": "ellipse", "center": [70, 90], "radius": [44, 50], "fill": "#4e6b2f", "outline": "#1f2c12"},
            {"shape": "ellipse", "center": [150, 96], "radius": [44, 50], "fill": "#5c7c38", "outline": "#1f2c12"},
            {"shape": "rect", "at": [56, 28], "size": [28, 20], "radius": 4, "fill": "#9e9e9e", "outline": "#303030"},
            {"shape": "rect", "at": [136, 34], "size": [28, 20], "radius": 4, "fill": "#9e9e9e", "outline": "#303030"},
            {"shape": "text", "text": "x10", "at": [190, 130], "size": 30, "color": "#ffee58"}]),
        frame("offer_buy.png", (180, 64), card(["#66bb6a", "#2e7d32"], "#e8f5e9", 16), caption("购买 BUY", 26)),
        frame("offer_buy_down.png", (180, 64), card(["#2e7d32", "#1b5e20"], "#ffffff", 16), caption("购买 BUY", 26)),
        frame("offer_buy_off.png", (180, 64), card(["#757575", "#424242"], "#bdbdbd", 16),
              caption("购买 BUY", 26, "#bdbdbd")),
        frame("offer_cancel.png", (180, 64), card(["#78909c", "#37474f"], "#cfd8dc", 16), caption("取消 CANCEL", 24)),
        frame("offer_cancel_down.png", (180, 64), card(["#37474f", "#263238"], "#ffffff", 16),
              caption("取消 CANCEL", 24)),
    ]
    for kind, body, dark in GUN_KINDS:
        f.append({"name": kind + "-%02d.png", "sequence": [1, 10], "size": [240, 150],
                  "vars": {"n": ["%d" % n for n in range(1, 11)]},
                  "draw": gun_picture(kind, body, dark) + [
                      {"shape": "text", "text": "{n}", "at": [200, 128], "size": 28, "color": "#ffffff",
                       "outline": "#000000", "outlineWidth": 2}]})
    return f


# --------------------------------------------------------------------------- tutorial ----
def tutorial_frames():
    skin, hair, suit = "#ffd9b8", "#4a2c1a", ACCENT
    girl = [
        # hair behind, body, face, fringe, eyes, smile, collar
        {"shape": "ellipse", "center": [90, 78], "radius": [62, 70], "fill": hair},
        {"shape": "polygon", "points": [[30, 250], [46, 160], [134, 160], [150, 250]], "fill": suit,
         "outline": "#06607a", "outlineWidth": 3},
        {"shape": "rect", "at": [76, 130], "size": [28, 36], "fill": skin},
        {"shape": "ellipse", "center": [90, 92], "radius": [46, 52], "fill": skin, "outline": "#c99a78",
         "outlineWidth": 2},
        {"shape": "polygon", "points": [[42, 80], [60, 36], [120, 30], [140, 82], [112, 58], [90, 70], [66, 56]],
         "fill": hair},
        {"shape": "ellipse", "center": [72, 98], "radius": [7, 10], "fill": "#2b1b10"},
        {"shape": "ellipse", "center": [108, 98], "radius": [7, 10], "fill": "#2b1b10"},
        {"shape": "circle", "center": [74, 95], "radius": 2.5, "fill": "#ffffff"},
        {"shape": "circle", "center": [110, 95], "radius": 2.5, "fill": "#ffffff"},
        {"shape": "line", "from": [78, 124], "to": [90, 130], "width": 3, "color": "#c2185b"},
        {"shape": "line", "from": [90, 130], "to": [102, 124], "width": 3, "color": "#c2185b"},
        {"shape": "polygon", "points": [[62, 166], [90, 190], [118, 166], [104, 160], [90, 172], [76, 160]],
         "fill": "#ffffff"},
        {"shape": "rect", "at": [22, 60], "size": [14, 50], "radius": 6, "fill": hair},
        {"shape": "rect", "at": [144, 60], "size": [14, 50], "radius": 6, "fill": hair},
    ]
    arrow = [{"shape": "polygon", "points": [[18, 0], [38, 0], [38, 38], [54, 38], [28, 70], [2, 38], [18, 38]],
              "fill": "#ffeb3b", "outline": "#e65100", "outlineWidth": 3}]
    box = card(["#fffdf4f4", "#e8f4fff4"], "#0a7fa8", 16, 3)
    hole = [{"shape": "rect", "at": [3, 3], "size": [74, 74], "radius": 12, "fill": "#00000000",
             "outline": "#ffeb3b", "outlineWidth": 5},
            {"shape": "rect", "at": [9, 9], "size": [62, 62], "radius": 9, "fill": "#00000000",
             "outline": "#ffffff90", "outlineWidth": 2}]
    return [frame("girl.png", (180, 250), girl), frame("arrowdown.png", (56, 72), arrow),
            frame("dialog.png", (64, 64), box), frame("kuang.png", (80, 80), hole)]


def manifest():
    return {
        "comment": "The daily sign-in, the weapon offer and the tutorial overlay: written by assets/scripts/extras_assets.py.",
        "sheets": [
            {"plist": "MainMenu/SignInLayer/SignInLayer0.plist", "frames": sign_in_frames()},
            {"plist": "MainMenu/RecommendWeaponLayer/RecommendWeaponLayer0.plist", "frames": offer_frames()},
            {"plist": "Tutorial/tutorail.plist", "frames": tutorial_frames()},
        ],
        # The loading screen brings the sign-in's light with its sheet: a glow for today's card.
        "pictures": [
            {"path": "MainMenu/SignInLayer/signin.png", "size": [256, 256],
             "draw": [{"shape": "ellipse", "fill": "#fff3a060", "outline": "#ffe06090", "outlineWidth": 6}]},
        ],
        "digits": [
            {"path": "MainMenu/SignInLayer/num_reward.png", "cell": [22, 30], "fontSize": 26, "color": "#ffee58",
             "outline": "#3a2a00", "outlineWidth": 2},
            {"path": "MainMenu/RecommendWeaponLayer/num_price.png", "cell": [26, 36], "fontSize": 32,
             "color": "#ffee58", "outline": "#3a2a00", "outlineWidth": 2},
        ],
    }


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        json.dump(data, out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    write("files/MainMenu/SignInLayer/SignInLayer_1.ExportJson", sign_in_layout())
    write("files/MainMenu/RecommendWeaponLayer/RecommendWeaponLayer_1.ExportJson", offer_layout())
    write("sheets/extras/extras.json", manifest())
