"""Soundness of the corpus: maps that give every byte a class where the sources say, code
that decodes as whole instructions, and listings that read back in step with the images."""

import os
import re
import subprocess

import listing
import quality


def label_faults(meta):
    cmap, base = meta["map"], meta["base"]
    faults = []
    if len(cmap) != meta["size"] or set(cmap) - {"C", "D"}:
        faults.append("the map does not give every byte a class")
    if "C" not in cmap or "D" not in cmap:
        faults.append("the map lacks code or data")
    for label, cls in [(l, "C") for l in meta["code"]] + [(l, "D") for l in meta["data"]]:
        address = meta["symbols"].get(label)
        if address is None or not 0 <= address - base < meta["size"] \
                or cmap[address - base] != cls:
            faults.append(f"{label} is not mapped as {cls}")
    for segment, other in [(s, "C") for s in meta["data_segments"]] + \
            [(s, "D") for s in meta["code_segments"]]:
        start, size = meta["segments"].get(segment, (base, 0))
        if not size or other in cmap[start - base:start - base + size]:
            faults.append(f"segment {segment} is missing or not all "
                          f"{'code' if other == 'D' else 'data'}")
    for address in meta["entry_points"]:
        if cmap[address - base] != "C":
            faults.append(f"entry point {address:04X} is not code")
    return faults


def decode_faults(meta, program, work):
    """Each run of code bytes, disassembled alone in one pass, must give instructions only,
    the last one ending with the run."""
    faults = []
    with open(os.path.join(work, meta["name"] + ".BIN"), "rb") as f:
        image = f.read()
    run_file = os.path.join(work, "RUN.BIN")
    for run in re.finditer(r"C+", meta["map"]):
        address = meta["base"] + run.start()
        with open(run_file, "wb") as out:
            out.write(image[run.start():run.end()])
        subprocess.run([program, "RUN/L", quality.answers(meta, address, one_pass=True)],
                       cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        with open(os.path.join(work, "RUN.LST"), encoding="latin-1") as f:
            lines = listing.parse(f.read()).lines
        data = [line for line in lines if line[2] in listing.DATA_DIRECTIVES]
        end = lines[-1][0] + len(lines[-1][1]) if lines else address
        if data or end != address + len(run.group()):
            faults.append(f"code at {address:04X}-{address + len(run.group()) - 1:04X} "
                          "does not decode as whole instructions")
    return faults


def check(metas, results, program, work):
    """Every fault found, as lines naming the image; empty when all is sound."""
    faults = []
    for meta, result in zip(metas, results):
        found = label_faults(meta) + decode_faults(meta, program, work)
        if result["status"] == 0 and (result["unwritten"] or result["listing_faults"]):
            found.append(f"the listing does not match the image: {result['unwritten']} bytes "
                         f"unwritten, {result['listing_faults']}")
        faults += [f"{meta['name']}: {fault}" for fault in found]
    return faults
