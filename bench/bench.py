#!/usr/bin/env python3
"""Times whole runs of the disassembler (median wall time of repeated runs) and prints a table."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "corpus"))
import benchimages as images  # noqa: E402
import build as corpus_build  # noqa: E402
import quality as corpus_quality  # noqa: E402

REPEAT = int(os.environ.get("BENCH_REPEAT", "31"))


def run_once(commands, folders):
    """Runs each command once in its folder, untimed."""
    previous = os.getcwd()
    try:
        for i, cmd in enumerate(commands):
            os.chdir(folders[i])
            subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.chdir(previous)


def medians_ms(commands, folders):
    """The median wall time of each command, from start to reaping, each run in its own folder
    so that every run replaces the output of the same command's previous run. The commands
    take turns, so a change in the machine's load falls on all of them alike; posix_spawn
    keeps the harness's own cost small. A command that ends with a status other than 0 is
    marked."""
    times = [[] for _ in commands]
    statuses = [0 for _ in commands]
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, fd) for fd in (0, 1, 2)]
    previous = os.getcwd()
    try:
        # One untimed round first: every run then finds its files as a repeated run does.
        for round_ in range(REPEAT + 1):
            for i, cmd in enumerate(commands):
                os.chdir(folders[i])
                t0 = time.perf_counter()
                pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=actions)
                _, wait_status = os.waitpid(pid, 0)
                if round_ > 0:
                    times[i].append((time.perf_counter() - t0) * 1000)
                statuses[i] = os.waitstatus_to_exitcode(wait_status)
    finally:
        os.chdir(previous)
        os.close(devnull)
    texts = [f"{statistics.median(t):.2f}" for t in times]
    return [t if status == 0 else f"{t} (exit {status})" for t, status in zip(texts, statuses)]


MODES = [("one-pass", "Y"), ("two-pass all", "N,N"), ("two-pass detect", "N,Y")]
DA65_CPU = {"0": "6502", "C": "65c02", "S": "65sc02", "M": "m740"}


def ratio(a, b):
    try:
        return f"{float(a.split()[0]) / float(b.split()[0]):.2f}"
    except (ValueError, ZeroDivisionError):
        return "-"


def print_table(rows, folders, extra, da65):
    """Times each row's commands (quendorax in every mode, the extra modes, then da65) and
    prints their medians with two-pass detection (and each extra mode) against one pass and
    against da65. extra: (column, short name) of each extra mode."""
    names = [m for m, _ in MODES] + [column for column, _ in extra]
    short = [name for _, name in extra]
    ratios = ["detect/one"] + [f"{e}/one" for e in short] + (["detect/da65"] + [f"{e}/da65" for e in short] if da65 else [])
    print(f"{'image':12} {'variant':7} " + " ".join(f"{m:>15}" for m in names) + f" {'da65':>9} " +
          " ".join(f"{r:>11}" for r in ratios))
    for image, variant, commands in rows:
        times = medians_ms(commands, folders)
        ref = times.pop() if da65 else "-"
        one, detect, extras = times[0], times[2], times[len(MODES):]
        cells = [ratio(detect, one)] + [ratio(e, one) for e in extras]
        if da65:
            cells += [ratio(detect, ref)] + [ratio(e, ref) for e in extras]
        print(f"{image:12} {variant:7} " + " ".join(f"{t:>15}" for t in times) + f" {ref:>9} " +
              " ".join(f"{c:>11}" for c in cells))


def corpus_rows(program, work, folders, da65):
    """The real-ROM corpus, built by its own builder with cc65: every mode, and the analysis
    from the entry points (/E: and /V) as one more."""
    try:
        metas = corpus_build.build_corpus(os.path.join(work, "corpus"))
    except corpus_build.BuildError as e:
        print(f"corpus not built: {e}")
        return []
    rows = []
    for meta in metas:
        name = meta["name"]
        for folder in folders:
            shutil.copy(os.path.join(work, "corpus", name + ".BIN"), folder)
        detect = corpus_quality.answers(meta)
        base = detect[:-len(",N,Y")]
        commands = [[program, name, f"{base},{answers}"] for _, answers in MODES]
        commands.append(corpus_quality.command_line(program, meta, "/E:{entries} /V"))
        commands[-1][1] = name  # the plain output, as in the other modes, not the listing
        if da65:
            commands.append([da65, "--cpu", DA65_CPU[meta["variant"]], "--start-addr", str(meta["base"]),
                             f"{name}.BIN", "-o", "da65.s"])
        rows.append((name, meta["variant"], commands))
    return rows


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quendorax-bench-")
    try:
        da65 = shutil.which("da65")
        folders = [f"{work}/{n}" for n in range(len(MODES) + 2)]
        for folder in folders:
            os.mkdir(folder)
            open(f"{folder}/RANDOM.BIN", "wb").write(images.random_image(65536, 6502))
            open(f"{folder}/PROGRAM.BIN", "wb").write(images.program_image(65536, 0, 740))
            open(f"{folder}/JUMPS.BIN", "wb").write(images.jumps_image(65536, 0))
        rows = []
        for image in ("RANDOM", "PROGRAM", "JUMPS"):
            for variant, cpu in (("0", "6502"), ("C", "65c02")):
                commands = [[program, image, f"/C:{variant},0,{answers}"] for _, answers in MODES]
                # The analysis from the first byte and the vectors, as a real ROM is taken.
                commands.append([program, image, f"/C:{variant},0,N,Y", "/E:0x0000", "/V"])
                if da65:
                    commands.append([da65, "--cpu", cpu, "--start-addr", "0", f"{image}.BIN", "-o", "da65.s"])
                rows.append((image, variant, commands))
        corpus = corpus_rows(program, work, folders, da65)
        # Every output file made once and on disk before any run is timed, so that the first row
        # meets the same files and the same disk activity as the others.
        for _, _, commands in rows + corpus:
            run_once(commands, folders)
        os.sync()
        print(f"median wall time of {REPEAT} runs, milliseconds")
        print_table(rows, folders, [("/E:0 /V", "E:V")], da65)
        if corpus:
            print()
            print("real-ROM corpus (corpus/), with the analysis from the entry points as /E:{entries} /V")
            print_table(corpus, folders, [("/E: /V", "E:V")], da65)
        # A 16 MiB image in one-pass mode: time and peak memory.
        with open(f"{work}/BIG.BIN", "wb") as f:
            f.write(os.urandom(16 * 1024 * 1024))
        # Peak memory from GNU time: the rusage of a child forked from Python counts Python too.
        t0 = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", program, "BIG", "/C:0,0,Y"], cwd=work,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        big_ms = (time.perf_counter() - t0) * 1000
        peak = done.stderr.strip().splitlines()[-1] if done.stderr.strip() else "?"
        print(f"16 MiB random image, one-pass: {big_ms:.0f} ms, peak memory {peak} KiB")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
