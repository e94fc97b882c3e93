#!/usr/bin/env python3
"""Builds the corpus, disassembles every image with quendorax (two passes, area detection,
listing) and prints per image how much of its code came out as instructions (code recall)
and how much of its data as data directives (data recall), with the means.

  corpus/quality.py                              today's detection
  corpus/quality.py --switches "/E:{entries} /V"   extra switches; {entries} becomes the
                                                 image's entry points as 0x.... list
  corpus/quality.py --json -                     the figures as JSON on standard output
  corpus/quality.py --check                      also checks maps and listings (for CTest)
  corpus/quality.py --misses 10                  where the listing differs from the map
"""

import argparse
import json
import os
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree

import build
import checks
import listing

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def answers(meta, base=None, one_pass=False):
    """The /C: answers: variant, MUL and DIV for the 740, start address, then two passes with
    area detection, or one pass."""
    parts = [meta["variant"]]
    if meta["variant"] == "M":
        parts.append("Y" if meta["muldiv"] else "N")
    parts.append(str(meta["base"] if base is None else base))
    parts += ["Y"] if one_pass else ["N", "Y"]
    return "/C:" + ",".join(parts)


def command_line(program, meta, switches):
    entries = ",".join(f"0x{address:04X}" for address in meta["entry_points"])
    extra = shlex.split(switches.replace("{entries}", entries))
    return [program, meta["name"] + "/L", answers(meta)] + extra


def recall(truth, written, cls):
    total = truth.count(cls)
    hits = sum(1 for t, w in zip(truth, written) if t == cls and w == cls)
    return hits / total if total else None


def misses(truth, written, base):
    """The address ranges where the listing differs from the map, as "AAAA-BBBB C>D" (code
    written as data; "-" when not written at all)."""
    found = []
    start = None
    for offset in range(len(truth) + 1):
        differs = offset < len(truth) and truth[offset] != written[offset]
        if start is not None and (not differs or (truth[offset], written[offset]) !=
                                  (truth[start], written[start])):
            found.append(f"{base + start:04X}-{base + offset - 1:04X} "
                         f"{truth[start]}>{written[start]}")
            start = None
        if differs and start is None:
            start = offset
    return found


def measure(program, work, meta, switches, timeout):
    """Runs one image and compares its listing with the map."""
    lst = os.path.join(work, meta["name"] + ".LST")
    if os.path.exists(lst):
        os.remove(lst)
    command = command_line(program, meta, switches)
    try:
        done = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
        status, console = done.returncode, done.stdout.decode("latin-1")
    except subprocess.TimeoutExpired:
        status, console = "timeout", ""
    text = ""
    if os.path.exists(lst):
        with open(lst, encoding="latin-1") as f:
            text = f.read()
    parsed = listing.parse(text)
    written = parsed.classes(meta["base"], meta["size"])
    with open(os.path.join(work, meta["name"] + ".BIN"), "rb") as f:
        image = f.read()
    return {
        "name": meta["name"], "status": status, "size": meta["size"],
        "base": meta["base"], "variant": meta["variant"],
        "code_bytes": meta["map"].count("C"), "data_bytes": meta["map"].count("D"),
        "code_recall": recall(meta["map"], written, "C"),
        "data_recall": recall(meta["map"], written, "D"),
        "unwritten": written.count("-"),
        "misses": misses(meta["map"], written, meta["base"]),
        "listing_faults": parsed.mismatches(meta["base"], image)[:5],
        "command": " ".join(shlex.quote(part) for part in command[1:]),
        "console_tail": console.strip().split("\n")[-3:],
    }


def mean(values):
    values = [v for v in values if v is not None]
    return sum(values) / len(values) if values else None


def percent(value):
    return "   -  " if value is None else f"{100 * value:6.2f}"


def print_table(results, switches):
    print(f"switches: {switches or '(none: default detection)'}")
    print(f"{'image':<12} {'variant':>7} {'start':>5} {'size':>6} {'code':>6} {'data':>6}"
          f" {'code%':>6} {'data%':>6} status")
    for r in results:
        print(f"{r['name']:<12} {r['variant']:>7} {r['base']:04X}  {r['size']:>6}"
              f" {r['code_bytes']:>6} {r['data_bytes']:>6}"
              f" {percent(r['code_recall'])} {percent(r['data_recall'])} {r['status']}")
    print(f"{'mean':<12} {'':>7} {'':>5} {'':>6} {'':>6} {'':>6}"
          f" {percent(mean(r['code_recall'] for r in results))}"
          f" {percent(mean(r['data_recall'] for r in results))}"
          f" {sum(1 for r in results if r['status'] == 0)}/{len(results)} with status 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quendorax", default=os.path.join(ROOT, "build/release/quendorax"),
                        help="the program to measure (default: build/release/quendorax)")
    parser.add_argument("--work", default=os.path.join(ROOT, "build/corpus"),
                        help="folder for the images, maps and listings (default: build/corpus)")
    parser.add_argument("--switches", default="",
                        help='extra switches after the answers, e.g. "/E:{entries} /V"')
    parser.add_argument("--only", default="", help="comma-separated image names")
    parser.add_argument("--json", metavar="FILE", help="write the figures as JSON (- for stdout)")
    parser.add_argument("--check", action="store_true",
                        help="fail when a map or a listing is unsound")
    parser.add_argument("--misses", type=int, default=0, metavar="N",
                        help="also list the first N address ranges per image where the "
                             "listing differs from the map")
    parser.add_argument("--timeout", type=float, default=120, help="seconds per run")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    program = os.path.abspath(args.quendorax)
    names = {n for n in args.only.split(",") if n}
    try:
        metas = build.build_corpus(work, names)
    except build.BuildError as error:
        print(f"corpus build failed: {error}", file=sys.stderr)
        return 2
    results = [measure(program, work, meta, args.switches, args.timeout) for meta in metas]
    summary = {
        "switches": args.switches, "images": results,
        "mean_code_recall": mean(r["code_recall"] for r in results),
        "mean_data_recall": mean(r["data_recall"] for r in results),
    }
    if args.json == "-":
        json.dump(summary, sys.stdout, indent=1)
        print()
    else:
        print_table(results, args.switches)
        for r in results if args.misses else ():
            shown = r["misses"][:args.misses]
            more = len(r["misses"]) - len(shown)
            print(f"{r['name']}: {' '.join(shown) or 'none'}" + (f" (+{more})" if more else ""))
        if args.json:
            with open(args.json, "w") as out:
                json.dump(summary, out, indent=1)
    if args.check:
        faults = checks.check(metas, results, program, work)
        for fault in faults:
            print("FAULT:", fault, file=sys.stderr)
        return 1 if faults else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
