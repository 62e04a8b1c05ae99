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
    return {"template": {"name": root, "children": children}}


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in range(LEVELS):
        with open(os.path.join(OUT, f"level_{n + 1:02d}.json"), "w") as f:
            json.dump(level(n), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
