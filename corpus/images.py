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
    ("CX16_ENUMDEV", "cx16", "enumdevdir"),
    ("A2E_MANDEL", "apple2enh", "mandelbrot"),
    ("SV_HELLO", "supervision", "supervisionhello"),
    ("A5200_HELLO", "atari5200", "hello"),
    ("VCS_HELLO", "atari2600", "atari2600hello"),
    ("C128_FIRE", "c128", "fire"),
    ("PET_ENUMDEV", "pet", "enumdevdir"),
    ("ATMOS_MANDEL", "atmos", "mandelbrot"),
    ("TELE_GUNZIP", "telestrat", "gunzip65"),
    ("XL_TGIDEMO", "atarixl", "tgidemo"),
    ("OSI_ASCII", "osic1p", "ascii"),
]
HEADER_SEGMENTS = {"c64": ("LOADADDR",), "apple2": ("EXEHDR",), "apple2enh": ("EXEHDR",),
                   "cx16": ("LOADADDR",), "c128": ("LOADADDR",), "pet": ("LOADADDR",)}
# Targets whose code is for another processor than the 6502.
TARGET_VARIANT = {"cx16": "C", "apple2enh": "C", "supervision": "S"}
# Cartridges without a STARTUP segment are entered through a word of their own: (segment,
# offset of the word in it) - the reset vector, or the cartridge's start address.
ENTRY_WORD = {"supervision": ("VECTOR", 2), "atari5200": ("CARTENTRY", 0)}

# Own ROM-like programs in corpus/src, each NAME.s linked by NAME.cfg: source, ca65 CPU, the
# variant answer, entry labels, labels whose first byte must be code or data, and segments
# that must be all code (their labels hold the address they run at, not where they lie).
ASM_IMAGES = [
    dict(name="MON6502", source="mon6502.s", cpu="6502",
         entries=["reset"], code=["reset", "err_range", "cmd_help", "irq"],
         data=["cmdtab", "msg_banner", "ctl_lo"]),
    dict(name="FIRM740", source="firm740.s", cpu="740",
         entries=["reset"], code=["reset", "sp_delay", "irq_timer1", "cmd_busy"],
         data=["cmdtab", "segments", "bitrev", "digitbit"]),
    dict(name="GAME65C02", source="game65c02.s", cpu="65C02",
         entries=["reset"], code=["reset", "obj_wave", "tune", "nmi"],
         data=["font", "objhandlers", "text_over", "sine"]),
    dict(name="BASIC6502", source="basic6502.s", cpu="6502",
         entries=["cold"], code=["cold", "err_od", "st_new", "fn_chr", "op_or"],
         code_segments=["CHRGET"],
         data=["stmt_table", "keywords", "errors", "fp_pi", "ready"]),
    dict(name="BOOT1K", source="boot1k.s", cpu="6502",
         entries=["reset"], code=["reset", "putbyte", "just_rti"],
         data=["msgs", "checksum"]),
    dict(name="CART8K", source="cart8k.s", cpu="6502",
         entries=["cold", "warm"], code=["cold", "warm", "n_b", "voice_drum"],
         data=["note_lo", "screen", "drum_pattern"]),
    dict(name="FULL64K", source="full64k.s", cpu="6502",
         entries=["k_reset"], code=["start", "level_71", "k_draw", "k_nmi"],
         data=["title", "sprites", "levelnames"]),
    dict(name="OS6502", source="os6502.s", cpu="6502",
         entries=["cold", "k_putc"], code=["cold", "show", "sys_time", "k_serial", "nmi_rti"],
         data=["vectors", "sys_lo", "msg_banner", "keymap"]),
    dict(name="VM6502", source="vm6502.s", cpu="6502",
         entries=["reset"], code=["reset", "test_6", "trap", "h_ret", "h_halt"],
         data=["handler_lo", "handler_hi", "program"]),
    dict(name="THERM740", source="therm740.s", cpu="740",
         muldiv=True, entries=["reset"], code=["reset", "convert", "sp_heater_off", "timer"],
         data=["curve", "states", "texts"]),
]

VARIANT_OF_CPU = {"6502": "0", "65C02": "C", "65SC02": "S", "740": "M"}


def c_image(name, target, sample):
    return {
        "name": name, "kind": "c", "target": target, "sample": sample,
        "variant": TARGET_VARIANT.get(target, "0"), "muldiv": False,
        "skip_segments": list(HEADER_SEGMENTS.get(target, ())),
        "entries": [], "entry_segment": None if target in ENTRY_WORD else "STARTUP",
        "entry_word": ENTRY_WORD.get(target),
        "code": ["_main"], "data": [], "code_segments": [], "data_segments": ["RODATA"],
    }


def asm_image(name, source, cpu, entries, code, data, code_segments=(),
              muldiv=False):
    return {
        "name": name, "kind": "asm", "source": source, "config": source[:-2] + ".cfg",
        "cpu": cpu,
        "variant": VARIANT_OF_CPU[cpu], "muldiv": muldiv, "skip_segments": [],
        "entries": entries, "entry_segment": None, "entry_word": None,
        "code": code, "data": data, "code_segments": list(code_segments), "data_segments": [],
    }


def catalogue():
    return [c_image(*entry) for entry in C_SAMPLES] + [asm_image(**entry) for entry in ASM_IMAGES]
