#!/usr/bin/env python3
"""Writes content/levels/level_01.json .. level_12.json from one difficulty curve.

Levels are data; this script is how they were made, so a change to the curve is one edit
here and a rerun: python3 tools/make_levels.py
"""
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "levels")
LEVELS = 12
# Arena bounds (the wall markers of the main scene): x in [-12, 12], z in [-20, 20].
HALF_W, HALF_H = 15.0, 24.0


def views():
    return {"name": "Views", "children": [
        {"name": n, "components": [{"type": "PointCtrl", "m_nAniFromDisPct": 0.6}]}
        for n in ("Round", "Triangle", "Square")]}


def crowd(path, name, pos, count, speed, heading, period, reach):
    return {
        "name": name,
        "position": [round(pos[0], 2), 0, round(pos[1], 2)],
        "components": [{
            "type": "AIPlayer",
            "m_nDefaultCount": count,
            "m_nSpeed": round(speed, 2),
            "m_v3Dir": [round(heading[0], 3), 0, round(heading[1], 3)],
            "m_nCheckTimeLen": round(period, 2),
            "m_nBattleRadiusPlus": round(reach, 2),
            "m_arrPointsCtrl": [f"{path}/{name}/Views/{v}" for v in ("Round", "Triangle", "Square")],
        }],
        "children": [views()],
    }


def label(count, sign):
    """The gate's number in world-sprite digits above it."""
    return {"name": "Label", "position": [0, 2.5, 0], "components": [
        {"type": "SpriteRenderer", "sprite": "Panel", "size": [1.8, 0.9], "color": "#ffffffd0"}]}


def number_gate(name, pos, times, count, drift, speed):
    sign = "x" if times else "+"
    return {
        "name": name,
        "layer": "gate",
        "position": [round(pos[0], 2), 0, round(pos[1], 2)],
        "components": [
            {"type": "DoorItem", "m_TimesOrPlus": times, "m_nCount": count,
             "m_v3MoveRange": [drift, 0, 0], "m_nSpeed": speed},
            {"type": "TriggerVolume", "shape": "box", "halfExtents": [1.3, 1.0, 0.25], "center": [0, 1, 0]},
            {"type": "MeshRenderer", "primitive": "box", "size": [2.6, 2.0, 0.15],
             "material": "GateTimes" if times else "GatePlus"},
        ],
        "children": [label(count, sign)],
    }


def pickup(name, pos, view):
    return {
        "name": name,
        "layer": "gate",
        "position": [round(pos[0], 2), 0, round(pos[1], 2)],
        "components": [
            {"type": "ChangeItem", "m_nViewType": view},
            {"type": "TriggerVolume", "shape": "sphere", "radius": 0.9, "center": [0, 0.6, 0]},
            {"type": "MeshRenderer", "primitive": ("cylinder", "box", "box")[view], "size": [1.2, 0.4, 1.2],
             "material": "Pickup"},
        ],
    }


def gate_groups(root, n, t, plus, allow_times, rng):
    """Rows of gates between the player's start and the computer crowds.

    Early levels offer large plus gates and a doubling gate; later ones fewer, smaller gates
    that drift, so growing takes aim. Computer crowds take gates too.
    """
    groups = []
    rows = [-10.0, -3.0, 4.0]
    for r, z in enumerate(rows):
        gates = []
        names = []
        for k, x in enumerate((-8.0, 0.0, 8.0)):
            times = allow_times and r == 1 and k == (n % 3)
            count = 1 if times else max(2, plus + rng.randint(-1, 1))
            drift = round(1.0 + 3.0 * t, 1)
            speed = round(0.5 + 3.0 * t * rng.uniform(0.6, 1.0), 2)
            name = f"Gate{k + 1}"
            gates.append(number_gate(name, (x + rng.uniform(-0.5, 0.5), z), times, count, drift, speed))
            names.append(f"/{root}/Gates/Row{r + 1}/{name}")
        view_count = 2 if t < 0.5 else 1
        groups.append({"name": f"Row{r + 1}", "components": [
            {"type": "PlusGroup", "m_arrItem": names, "m_nViewCount": view_count,
             "m_nTimeSpace": round(4.0 + 6.0 * t, 1)}], "children": gates})
    picks = []
    pick_names = []
    for k, (x, z) in enumerate(((-12.0, -6.0), (12.0, 0.0), (0.0, 20.0))):
        name = f"Pickup{k + 1}"
        picks.append(pickup(name, (x, z), k % 3))
        pick_names.append(f"/{root}/Gates/Pickups/{name}")
    groups.append({"name": "Pickups", "components": [
        {"type": "PlusGroup", "m_arrItem": pick_names, "m_nViewCount": 2, "m_nTimeSpace": 6.0}],
        "children": picks})
    return {"name": "Gates", "children": groups}


def spots(count, rng):
    """Starting places for the computer crowds: far from the player's start and from each
    other, so that no two crowds are in reach of each other when play begins."""
    layouts = {1: [(0.0, 15.0)], 2: [(-9.0, 13.0), (9.0, 13.0)], 3: [(-10.0, 7.0), (10.0, 7.0), (0.0, 19.0)]}
    return [(x + rng.uniform(-1.0, 1.0), z + rng.uniform(-1.0, 1.0)) for x, z in layouts[count]]


# One row per level, tuned with the balance report (crowd_headless balance):
# computer crowds, their starting size, speed, search period, extra reach, plus-gate size,
# and whether a doubling gate appears. The first crowd of a level is its hunter, the others
# a third its size; late levels have a single hunter nearly as fast as the player (6.5).
CURVE = [
    # crowds size speed period reach plus times
    (2, 6, 2.6, 1.6, 0.5, 8, True),
    (2, 9, 2.9, 1.5, 0.8, 8, True),
    (3, 18, 3.1, 1.4, 1.0, 7, True),
    (3, 21, 3.4, 1.3, 1.3, 7, True),
    (2, 17, 3.9, 1.2, 2.0, 6, True),
    (2, 17, 4.2, 1.1, 2.4, 6, False),
    (2, 13, 4.5, 1.0, 2.8, 5, False),
    (1, 19, 4.7, 0.9, 3.0, 5, False),
    (1, 19, 4.9, 0.8, 3.2, 5, False),
    (1, 15, 5.1, 0.7, 3.4, 4, False),
    (1, 21, 5.3, 0.6, 3.6, 4, False),
    (1, 22, 5.5, 0.5, 3.8, 4, False),
]


def level(n):
    enemies, base, speed, period, reach, plus, times = CURVE[n]
    t = n / (LEVELS - 1)  # 0 on the first level, 1 on the last
    rng = random.Random(1000 + n)
    root = f"Level{n + 1:02d}"
    children = []
    for i, (x, z) in enumerate(spots(enemies, rng)):
        # The first crowd is the level's hunter; the others are snacks a third its size, so
        # that when crowds meet each other the hunter is what is left.
        size = max(3, (base if i == 0 else base // 3) + rng.randint(-1, 1))
        heading = rng.uniform(0, 2 * math.pi)
        children.append(crowd("/" + root, f"Crowd{i + 1}", (x, z), size, speed * rng.uniform(0.97, 1.03),
                              (math.cos(heading), math.sin(heading)), period, reach))
    children.append(gate_groups(root, n, t, plus, times, rng))
    return {"layers": ["role", "gate"], "template": {"name": root, "children": children}}


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in range(LEVELS):
        with open(os.path.join(OUT, f"level_{n + 1:02d}.json"), "w") as f:
            json.dump(level(n), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
