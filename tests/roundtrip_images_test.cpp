// Round trips: images disassembled in every mode and variant and assembled back are the same
// bytes; an image cut inside its last instruction comes back with that instruction whole, and
// one whose bytes pass 16'FFFF is refused.
#include <random>

#include "roundtrip_support.h"

namespace {
using namespace roundtrip;

const Mode kModes[] = {Mode::OnePass, Mode::All, Mode::Detect};

const char* ModeName(Mode m) { return m == Mode::OnePass ? "one-pass" : m == Mode::All ? "all" : "detect"; }

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// A random image; with area detection one that the disassembler traces to the end (a random
// image can nest more than 60 calls, its own limit, exit 6: another seed is taken then).
Bytes TracedImage(size_t size, uint32_t start, const VariantChoice& v, Mode mode, uint32_t& seed) {
  Bytes image = RandomBytes(size, seed++);
  for (int attempt = 0; mode == Mode::Detect && attempt < 20; ++attempt) {
    if (Disassemble(image, start, v, mode).Status != 6) break;
    image = RandomBytes(size, seed++);
  }
  return image;
}

// Random images of many sizes and start addresses, the top of memory included.
TEST(RoundTripTest, RandomImagesInEveryModeAndVariant) {
  const size_t sizes[] = {0, 1, 2, 3, 5, 64, 257, 4096};
  uint32_t seed = 1;
  for (const VariantChoice& v : kVariants) {
    for (size_t size : sizes) {
      const uint32_t starts[] = {0, 0x0801, 0xC000, static_cast<uint32_t>(0x10000 - size),
                                 static_cast<uint32_t>(0xFFFF - size)};
      for (uint32_t start : starts) {
        if (start > 0xFFFF) continue;
        for (Mode mode : kModes) {
          SCOPED_TRACE(std::string(v.Answer) + " " + ModeName(mode) + " size " + std::to_string(size) + " at 16'" +
                       Hex(start));
          const Bytes image = TracedImage(size, start, v, mode, seed);
          EXPECT_TRUE(RoundTrips(image, start, v, mode, seed % 4 == 0));
        }
      }
    }
  }
}

// A whole 64 KiB image at 0, in each variant and mode, as a source and as a listing.
TEST(RoundTripTest, WholeAddressSpace) {
  uint32_t seed = 100;
  for (const VariantChoice& v : kVariants) {
    for (Mode mode : kModes) {
      SCOPED_TRACE(std::string(v.Answer) + " " + ModeName(mode));
      const Bytes image = TracedImage(0x10000, 0, v, mode, seed);
      EXPECT_TRUE(RoundTrips(image, 0, v, mode, mode == Mode::All));
    }
  }
}

// Every opcode of every variant, each with its whole operand, one after the other.
TEST(RoundTripTest, EveryOpcodeOfEveryVariant) {
  std::mt19937 random(7);
  for (const VariantChoice& v : kVariants) {
    Bytes image;
    for (int op = 0; op < 256; ++op) {
      image.push_back(static_cast<uint8_t>(op));
      for (int i = 1; i < FormOf(v.Set, static_cast<uint8_t>(op)).Length; ++i) image.push_back(static_cast<uint8_t>(random()));
    }
    for (Mode mode : {Mode::OnePass, Mode::All}) {
      for (bool listing : {false, true}) {
        SCOPED_TRACE(std::string(v.Answer) + " " + ModeName(mode) + (listing ? " listing" : ""));
        EXPECT_TRUE(RoundTrips(image, 0x2000, v, mode, listing));
      }
    }
  }
}

// Where the round trip cannot be exact, what comes back instead.
TEST(RoundTripTest, CutLastInstructionComesBackWhole) {
  struct Case {
    const char* what;
    size_t variant;
    Bytes image;
    Bytes back;
  };
  const Case cases[] = {
      {"a call missing its high byte", 0, {0xEA, 0x20, 0x34}, {0xEA, 0x20, 0x34, 0x00}},
      {"a call missing both address bytes", 0, {0x20}, {0x20, 0x00, 0x00}},
      {"a branch missing its displacement: it went to the end of the image", 0, {0xD0}, {0xD0, 0xFF}},
      {"a bit branch missing its displacement", 1, {0x0F, 0x12}, {0x0F, 0x12, 0xFF}},
      {"a bit branch missing its byte and displacement", 1, {0x0F}, {0x0F, 0x00, 0xFE}},
      {"a MELPS740 immediate store missing its address", 3, {0x3C, 0x55}, {0x3C, 0x55, 0x00}},
  };
  for (const Case& c : cases) {
    for (Mode mode : {Mode::OnePass, Mode::All}) {
      SCOPED_TRACE(std::string(c.what) + " " + ModeName(mode));
      const Disassembly d = Disassemble(c.image, 0x1000, kVariants[c.variant], mode);
      ASSERT_EQ(d.Status, 0);
      const Reassembly r = Reassemble(d.Text);
      EXPECT_TRUE(r.Errors.empty()) << Messages(r.Errors);
      EXPECT_EQ(r.Low, 0x1000u);
      EXPECT_EQ(r.Image, c.back);
      EXPECT_TRUE(RoundTrips(c.image, 0x1000, kVariants[c.variant], mode));
    }
  }
}

TEST(RoundTripTest, BytesPastTheTopOfMemoryAreRefused) {
  struct Case {
    const char* what;
    Bytes image;
    uint32_t start;
    Mode mode;
  };
  const Case cases[] = {
      {"one pass wraps to 16'0", Bytes(0x200, 0xEA), 0xFF00, Mode::OnePass},
      {"a cut call in the last byte", {0xEA, 0x20}, 0xFFFE, Mode::OnePass},
      {"a cut call in the last byte, two passes", {0xEA, 0x20}, 0xFFFE, Mode::All},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Disassembly d = Disassemble(c.image, c.start, kVariants[0], c.mode);
    ASSERT_EQ(d.Status, 0);
    const Reassembly r = Reassemble(d.Text);
    ASSERT_FALSE(r.Errors.empty());
    EXPECT_NE(r.Errors[0].Text.find("past the top of memory"), std::string::npos) << r.Errors[0].Text;
  }
}

// The sample image of the project, in every variant and mode.
TEST(RoundTripTest, SampleImage) {
  const std::string text = ReadFile(fs::path(QUENDORAX_SOURCE_DIR) / "samples" / "HELLO.BIN");
  ASSERT_FALSE(text.empty());
  const Bytes image(text.begin(), text.end());
  for (const VariantChoice& v : kVariants) {
    for (Mode mode : kModes) {
      for (bool listing : {false, true}) {
        SCOPED_TRACE(std::string(v.Answer) + " " + ModeName(mode) + (listing ? " listing" : ""));
        EXPECT_TRUE(RoundTrips(image, 0xC000, v, mode, listing));
      }
    }
  }
}
}  // namespace

