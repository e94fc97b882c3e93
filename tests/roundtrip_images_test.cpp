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
