#!/usr/bin/env python3
"""Round trips over the real-ROM corpus: every image is disassembled in each mode, as a source
and as a listing, and the text assembled back with quendorax-asm must give the image again.

An image that ends inside its last instruction comes back with that instruction whole (the
missing bytes were read as 0; a missing branch displacement comes back as minus the number of
missing bytes), so a longer result is accepted when it is the image followed by at most two
such bytes; at the top of memory that instruction does not fit, and the refusal is counted
apart. A run that ends with a fatal error (the tracer's nesting limit, status 6) writes no
whole source; it is counted apart too.

Every image is taken in every mode without switches; each --switches set is then a run of its
own over every image with detection (the only mode the analysis switches act in), e.g.
"/E:{entries} /V" for the analysis from the image's entry points ({entries} becomes them, in the
catalogue's order)."""

import argparse
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "corpus"))

import build  # noqa: E402

MODES = {"one-pass": ",Y", "all": ",N,N", "detect": ",N,Y"}


def answers(meta, mode):
    variant = meta["variant"] + ("," + ("Y" if meta["muldiv"] else "N") if meta["variant"] == "M" else "")
    return "/C:" + variant + ",16'" + format(meta["base"], "X") + MODES[mode]


def switch_words(switches, meta):
    entries = ",".join(f"0x{address:04X}" for address in meta["entry_points"])
    return shlex.split(switches.replace("{entries}", entries))


def round_trip(args, work, meta, mode, listing, switches):
    name = meta["name"]
    command = [args.quendorax, name + ("/L" if listing else ""), answers(meta, mode)] + switches
    done = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0:
        return done.returncode
    text = name + (".LST" if listing else ".ASM")
    back = name + ".RT"
    done = subprocess.run([args.asm, text, "-o", back], cwd=work, capture_output=True, text=True)
    if done.returncode != 0:
        # An image that ends at 16'FFFF inside its last instruction cannot come back whole.
        if "past the top of memory" in done.stderr and meta["base"] + meta["size"] == 0x10000:
            return "top"
        return "quendorax-asm refused:\n" + done.stderr
    with open(os.path.join(work, name + ".BIN"), "rb") as f:
        image = f.read()
    with open(os.path.join(work, back), "rb") as f:
        result = f.read()
    if result == image:
        return None
    if len(image) < len(result) <= len(image) + 2 and result.startswith(image):
        return None  # the last instruction, cut by the end of the image, written whole
    at = next((i for i in range(min(len(image), len(result))) if image[i] != result[i]), None)
    return f"sizes {len(result)} and {len(image)}, first difference at offset {at}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quendorax", required=True)
    parser.add_argument("--asm", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--switches", action="append", default=[],
                        help='a further run with these switches, e.g. "/E:{entries} /V"; may be repeated')
    args = parser.parse_args()
    metas = build.build_corpus(args.work)
    failures = 0
    runs = 0
    fatal = 0
    top = 0
    # The analysis switches act in two-pass mode with detection only (elsewhere they are ignored).
    cases = [(switches, meta, mode, listing) for switches in [""] + args.switches for meta in metas
             for mode in (MODES if not switches else ["detect"]) for listing in (False, True)]
    for switches, meta, mode, listing in cases:
        what = f"{meta['name']} {mode}{' listing' if listing else ''}{' ' + switches if switches else ''}"
        problem = round_trip(args, args.work, meta, mode, listing, switch_words(switches, meta))
        if problem == 6:
            fatal += 1
            print(f"{what}: no source, quendorax ended with status {problem}")
            continue
        if problem == "top":
            top += 1
            print(f"{what}: refused, its last instruction is cut at 16'FFFF")
            continue
        runs += 1
        if isinstance(problem, int):
            problem = f"quendorax ended with status {problem}"
        if problem:
            failures += 1
            print(f"{what}: {problem}")
    print(f"{runs - failures} of {runs} round trips exact; {top} refused as cut at 16'FFFF; "
          f"{fatal} runs without a source")
    return 1 if failures or runs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
