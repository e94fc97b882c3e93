"""Which bytes a listing (.LST) writes as instructions and which as data."""

DATA_DIRECTIVES = {".8", ".16", ".ASCII", ".FILL.8", ".BLK.8"}


class Listing:
    """The lines of a listing that carry an address, as (address, bytes, mnemonic)."""

    def __init__(self, lines):
        self.lines = lines

    def classes(self, base, size):
        """One character per image byte: "C" written as an instruction, "D" as data, "-" not
        written. A line reaches up to the next line's address (the byte column of a long
        fill shows only its first bytes)."""
        result = bytearray(b"-" * size)
        for i, (address, _, mnemonic) in enumerate(self.lines):
            end = self.lines[i + 1][0] if i + 1 < len(self.lines) else base + size
            low, high = max(address - base, 0), min(end - base, size)
            if low < high:
                cls = b"D" if mnemonic in DATA_DIRECTIVES else b"C"
                result[low:high] = cls * (high - low)
        return result.decode()

    def mismatches(self, base, image):
        """Lines whose address is out of order or whose byte column differs from the image."""
        faults = []
        previous = base - 1
        for address, shown, mnemonic in self.lines:
            offset = address - base
            if address <= previous or offset < 0 or image[offset:offset + len(shown)] != shown:
                faults.append(f"{address:04X} {shown.hex().upper()} {mnemonic}")
            previous = address
        return faults


def parse(text):
    """Reads the address lines of a listing (two-pass images end at 16'FFFF at most, so
    the four-digit addresses never wrap)."""
    lines = []
    for line in text.split("\n"):
        fields = line.rstrip("\r").split("\t")
        if len(fields) < 3 or len(fields[0]) != 4:
            continue
        try:
            address = int(fields[0], 16)
            shown = bytes.fromhex(fields[1])
        except ValueError:
            continue
        mnemonic = next((f for f in fields[2:] if f), "")
        lines.append((address, shown, mnemonic))
    return Listing(lines)