namespace {
// With /E: and /V the analysis from entry points takes the place of the tracing: its data
// lines, label lines and the bytes it takes back from a path must still give the image.
TEST(RoundTripTest, AnalysisFromEntryPoints) {
  // Random images with their start as the entry point (the analysis has no nesting limit),
  // and the vectors where the image holds them.
  const size_t sizes[] = {1, 3, 64, 257, 4096};
  uint32_t seed = 500;
  for (const VariantChoice& v : kVariants) {
    for (size_t size : sizes) {
      for (uint32_t start : {0x0801u, 0xC000u, static_cast<uint32_t>(0x10000 - size)}) {
        const std::vector<std::string> switches = {"/E:0x" + Hex(start), "/V"};
        SCOPED_TRACE(std::string(v.Answer) + " size " + std::to_string(size) + " at 16'" + Hex(start));
        const bool listing = seed % 2 == 0;
        EXPECT_TRUE(RoundTrips(RandomBytes(size, seed++), start, v, Mode::Detect, listing, switches));
      }
    }
  }
}

TEST(RoundTripTest, AnalysedRomWithVectorsTableAndSkip) {
  // A 6502 ROM at 16'F000: the reset code loads 1, skips "load 2" inside a BIT (a branch
  // enters that operand), calls a routine that reads a table, and loops; NMI and IRQ return at
  // once; the vectors end the image, and the unused bytes between are 16'FF.
  Bytes rom(0x1000, 0xFF);
  const std::pair<uint16_t, Bytes> pieces[] = {
      {0x000, {0xA9, 0x01, 0x2C, 0xA9, 0x02, 0x20, 0x20, 0xF0, 0xF0, 0xF9, 0x4C, 0x00, 0xF0}},
      {0x020, {0xBD, 0x30, 0xF0, 0x60}},
      {0x030, {'H', 'I', 0x00}},
      {0x040, {0x40}},
      {0x050, {0x40}},
      {0xFFA, {0x40, 0xF0, 0x00, 0xF0, 0x50, 0xF0}},
  };
  for (const auto& [at, bytes] : pieces) std::copy(bytes.begin(), bytes.end(), rom.begin() + at);
  const std::vector<std::vector<std::string>> switchSets = {{"/V"}, {"/E:0xF000"}, {"/E:0xF000,0xF040", "/V"}};
  for (const auto& switches : switchSets) {
    for (bool listing : {false, true}) {
      SCOPED_TRACE(switches[0] + (listing ? " listing" : ""));
      EXPECT_TRUE(RoundTrips(rom, 0xF000, kVariants[0], Mode::Detect, listing, switches));
      // The entry code is found as code, not left as data.
      const Disassembly d = Disassemble(rom, 0xF000, kVariants[0], Mode::Detect, false, switches);
      EXPECT_NE(d.Text.find("\tCALL\t16^A_F020"), std::string::npos);
    }
  }
}
}  // namespace
