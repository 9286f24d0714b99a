#!/usr/bin/env python3
"""compare.py X86_TRACE ARM_TRACE X86_PREFIX ARM_PREFIX

Two traces of one script, from the desktop build and from the aarch64 build under qemu,
must be the same event for event, except for
  - paths: each run has its own folders; in every text, the run's own folder (the prefix)
    reads as "<run>";
  - the numbers of a dump's node boxes (`box`), which may differ by one in their last
    printed digit (boxes are written to three decimals: 98.351 and 98.352 match);
  - numbers inside a `log` line's text, which the game prints from single-precision
    floats with more digits than a float holds: they may differ by one float step
    (a part in 2^23), as the two machines' maths libraries round sin, cos and atan2
    differently in the last bit.
Prints the first difference and exits 1; exits 0 when they match."""
import json
import re
import sys

NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?")


# A dump writes box numbers to three decimals.
BOX_STEP = 0.001


def same_log_text(a, b):
    if NUMBER.sub("#", a) != NUMBER.sub("#", b):
        return False
    for x, y in zip(NUMBER.findall(a), NUMBER.findall(b)):
        x, y = float(x), float(y)
        if abs(x - y) > max(abs(x), abs(y)) * 2.0 ** -23 * 1.01:
            return False
    return True


def same(a, b, key, path):
    if isinstance(a, dict) and isinstance(b, dict):
        if a.keys() != b.keys():
            return f"{path}: keys {sorted(a)} against {sorted(b)}"
        for k in a:
            why = same(a[k], b[k], k, f"{path}.{k}")
            if why:
                return why
        return None
    if isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return f"{path}: {len(a)} items against {len(b)}"
        for i, (x, y) in enumerate(zip(a, b)):
            why = same(x, y, key, f"{path}[{i}]")
            if why:
                return why
        return None
    if key == "box" and isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return None if abs(a - b) <= BOX_STEP * 1.001 else f"{path}: {a} against {b}"
    if key == "text" and isinstance(a, str) and isinstance(b, str):
        return None if same_log_text(a, b) else f"{path}: {a!r} against {b!r}"
    return None if a == b and type(a) == type(b) else f"{path}: {a!r} against {b!r}"


def events(file, prefix):
    with open(file, encoding="utf-8") as f:
        return [json.loads(line.replace(prefix, "<run>")) for line in f if line.strip()]


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    x86, arm = events(sys.argv[1], sys.argv[3]), events(sys.argv[2], sys.argv[4])
    for i, (a, b) in enumerate(zip(x86, arm)):
        why = same(a, b, None, f"event {i + 1}")
        if why:
            print(why)
            return 1
    if len(x86) != len(arm):
        print(f"{len(x86)} events against {len(arm)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
