#!/usr/bin/env python3
"""Times whole runs of the disassembler (median wall time of repeated runs) and prints a table."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import images  # noqa: E402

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


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quendorax-bench-")
    try:
        da65 = shutil.which("da65")
        modes = [("one-pass", "Y"), ("two-pass all", "N,N"), ("two-pass detect", "N,Y")]
        folders = [f"{work}/{n}" for n in range(len(modes) + 1)]
        for folder in folders:
            os.mkdir(folder)
            open(f"{folder}/RANDOM.BIN", "wb").write(images.random_image(65536, 6502))
            open(f"{folder}/PROGRAM.BIN", "wb").write(images.program_image(65536, 0, 740))
            open(f"{folder}/JUMPS.BIN", "wb").write(images.jumps_image(65536, 0))
        rows = []
        for image in ("RANDOM", "PROGRAM", "JUMPS"):
            for variant, cpu in (("0", "6502"), ("C", "65c02")):
                commands = [[program, image, f"/C:{variant},0,{answers}"] for _, answers in modes]
                if da65:
                    commands.append([da65, "--cpu", cpu, "--start-addr", "0", f"{image}.BIN", "-o", "da65.s"])
                rows.append((image, variant, commands))
        # Every output file made once and on disk before any run is timed, so that the first row
        # meets the same files and the same disk activity as the others.
        for _, _, commands in rows:
            run_once(commands, folders)
        os.sync()
        print(f"median wall time of {REPEAT} runs, milliseconds")
        print(f"{'image':10} {'variant':8} " + " ".join(f"{m:>16}" for m, _ in modes) + f" {'da65':>10} {'detect/da65':>12}")
        for image, variant, commands in rows:
            row = medians_ms(commands, folders)
            ref = row.pop() if da65 else "-"
            ratio = f"{float(row[-1].split()[0]) / float(ref):.2f}" if da65 else "-"
            print(f"{image:10} {variant:8} " + " ".join(f"{t:>16}" for t in row) + f" {ref:>10} {ratio:>12}")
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
