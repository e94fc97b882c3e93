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

REPEAT = int(os.environ.get("BENCH_REPEAT", "21"))


def median_ms(cmd, cwd):
    """Median wall time; a run that ends with a status other than 0 is marked with it."""
    times = []
    status = 0
    for _ in range(REPEAT):
        t0 = time.perf_counter()
        status = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        times.append((time.perf_counter() - t0) * 1000)
    text = f"{statistics.median(times):.2f}"
    return text if status == 0 else f"{text} (exit {status})"


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quendorax-bench-")
    try:
        open(f"{work}/RANDOM.BIN", "wb").write(images.random_image(65536, 6502))
        open(f"{work}/PROGRAM.BIN", "wb").write(images.program_image(65536, 0, 740))
        open(f"{work}/JUMPS.BIN", "wb").write(images.jumps_image(65536, 0))
        da65 = shutil.which("da65")
        modes = [("one-pass", "Y"), ("two-pass all", "N,N"), ("two-pass detect", "N,Y")]
        print(f"median wall time of {REPEAT} runs, milliseconds")
        print(f"{'image':10} {'variant':8} " + " ".join(f"{m:>16}" for m, _ in modes) + f" {'da65':>10}")
        for image in ("RANDOM", "PROGRAM", "JUMPS"):
            for variant, cpu in (("0", "6502"), ("C", "65c02")):
                row = [median_ms([program, image, f"/C:{variant},0,{answers}"], work) for _, answers in modes]
                ref = median_ms([da65, "--cpu", cpu, "--start-addr", "0", f"{image}.BIN", "-o", "da65.s"], work) if da65 else "-"
                print(f"{image:10} {variant:8} " + " ".join(f"{t:>16}" for t in row) + f" {ref:>10}")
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
