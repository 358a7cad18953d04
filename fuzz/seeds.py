#!/usr/bin/env python3
"""Writes the seed corpus every fuzz target starts from (fuzz/corpus/).

An input is byte 0 (outside components and who plays "Light" and
"Alt.Alert"), byte 1 (the lifecycle's order), then steps: an opcode and its
arguments (panel_fuzzer.cpp). Module and area numbers are taken modulo what
the target has, so every seed suits every target."""
import os
import struct

INSTALL, INITIALIZE, FRAME, UPDATE, GENERATE, DRAW, KILL, SET_TOKEN, SET_NAMED, FAILURE, CLICK_AREA, CLICK_AT, \
    QUERY, START_ALL, FRAMES, SET_ALL_TOKENS = range(16)
MODULES = range(16)
NAMED = {"Light": 0, "Alt.Alert": 1, "Decision.Height": 2, "FD.Mode.Select": 3, "FD.Alt.Hold": 4,
         "FD.Pitch.Command": 5}


def named(name, word, value_kind=0):
    return bytes([SET_NAMED, NAMED[name]]) + struct.pack("<I", word) + bytes([value_kind])


def clicks_everywhere(areas=12):
    return b"".join(bytes([CLICK_AREA, m, a, FRAME]) for m in MODULES for a in range(areas))


seeds = {
    "start_and_frames": bytes([0x20, 0, START_ALL, FRAME, FRAMES, 7]),
    "clicks_on_every_area": bytes([0x60, 0, START_ALL, FRAME]) + clicks_everywhere(),
    "every_token_extreme": bytes([0x20, 0, START_ALL, FRAME])
    + b"".join(bytes([SET_ALL_TOKENS, k, FRAME]) for k in range(24)),
    "tokens_one_by_one": bytes([0x20, 0, START_ALL])
    + b"".join(bytes([SET_TOKEN, t, 64 + (t % 96), t, 1, FRAME]) for t in range(64)),
    "lights_and_named_values": bytes([0x60, 0, START_ALL, FRAME])
    + b"".join(named(n, w) + bytes([FRAME]) for n in NAMED for w in (0, 1, 2, 7, 100, 2600, 99950, 0xFFFFFFFF))
    + clicks_everywhere(4),
    "kill_and_start_again": bytes([0x20, 1, START_ALL, FRAME])
    + b"".join(bytes([KILL, m, FRAME, INSTALL, m, INITIALIZE, m, FRAME]) for m in MODULES),
    "one_module_at_a_time": bytes([0x00, 0])
    + b"".join(bytes([QUERY, m, INSTALL, m, UPDATE, m, INITIALIZE, m, UPDATE, m, GENERATE, m, 1, DRAW, m])
               for m in MODULES) + bytes([FRAMES, 3]),
    "failures_and_outside_off": bytes([0x1F, 0, START_ALL])
    + b"".join(bytes([FAILURE, k, FRAME]) for k in (1, 2, 3, 4, 6, 11, 12)) + clicks_everywhere(3),
    "clicks_anywhere": bytes([0x20, 0, START_ALL])
    + b"".join(bytes([CLICK_AT, m]) + struct.pack("<hh", x, y) for m in MODULES
               for (x, y) in ((-1, -1), (0, 0), (30, 40), (120, 60), (300, 200), (32767, -32768))),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {here}")
