"""The images of the corpus: what each is built from, its processor and its entry points."""

# cc65's C samples, compiled with cl65: (image name, target, sample). Header segments that
# are not memory (a load address, a file header) are left out of the image.
C_SAMPLES = [
    ("NES_HELLO", "nes", "hello"),
    ("C64_MANDEL", "c64", "mandelbrot"),
    ("C64_NACHTM", "c64", "nachtm"),
    ("C64_PLASMA", "c64", "plasma"),
    ("A2_SIEVE", "apple2", "sieve"),
    ("A2_TGIDEMO", "apple2", "tgidemo"),
    ("ATARI_ASCII", "atari", "ascii"),
    ("SIM_GUNZIP", "sim6502", "gunzip65"),
]
HEADER_SEGMENTS = {"c64": ("LOADADDR",), "apple2": ("EXEHDR",)}

# Own ROM-like programs in corpus/src: source, linker config, ca65 CPU, the program's
# variant answer, entry labels, and labels whose first byte must be code or data.
ASM_IMAGES = [
]

VARIANT_OF_CPU = {"6502": "0", "65C02": "C", "740": "M"}


def c_image(name, target, sample):
    return {
        "name": name, "kind": "c", "target": target, "sample": sample,
        "variant": "0", "muldiv": False,
        "skip_segments": list(HEADER_SEGMENTS.get(target, ())),
        "entries": [], "entry_segment": "STARTUP",
        "code": ["_main"], "data": [], "data_segments": ["RODATA"],
    }


def asm_image(name, source, config, cpu, entries, code, data):
    return {
        "name": name, "kind": "asm", "source": source, "config": config, "cpu": cpu,
        "variant": VARIANT_OF_CPU[cpu], "muldiv": False, "skip_segments": [],
        "entries": entries, "entry_segment": None,
        "code": code, "data": data, "data_segments": [],
    }


def catalogue():
    return [c_image(*entry) for entry in C_SAMPLES] + [asm_image(**entry) for entry in ASM_IMAGES]
