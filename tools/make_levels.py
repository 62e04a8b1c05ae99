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
HALF_W, HALF_H = 12.0, 20.0


def views():
    return {"name": "Views", "children": [
        {"name": n, "components": [{"type": "PointCtrl", "m_nAniFromDisPct": 0.6}]}
        for n in ("Round", "Triangle", "Square")]}


def crowd(path, name, pos, count, speed, heading, period):
    return {
        "name": name,
        "position": [round(pos[0], 2), 0, round(pos[1], 2)],
        "components": [{
            "type": "AIPlayer",
            "m_nDefaultCount": count,
            "m_nSpeed": round(speed, 2),
            "m_v3Dir": [round(heading[0], 3), 0, round(heading[1], 3)],
            "m_nCheckTimeLen": round(period, 2),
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


def gate_groups(root, n, t, rng):
    """Rows of gates between the player's start and the computer crowds.

    Early levels offer large plus gates and doubling gates often; later ones fewer, smaller
    gates that drift, so growing takes aim.
    """
    groups = []
    rows = [-6.0, 1.0, 8.0, 14.0]
    for r, z in enumerate(rows):
        gates = []
        names = []
        for k, x in enumerate((-7.0, 0.0, 7.0)):
            times = (k + r + n) % 3 == 1 and t < 0.9
            count = 2 if times else max(3, round(12 - 8 * t + rng.randint(-1, 2)))
            drift = round(1.0 + 2.0 * t, 1)
            speed = round(0.5 + 2.5 * t * rng.uniform(0.6, 1.0), 2)
            name = f"Gate{k + 1}"
            gates.append(number_gate(name, (x + rng.uniform(-0.5, 0.5), z), times, count, drift, speed))
            names.append(f"/{root}/Gates/Row{r + 1}/{name}")
        view_count = 2 if t < 0.5 else 1
        groups.append({"name": f"Row{r + 1}", "components": [
            {"type": "PlusGroup", "m_arrItem": names, "m_nViewCount": view_count,
             "m_nTimeSpace": round(3.0 + 4.0 * t, 1)}], "children": gates})
    picks = []
    pick_names = []
    for k, (x, z) in enumerate(((-9.0, -1.0), (9.0, 4.0), (0.0, 17.0))):
        name = f"Pickup{k + 1}"
        picks.append(pickup(name, (x, z), k % 3))
        pick_names.append(f"/{root}/Gates/Pickups/{name}")
    groups.append({"name": "Pickups", "components": [
        {"type": "PlusGroup", "m_arrItem": pick_names, "m_nViewCount": 2, "m_nTimeSpace": 6.0}],
        "children": picks})
    return {"name": "Gates", "children": groups}


def level(n):
    t = n / (LEVELS - 1)  # 0 on the first level, 1 on the last
    rng = random.Random(1000 + n)
    root = f"Level{n + 1:02d}"
    enemies = 2 + round(4 * t)                  # 2 .. 6 computer crowds
    base = 6 + round(18 * t * t + 6 * t)        # their starting size grows faster late
    speed = 3.2 + 2.0 * t                       # the player runs at 6.5
    period = 1.4 - 0.8 * t                      # they look for targets more often
    children = []
    for i in range(enemies):
        # Spread them over the far two thirds of the arena, away from the player's start.
        ang = (i + 0.5) / enemies * math.pi
        x = math.cos(ang) * (HALF_W - 4) * rng.uniform(0.6, 1.0)
        z = -2 + math.sin(ang) * (HALF_H - 6) * rng.uniform(0.7, 1.0) + 4
        size = max(3, base + rng.randint(-2, 3) + (i % 2) * round(4 * t))
        heading = rng.uniform(0, 2 * math.pi)
        children.append(crowd("/" + root, f"Crowd{i + 1}", (x, z), size, speed * rng.uniform(0.9, 1.05),
                              (math.cos(heading), math.sin(heading)), period))
    children.append(gate_groups(root, n, t, rng))
    return {"layers": ["role", "gate"], "template": {"name": root, "children": children}}


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in range(LEVELS):
        with open(os.path.join(OUT, f"level_{n + 1:02d}.json"), "w") as f:
            json.dump(level(n), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
