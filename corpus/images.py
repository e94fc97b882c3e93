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
    ("VIC_SIEVE", "vic20", "sieve"),
    ("C16_ASCII", "c16", "ascii"),
    ("P4_GUNZIP", "plus4", "gunzip65"),
    ("CBM510_FIRE", "cbm510", "fire"),
    ("GAMATE_HELLO", "gamate", "hello"),
    ("CV_ASCII", "creativision", "ascii"),
    ("S65C02_GUNZIP", "sim65c02", "gunzip65"),
]
HEADER_SEGMENTS = {"c64": ("LOADADDR",), "apple2": ("EXEHDR",), "apple2enh": ("EXEHDR",),
                   "cx16": ("LOADADDR",), "c128": ("LOADADDR",), "pet": ("LOADADDR",),
                   "vic20": ("LOADADDR",), "c16": ("LOADADDR",), "plus4": ("LOADADDR",)}
# Link options beyond the target's own: the vic20 with its 32 KiB expansion (the samples do
# not fit the bare machine), the gamate's cartridge header placed where the cartridge lies.
TARGET_LINK = {"vic20": ["-C", "vic20-32k.cfg"], "gamate": ["--start-addr", "0x6000"]}
# Targets whose code is for another processor than the 6502.
TARGET_VARIANT = {"cx16": "C", "apple2enh": "C", "supervision": "S", "sim65c02": "C"}
# Cartridges without a STARTUP segment are entered through a word of their own: (segment,
# offset of the word in it) - the reset vector, or the cartridge's start address.
ENTRY_WORD = {"supervision": ("VECTOR", 2), "atari5200": ("CARTENTRY", 0),
              "creativision": ("SETUP", 0)}
# Targets entered at a place inside STARTUP: the gamate's cartridge header holds data, then
# its jumps to the start and the interrupt handlers.
ENTRY_OFFSET = {"gamate": 0x20}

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
    dict(name="CPU6502", source="cpu6502.s", cpu="6502",
         entries=["start"], code=["start", "test_far", "test_ind", "irq_brk", "bcd_sum"],
         code_segments=["RAMCODE"],
         data=["abs1", "rASL", "ptr_tst_ind", "hexdigits"]),
    dict(name="AMP740", source="amp740.s", cpu="740",
         entries=["reset"], code=["reset", "t_serial", "bal_left", "sp_delay", "irq_capture"],
         data=["task_lo", "menu_table", "vol_steps", "segments", "input_texts"]),
    dict(name="PMON6502", source="pmon6502.s", cpu="6502",
         entries=["reset"], code=["reset", "c_range", "c_load", "op_rtn", "op_push", "on_brk"],
         data=["cmdlow", "optable", "regnames", "txt_hello"]),
]

VARIANT_OF_CPU = {"6502": "0", "65C02": "C", "65SC02": "S", "740": "M"}


def c_image(name, target, sample):
    return {
        "name": name, "kind": "c", "target": target, "sample": sample,
        "variant": TARGET_VARIANT.get(target, "0"), "muldiv": False,
        "link": list(TARGET_LINK.get(target, ())),
        "skip_segments": list(HEADER_SEGMENTS.get(target, ())),
        "entries": [], "entry_segment": None if target in ENTRY_WORD else "STARTUP",
        "entry_offset": ENTRY_OFFSET.get(target, 0),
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
