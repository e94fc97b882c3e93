"""Builds the corpus: each image as NAME.BIN with NAME.json (address, variant, entry points
and the code/data map) in a work folder; intermediate files go to its folder obj/NAME."""

import json
import os
import shutil
import subprocess

import dbginfo
import images

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "src")
C_SAMPLES = "/usr/share/cc65/samples"


class BuildError(Exception):
    pass


def run(command, folder):
    done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        report = (done.stdout + done.stderr).split("\n")
        raise BuildError(f"{' '.join(command)} (in {folder}):\n" + "\n".join(report[:20]))


def need_tools():
    missing = [tool for tool in ("cc65", "cl65", "ca65", "ld65") if shutil.which(tool) is None]
    if missing:
        raise BuildError(f"{', '.join(missing)} not found: install Debian's cc65 "
                         "(apt-get install cc65)")


def link_c(recipe, folder):
    """Compiles a cc65 sample with line information and ld65's debug and map files. The
    compiler's assembler text is kept: the map reads its storage lines."""
    source = recipe["sample"] + ".c"
    shutil.copy(os.path.join(C_SAMPLES, source), folder)
    run(["cc65", "-t", recipe["target"], "-O", "-g", "-o", recipe["sample"] + ".s", source], folder)
    run(["cl65", "-t", recipe["target"], *recipe["link"], "-g", "-Wl", "--dbgfile,image.dbg",
         "-m", "image.map", "-o", "image.out", recipe["sample"] + ".s"], folder)


def link_asm(recipe, folder):
    """Assembles an own source with line information and links it by its config."""
    cpu = "6502" if recipe["cpu"] == "740" else recipe["cpu"]
    run(["ca65", "--cpu", cpu, "-g", "-I", SOURCES, "-o", "image.o",
         os.path.join(SOURCES, recipe["source"])], folder)
    run(["ld65", "-C", os.path.join(SOURCES, recipe["config"]), "-o", "image.out",
         "--dbgfile", "image.dbg", "-m", "image.map", "image.o"], folder)


def entries_of(recipe, image):
    if recipe["entry_segment"]:
        return [image.segments[recipe["entry_segment"]][0] + recipe.get("entry_offset", 0)]
    if recipe["entry_word"]:
        segment, offset = recipe["entry_word"]
        at = image.segments[segment][0] + offset - image.base
        return [image.data[at] | image.data[at + 1] << 8]
    return [image.symbols[label] for label in recipe["entries"]]


def build_image(recipe, work):
    folder = os.path.join(work, "obj", recipe["name"])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    (link_c if recipe["kind"] == "c" else link_asm)(recipe, folder)
    image = dbginfo.derive_image(os.path.join(folder, "image.dbg"),
                                 os.path.join(folder, "image.out"),
                                 recipe["skip_segments"], folder, recipe["kind"] == "asm",
                                 os.path.join(folder, "image.map"), recipe["variant"])
    with open(os.path.join(work, recipe["name"] + ".BIN"), "wb") as out:
        out.write(image.data)
    meta = dict(recipe)
    meta.update({
        "base": image.base, "size": len(image.data),
        "entry_points": entries_of(recipe, image),
        "map": image.classes,
        "segments": image.segments,
        "symbols": {name: image.symbols[name] for name in recipe["code"] + recipe["data"]
                    if name in image.symbols},
    })
    with open(os.path.join(work, recipe["name"] + ".json"), "w") as out:
        json.dump(meta, out, indent=1)
    return meta


def build_corpus(work, names=None):
    """Builds every image (or those named) and returns their metadata."""
    need_tools()
    recipes = images.catalogue()
    unknown = set(names or ()) - {recipe["name"] for recipe in recipes}
    if unknown:
        raise BuildError(f"no image named {', '.join(sorted(unknown))}")
    os.makedirs(work, exist_ok=True)
    return [build_image(recipe, work) for recipe in recipes if not names or recipe["name"] in names]
