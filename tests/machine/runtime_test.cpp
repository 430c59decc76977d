// The runtime services: six-byte reals against the bytes the files hold, conversions and
// their run-time errors, texts, the random generator, the heap budget, untyped files with
// their result codes, and the way a program ends through the exit procedure chain.
#include "machine/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../support/scratch_folder.h"
#include "pc/dos.h"
#include "pc/pc.h"

namespace {

using testsupport::FileContent;
using testsupport::MakeFile;

// ---- helpers ----

Real48 Bytes(std::initializer_list<int> b) {
  // Bytes the list does not name stay zero. The list must not be longer than the array, since the
  // loop copies each value without a bound.
  Real48 r{};
  int i = 0;
  for (int v : b) r.Bytes[i++] = static_cast<uint8_t>(v);
  return r;
}

// The tests compare reals as this text, so a mismatch prints the raw bytes in storage order,
// exponent byte first.
std::string Hex(const Real48& r) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : r.Bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Runs a body as a whole program; RunProgram takes a plain function, so the body waits here.
std::function<void()> g_body;
// A lambda without captures converts to the plain function RunProgram wants, which is why the body
// goes through g_body. A body must not call RunBody itself: the assignment would replace the
// function that is still running.
int RunBody(std::function<void()> body) {
  g_body = std::move(body);
  return RunProgram([] { g_body(); });
}

// The run-time error a body ends with (0 for none), and the line it was placed at.
struct Ending {
  uint16_t code;
  // False when the body ended by Halt or by returning, so it tells a plain exit code from a
  // run-time error with the same number.
  bool errorSet;
  uint16_t line;
};
// Reads the globals that the end of the program left behind, so the result describes the latest
// run only. Standard error is captured and dropped because the runtime prints a report when no
// exit procedure deals with the error. Do not call it while another capture is open, as captures
// cannot be nested.
Ending EndingOf(std::function<void()> body) {
  testing::internal::CaptureStderr();
  RunBody(std::move(body));
  testing::internal::GetCapturedStderr();
  return {ExitCode, ErrorAddr.Set, ErrorAddr.Offset};
}

// ---- reals ----

struct TableValue {
  double value;
  Real48 bytes;
};

TEST(RuntimeReal48, TabledValuesEncodeToTheirBytesAndBack) {
  const TableValue table[] = {
      {0.0, Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {0.005, Bytes({0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23})},
      {0.1, Bytes({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C})},
      {0.8, Bytes({0x80, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C})},
      {1.0, Bytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {5.0, Bytes({0x83, 0x00, 0x00, 0x00, 0x00, 0x20})},
      {99.0, Bytes({0x87, 0x00, 0x00, 0x00, 0x00, 0x46})},
      {199.0, Bytes({0x88, 0x00, 0x00, 0x00, 0x00, 0x47})},
      {300.0, Bytes({0x89, 0x00, 0x00, 0x00, 0x00, 0x16})},
      {319.0, Bytes({0x89, 0x00, 0x00, 0x00, 0x80, 0x1F})},
      {-1.0, Bytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x80})},
      {-0.8, Bytes({0x80, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC})},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(Hex(EncodeReal48(row.value)), Hex(row.bytes));
    double decoded = DecodeReal48(row.bytes);
    // 0.1 and 0.8 have no exact form in 39 fraction bits. The rounding error is at most 2^-40 of
    // the value, about 1e-12, so the tolerance leaves some room. For 0.0 the tolerance is zero and
    // the match must be exact.
    EXPECT_NEAR(decoded, row.value, std::fabs(row.value) * 1e-11);
    // A double holds the 39 fraction bits without loss, so encoding the decoded value must give
    // the same bytes, even where the decimal value was rounded.
    EXPECT_EQ(Hex(EncodeReal48(decoded)), Hex(row.bytes));
  }
}

// The second pattern has its sign bit set and still counts as zero. In the other direction a
// negative zero loses its sign, so encoding has just one form of zero.
TEST(RuntimeReal48, ExponentByteZeroMeansZeroWhateverTheRest) {
  EXPECT_EQ(DecodeReal48(Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 0.0);
  EXPECT_EQ(DecodeReal48(Bytes({0x00, 0x12, 0x00, 0x00, 0x00, 0x80})), 0.0);
  EXPECT_EQ(Hex(EncodeReal48(-0.0)), "00 00 00 00 00 00");
}

TEST(RuntimeReal48, EveryPatternWithAnExponentRoundTrips) {
  // The fixed seed makes a failing pattern come up again on the next run.
  std::mt19937_64 rng(20261222);
  std::vector<Real48> patterns;
  // Starts at 1 because patterns with exponent byte 0 all decode to zero and could not come back
  // as they were.
  for (int e = 1; e <= 255; ++e) {
    for (int edge : {0x00, 0xFF}) {
      patterns.push_back(Bytes({e, edge, edge, edge, edge, edge}));
      // The mask clears the sign bit, so with edge 0xFF the largest fraction is tried as a
      // positive number as well as a negative one.
      patterns.push_back(Bytes({e, edge, edge, edge, edge, edge & 0x7F}));
      patterns.push_back(Bytes({e, 1, 0, 0, 0, edge}));
    }
  }
  for (int i = 0; i < 300000; ++i) {
    uint64_t bits = rng();
    Real48 r;
    for (int k = 0; k < 6; ++k) r.Bytes[k] = static_cast<uint8_t>(bits >> (8 * k));
    // A random exponent byte of 0 is moved to 1 for the same reason that the loop above starts
    // there.
    if (r.Bytes[0] == 0) r.Bytes[0] = 1;
    patterns.push_back(r);
  }
  int failures = 0;
  for (const auto& r : patterns) {
    Real48 back = EncodeReal48(DecodeReal48(r));
    // The counter moves only on a mismatch. The first five are printed and the rest just counted,
    // so a broken encoder does not flood the output.
    if (Hex(back) != Hex(r) && ++failures <= 5) ADD_FAILURE() << Hex(r) << " -> " << Hex(back);
  }
  EXPECT_EQ(failures, 0);
}

// Rounding works on the magnitude, and the sign is added unchanged. 2 - ulp/4 rounds up to 2.0, so
// the fraction becomes 0 and the exponent byte goes from 0x81 to 0x82. The limits follow from the
// offset of 129: 2^-128 has exponent byte 1, and the largest value, just under 2^127, has 255.
TEST(RuntimeReal48, FractionIsRoundedToNearestWithHalvesToEven) {
  const double ulp = std::ldexp(1.0, -39);  // one step of the fraction at 1.0
  struct Case {
    double value;
    const char* bytes;
  } cases[] = {
      {1.0 + ulp * 0.49, "81 00 00 00 00 00"},
      {1.0 + ulp * 0.51, "81 01 00 00 00 00"},
      {1.0 + ulp * 0.5, "81 00 00 00 00 00"},  // halfway, the even side is 0
      {1.0 + ulp * 1.5, "81 02 00 00 00 00"},  // halfway, the even side is 2
      {2.0 - ulp * 0.25, "82 00 00 00 00 00"},  // carries into the exponent
      {-(1.0 + ulp * 0.51), "81 01 00 00 00 80"},
      {std::ldexp(1.0, -128), "01 00 00 00 00 00"},  // the smallest six-byte real
      {std::ldexp(1.0, -130), "00 00 00 00 00 00"},  // below it: 0
      {std::ldexp(2.0 - ulp, 126), "FF FF FF FF FF 7F"},  // the largest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Hex(EncodeReal48(c.value)), c.bytes);
  }
}

TEST(RuntimeReal48, TooLargeToEncodeIsError205) {
  const double ulp = std::ldexp(1.0, -39);
  // 2^127 would need exponent byte 256. The third value lies halfway between the largest real and
  // 2^127, and the tie goes to the even side, so it is the rounding carry that overflows. The
  // range must therefore be checked after rounding.
  for (double v : {std::ldexp(1.0, 127), -std::ldexp(1.0, 130), std::ldexp(2.0 - ulp * 0.5, 126),
                   1e300, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(EndingOf([v] { EncodeReal48(v); }).code, 205);
    EXPECT_TRUE(ErrorAddr.Set);
  }
}

TEST(RuntimeConversions, TruncGoesTowardZeroAndRoundTakesHalvesAway) {
  struct Case {
    double value;
    int32_t trunc, round;
  } cases[] = {
      {-0.7, 0, -1},    {12.9, 12, 13},   {-3.5, -3, -4},  {799.5, 799, 800}, {-0.5, 0, -1},
      {0.5, 0, 1},      {0.49, 0, 0},     {-0.49, 0, 0},   {2.5, 2, 3},       {-2.5, -2, -3},
      {2147483647.4, 2147483647, 2147483647}, {-2147483648.4, -2147483647 - 1, -2147483647 - 1},
      {2147483647.9, 2147483647, 0},  // rounding leaves the range; see below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Trunc(c.value), c.trunc);
    // 2147483647.9 truncates to a valid integer but rounds to 2147483648, which is a run-time
    // error. The 0 in that row is a filler that is never compared.
    if (c.value < 2147483647.5) {
      EXPECT_EQ(Round(c.value), c.round);
    }
  }
}

TEST(RuntimeConversions, OutOfRangeOrNotANumberIsError207) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The first two are the nearest whole numbers outside the 32-bit range. A fraction past the
  // limit is still fine for Trunc, as the -2147483648.4 row above shows.
  for (double v : {2147483648.0, -2147483649.0, 1e12, -1e12, nan, inf, -inf}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(EndingOf([v] { Trunc(v); }).code, 207);
    EXPECT_EQ(EndingOf([v] { Round(v); }).code, 207);
  }
  // Halves go away from zero, so these become 2147483648 and -2147483649. Only Round is tested
  // here, because cutting off the fraction would leave both in range.
  for (double v : {2147483647.5, -2147483648.5}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(EndingOf([v] { Round(v); }).code, 207);
  }
}

// ---- texts ----

TEST(RuntimeTexts, IntegersAndUpCase) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(65535), "65535");
  // The smallest integer has no positive counterpart in 32 bits, so a conversion that simply
  // negates first would overflow. It is written as a difference because 2147483648 is not an int
  // literal.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(UpCase('a'), 'A');
  EXPECT_EQ(UpCase('z'), 'Z');
  EXPECT_EQ(UpCase('A'), 'A');
  EXPECT_EQ(UpCase('5'), '5');
  // '{' directly follows 'z', so it catches a range check that is one too wide. The next line
  // shows that letters outside ASCII are left alone.
  EXPECT_EQ(UpCase('{'), '{');
  EXPECT_EQ(UpCase(char(0xE4)), char(0xE4));
}

// The decision is made on the exact binary value. 0.125 and 2.5 are true halves and go to 0.13 and
// 3, where rounding to even would give 0.12 and 2. Negative zero prints without a sign. The values
// passed through a six-byte real show that its error, below 1e-12 here, does not reach the
// eleventh decimal.
TEST(RuntimeTexts, FixedPointIsCorrectlyRoundedWithHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {1.0, 11, "1.00000000000"},
      {DecodeReal48(EncodeReal48(0.1)), 11, "0.10000000000"},
      {DecodeReal48(EncodeReal48(0.005)), 11, "0.00500000000"},
      {DecodeReal48(EncodeReal48(0.8)), 11, "0.80000000000"},
      {800.0, 11, "800.00000000000"},
      {-1.5, 11, "-1.50000000000"},
      {0.0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {1.0 / 3.0, 5, "0.33333"},
      {2.0 / 3.0, 5, "0.66667"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.125, 2, "0.13"},
      {0.375, 2, "0.38"},
      {9.995, 2, "9.99"},  // not a half: 9.995 is stored a little below
      {99.5, 0, "100"},
      {-9.5, 0, "-10"},
      {0.4, 0, "0"},
      {12345678.9, 2, "12345678.90"},
      {0.12345678, 11, "0.12345678000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RealToFixed(c.value, c.decimals), c.text);
  }
  // The full text would need 301 digits, a point and 11 decimals, so this value tests the length
  // limit; the content is left open.
  EXPECT_LE(RealToFixed(1e300, 11).size(), kMaxText);
}

// errorPos is 0 on success, otherwise the position, counted from 1, of the first character that
// does not fit, and the value is then 0. A text that stops too early fails one past its end: "1e"
// gives 3. A number too large for a six-byte real fails at its last character, so "1e39" gives 4,
// while one too small is accepted as 0.
TEST(RuntimeTexts, ParsingTakesOneWholeNumberAfterLeadingBlanks) {
  struct Case {
    const char* text;
    double value;
    int errorPos;
  } cases[] = {
      {"abc", 0, 1},      {" 2.5", 2.5, 0},  {"2.5 ", 0, 4},   {"1e-3", 0.001, 0},
      {"", 0, 1},         {"   ", 0, 4},     {"-1.5", -1.5, 0}, {"+3", 3, 0},
      {".5", 0.5, 0},     {"5.", 5, 0},      {".", 0, 2},     {"-", 0, 2},
      {"1e", 0, 3},       {"1e+", 0, 4},     {"1E2", 100, 0}, {"2.5e+1", 25, 0},
      {"1,5", 0, 2},      {"--1", 0, 2},     {"0x10", 0, 2},  {"inf", 0, 1},
      {"nan", 0, 1},      {"12a", 0, 3},     {"  7", 7, 0},   {"799.5", 799.5, 0},
      {"1e39", 0, 4},     {"-1e39", 0, 5},   {"1e400", 0, 5},
      {"1e-50", 0, 0},    {"-1e-400", 0, 0},  // below the smallest six-byte real: 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects -1, so a call that fails to set the position is noticed.
    int errorPos = -1;
    EXPECT_EQ(ValReal(c.text, errorPos), c.value);
    EXPECT_EQ(errorPos, c.errorPos);
  }
}

// ---- random numbers ----

TEST(RuntimeRandomNumbers, ThePeriodsGeneratorAdvancesFirst) {
  RandSeed = 0x12345678;
  EXPECT_EQ(Random(1000), 794);
  EXPECT_EQ(Random(1000), 476);
  EXPECT_EQ(Random(65535), 55715);
  EXPECT_EQ(Random(7), 6);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(100), 88);
  // The result is scaled from the seed after the step: 0xE28F6D7A is about 0.885 of 2^32, and
  // 0.885 * 100 cut to an integer is the 88 returned just above.
  EXPECT_EQ(RandSeed, 0xE28F6D7Au);

  RandSeed = 0;
  // A range of 0 returns 0 but still moves the seed, so the later sequence depends on the number
  // of calls and not on their ranges.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandSeed, 1u);
  Random(1);
  // One step multiplies by 134775813 and adds 1, modulo 2^32: seed 0 becomes 1, and 1 becomes
  // 134775814.
  EXPECT_EQ(RandSeed, 134775814u);
}

TEST(RuntimeRandomNumbers, StayBelowTheRangeAndCoverIt) {
  RandSeed = 42;
  int seen[10] = {};
  for (int i = 0; i < 10000; ++i) {
    uint16_t r = Random(10);
    // An assertion that stops the test, because r is used as an index into seen on the next line.
    ASSERT_LT(r, 10);
    ++seen[r];
  }
  // Each value is expected about 1000 times. The margin is wide, and the fixed seed keeps the
  // counts the same on each run.
  for (int count : seen) EXPECT_GT(count, 800);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(1), 0);
}

TEST(RuntimeRandomNumbers, RandomizeTakesTheTimeOfDay) {
  RandSeed = 12345;
  Randomize();
  EXPECT_EQ(RandSeed, pc::TimeOfDayHundredths());
}

// ---- heap ----

TEST(RuntimeHeap, BudgetIsCountedAndOverflowIsError203) {
  // The budget is shared by the whole process, so the heap tests reset it both before and after
  // their work.
  ResetHeap();
  EXPECT_EQ(MaxAvail(), kHeapBudget);
  void* screen = GetMem(64000);
  void* palette = GetMem(768);
  // Exactly the requested 64000 + 768 bytes are charged, with nothing added for bookkeeping.
  EXPECT_EQ(MaxAvail(), kHeapBudget - 64768);
  EXPECT_EQ(MemAvail(), kHeapBudget - 64768);
  FreeMem(palette, 768);
  FreeMem(screen, 64000);
  EXPECT_EQ(MaxAvail(), kHeapBudget);
  FreeMem(nullptr, 100);  // nothing to free
  EXPECT_EQ(MaxAvail(), kHeapBudget);

  void* all = GetMem(kHeapBudget);
  EXPECT_EQ(MaxAvail(), 0u);
  Ending e = EndingOf([] { GetMem(1); });
  EXPECT_EQ(e.code, 203);
  EXPECT_TRUE(e.errorSet);
  // The failed request neither changed nor released this block, although a whole program run ended
  // in between. It has to be given back before the next check, which shows that one byte over the
  // budget fails even with an empty heap.
  FreeMem(all, kHeapBudget);
  EXPECT_EQ(EndingOf([] { GetMem(kHeapBudget + 1); }).code, 203);
  ResetHeap();
}

TEST(RuntimeHeap, FreeingWithAnotherSizeOrTwiceIsError204) {
  ResetHeap();
  static void* block;
  block = GetMem(100);
  // A refused release leaves the block allocated, which is why the correct call on the next line
  // still succeeds.
  EXPECT_EQ(EndingOf([] { FreeMem(block, 99); }).code, 204);
  FreeMem(block, 100);
  EXPECT_EQ(EndingOf([] { FreeMem(block, 100); }).code, 204);
  // The refused second release must not credit the 100 bytes again, or the budget would grow past
  // its size.
  EXPECT_EQ(MaxAvail(), kHeapBudget);
  ResetHeap();
}

// ---- files ----

// Each file test runs in a fresh temporary folder that is the current directory.
class RuntimeFiles : public testing::Test {
 protected:
  // Both are globals that an earlier test may have left changed. A pending code in InOutRes would
  // make the file operations do nothing.
  void SetUp() override {
    InOutRes = 0;
    IoChecking = true;
  }
  void TearDown() override {
    // TooManyOpenFilesIs4 ends with its files still open, so the file state is reset after each
    // test and not left to the test bodies.
    pc::ResetDosFiles();
    EXPECT_TRUE(folder_.Leave());
  }
  // Built with the fixture, before SetUp runs, so relative file names already refer to the scratch
  // folder.
  testsupport::ScratchFolder folder_{"zk_runtime", testsupport::ScratchFolder::Enter::Yes};
};

TEST_F(RuntimeFiles, WriteThenReadBackWithSeekSizeAndEof) {
  File f;
  Assign(f, "zkrent.cfg");
  Rewrite(f);
  const char data[] = "ABCDEFGHIJKLMNOPQRSTU";  // 21 bytes
  // The array has 22 bytes with its closing zero; only the 21 letters are written.
  BlockWrite(f, data, 21);
  EXPECT_EQ(FilePos(f), 21);
  Close(f);
  EXPECT_EQ(FileContent("zkrent.cfg"), std::string(data, 21));

  // The name given by Assign survives Close, so the same variable can be opened again at once.
  Reset(f);
  EXPECT_EQ(FileSize(f), 21);
  EXPECT_FALSE(Eof(f));
  Seek(f, 3);
  EXPECT_EQ(FilePos(f), 3);
  char part[5];
  BlockRead(f, part, 5);
  EXPECT_EQ(std::string(part, 5), "DEFGH");
  // Positions count bytes from 0, so 21 is just behind the last byte. Eof is already true there,
  // without a read having to fail first.
  Seek(f, 21);
  EXPECT_TRUE(Eof(f));
  Close(f);
  EXPECT_EQ(f.Handle, -1);
  EXPECT_EQ(IOResult(), 0);

  MakeFile("old", "a long old content");
  Assign(f, "old");
  Rewrite(f);  // truncates
  EXPECT_EQ(FileSize(f), 0);
  Close(f);
  EXPECT_EQ(FileContent("old"), "");
}

TEST_F(RuntimeFiles, ResultCodesOfOpening) {
  MakeFile("readonly", "keep", 0444);  // read-only even when the tests run as root
  mkdir("folder", 0755);
  struct Case {
    const char* name;
    bool create;
    uint16_t code;
  } cases[] = {
      {"missing", false, 2},   {"sub/missing", false, 3}, {"sub/missing", true, 3},
      {"..\\x", true, 3},      {"C:x", true, 3},          {"/etc/passwd", false, 3},
      {"readonly", false, 5},  {"readonly", true, 5},      {"folder", false, 5},
      {"folder", true, 5},
  };
  // Turns checking off until the end of the scope, so that a failure stays as a code for IOResult
  // and does not end the program.
  IoCheckOff off;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    Assign(f, c.name);
    if (c.create) {
      Rewrite(f);
    } else {
      Reset(f);
    }
    EXPECT_EQ(IOResult(), c.code);
    EXPECT_EQ(IOResult(), 0);  // taken and cleared
    EXPECT_EQ(f.Handle, -1);
  }
  // Refusing to rewrite a read-only file must happen before it is truncated.
  EXPECT_EQ(FileContent("readonly"), "keep");
  EXPECT_EQ(access("sub", F_OK), -1);
}

TEST_F(RuntimeFiles, ShortReadIs100AndNotOpenIs103) {
  MakeFile("short", std::string(20, 'x'));
  IoCheckOff off;
  File f;
  Assign(f, "short");
  Reset(f);
  ASSERT_EQ(IOResult(), 0);
  char buffer[21] = {};
  BlockRead(f, buffer, 21);
  // Each code has to be taken before the next operation, since a pending one would turn that
  // operation into a no-op.
  EXPECT_EQ(IOResult(), 100);
  EXPECT_EQ(std::string(buffer, 20), std::string(20, 'x'));  // what came is delivered
  Close(f);
  EXPECT_EQ(IOResult(), 0);

  File never;
  // The file exists, so the 103 comes only from the variable never having been opened.
  Assign(never, "short");
  BlockRead(never, buffer, 1);
  EXPECT_EQ(IOResult(), 103);
  BlockWrite(never, buffer, 1);
  EXPECT_EQ(IOResult(), 103);
  // Eof answers true on a file that is not open, so a loop that reads until Eof ends and does not
  // run forever.
  EXPECT_TRUE(Eof(never));
  EXPECT_EQ(IOResult(), 103);
  Close(never);
  EXPECT_EQ(IOResult(), 103);
}

TEST_F(RuntimeFiles, APendingCodeStopsLaterOperationsUntilTaken) {
  IoCheckOff off;
  File missing, fresh;
  Assign(missing, "missing");
  Reset(missing);
  Assign(fresh, "fresh");
  Rewrite(fresh);  // does nothing: 2 is still pending
  EXPECT_EQ(access("fresh", F_OK), -1);
  EXPECT_EQ(IOResult(), 2);
  Rewrite(fresh);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(access("fresh", F_OK), 0);
  Close(fresh);
}

TEST_F(RuntimeFiles, TooManyOpenFilesIs4) {
  MakeFile("one", "1");
  IoCheckOff off;
  // All entries name the same file: the limit counts open handles, not different files.
  std::vector<File> files(pc::kDosMaxOpenFiles + 1);
  for (int i = 0; i < pc::kDosMaxOpenFiles; ++i) {
    Assign(files[i], "one");
    Reset(files[i]);
    ASSERT_EQ(IOResult(), 0) << i;
  }
  Assign(files.back(), "one");
  Reset(files.back());
  EXPECT_EQ(IOResult(), 4);
  Close(files[0]);
  // The failed Reset kept the assigned name, and the one handle released above is enough for it to
  // succeed.
  Reset(files.back());
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(RuntimeFiles, AFailedWriteIs101) {
  // A file size limit makes the host refuse the rest of the block, as a full disk would.
  File f;
  Assign(f, "big");
  Rewrite(f);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 10;
  // By default this signal ends the process. When it is ignored, the write past the limit returns
  // an error that the runtime can turn into 101.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  {
    IoCheckOff off;
    BlockWrite(f, "0123456789ABCDEFGHIJ", 20);
    EXPECT_EQ(IOResult(), 101);
  }
  // The limit holds for every file the process writes, so it is lifted directly after the write.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  Close(f);
  // The part written before the failure stays in the file: 10 of the 20 bytes.
  EXPECT_EQ(FileContent("big"), "0123456789");
}

TEST_F(RuntimeFiles, WithCheckingOnAFailureIsARunTimeErrorAtTheCall) {
  MakeFile("short", "abc");
  static int line;
  Ending e = EndingOf([] {
    File f;
    Assign(f, "short");
    Reset(f);
    char buffer[21];
    // The failing call must stay on the very next source line. Anything put between the two, even
    // a comment, breaks the comparison of line numbers below.
    line = __LINE__ + 1;
    BlockRead(f, buffer, 21);
    ADD_FAILURE() << "the program went on after a failed read";
  });
  EXPECT_EQ(e.code, 100);
  EXPECT_TRUE(e.errorSet);
  EXPECT_EQ(e.line, line);
  EXPECT_EQ(ErrorAddr.Segment, SourceFileNumber(__FILE__));
  EXPECT_EQ(InOutRes, 0);  // the check took the code

  e = EndingOf([] {
    File f;
    Assign(f, "missing");
    line = __LINE__ + 1;
    Reset(f);
  });
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.line, line);
}

// ---- program end ----

TEST(RuntimeProgramEnd, ExitCodesOfHaltAndOfANormalEnd) {
  EXPECT_EQ(RunBody([] {}), 0);
  EXPECT_EQ(ExitCode, 0);
  EXPECT_FALSE(ErrorAddr.Set);
  EXPECT_EQ(RunBody([] { Halt(1); }), 1);
  EXPECT_FALSE(ErrorAddr.Set);
  EXPECT_EQ(RunBody([] { Halt(255); }), 255);
  // The program result has only eight bits, so 300 comes back as 44, while ExitCode keeps the full
  // value.
  EXPECT_EQ(RunBody([] { Halt(300); }), 300 & 0xFF);
  EXPECT_EQ(ExitCode, 300);
  // A request to close the window counts as a normal end and not as an error.
  EXPECT_EQ(RunBody([] { throw pc::CloseRequested{}; }), 0);
}

TEST(RuntimeProgramEnd, ARunTimeErrorCarriesItsCodeAndPlace) {
  static int line;
  testing::internal::CaptureStderr();
  // EndingOf is not used because this test needs both the returned result and the text on standard
  // error.
  int code = RunBody([] {
    line = __LINE__ + 1;
    RunError(207);
  });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 207);
  EXPECT_EQ(ExitCode, 207);
  ASSERT_TRUE(ErrorAddr.Set);
  EXPECT_EQ(ErrorAddr.Segment, SourceFileNumber(__FILE__));
  EXPECT_EQ(ErrorAddr.Offset, line);
  // With no exit procedure to report it, the runtime says it itself.
  EXPECT_EQ(err, "Run-time error 207 at " + std::to_string(ErrorAddr.Segment) + ":" +
                     std::to_string(line) + "\n");
}

TEST(RuntimeProgramEnd, SourceFileNumbersAreStableAndSmall) {
  // What stands before the source folder does not matter, so builds in different places report the
  // same number. The next check adds that letter case and the kind of slash do not matter either.
  EXPECT_EQ(SourceFileNumber("/home/a/zk/src/core/level.cpp"), SourceFileNumber("core/level.cpp"));
  EXPECT_EQ(SourceFileNumber("/build/elsewhere/src/core/level.cpp"),
            SourceFileNumber("C:\\ZK\\SRC\\core\\level.cpp"));
  // The folder is part of the number, as a file name alone can occur more than once.
  EXPECT_NE(SourceFileNumber("game/main.cpp"), SourceFileNumber("editor/main.cpp"));
  for (const char* path : {"", "x", "core/level.cpp", "machine/runtime.cpp"}) {
    EXPECT_LT(SourceFileNumber(path), 1000);
  }
}

// An exit chain like the programs': a first procedure, and a handler that reports, puts the
// first one back and halts again.
std::vector<std::string> g_calls;
ExitProcedure g_savedExit;

void FirstExit() { g_calls.push_back("first " + std::to_string(ExitCode)); }

// ExitProc must be put back before Halt, because Halt goes on with whatever procedure is installed
// then. After Halt(1) this records "handler 1", halts with 255, and FirstExit then sees 255. An
// end with code 0 stays 0.
void ReportingExit() {
  g_calls.push_back("handler " + std::to_string(ExitCode) + (ErrorAddr.Set ? " error" : ""));
  ExitProc = g_savedExit;
  Halt(ExitCode != 0 ? 255 : 0);
}

void InstallExits() {
  ExitProc = FirstExit;
  // Saved between the two assignments, so that it holds FirstExit. Saving after the second would
  // make the handler reinstall itself.
  g_savedExit = ExitProc;
  ExitProc = ReportingExit;
}

TEST(RuntimeProgramEnd, TheExitChainGoesOnAfterAHaltInAnExitProcedure) {
  struct Case {
    std::function<void()> body;
    int result;
    std::vector<std::string> calls;
  } cases[] = {
      {[] {}, 0, {"handler 0", "first 0"}},
      {[] { Halt(1); }, 255, {"handler 1", "first 255"}},
      {[] { RunError(100); }, 255, {"handler 100 error", "first 255"}},
      {[] { throw pc::CloseRequested{}; }, 0, {"handler 0", "first 0"}},
  };
  for (auto& c : cases) {
    g_calls.clear();
    testing::internal::CaptureStderr();
    int result = RunBody([&c] {
      InstallExits();
      c.body();
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(ExitProc, nullptr);
    // For the RunError row this shows the order: the handler saw the error as set, and its Halt
    // then cleared it before the runtime would have reported it.
    EXPECT_FALSE(ErrorAddr.Set);  // the handler's halt cleared it: no second report
    EXPECT_EQ(err, "");
  }
}

// An exit procedure that itself runs into an error (a block freed with the wrong size, a close
// of the window) must not hide the end that brought the program there.
void FaultyExit() {
  g_calls.push_back("faulty " + std::to_string(ExitCode));
  // Raised while the program is already ending, so it is printed but does not replace the exit
  // code: after Halt(7) the result is still 7.
  RunError(204);
}

void ClosedExit() { throw pc::CloseRequested{}; }

TEST(RuntimeProgramEnd, TheFirstEndIsTheOneReported) {
  struct Case {
    std::function<void()> body;
    ExitProcedure exit;
    int result;
    const char* reported;  // the first words on standard error
  } cases[] = {
      {[] { RunError(100); }, FaultyExit, 100, "Run-time error 204 at "},  // said, not taken
      {[] { Halt(7); }, FaultyExit, 7, "Run-time error 204 at "},
      {[] { RunError(100); }, ClosedExit, 100, "Run-time error 100 at "},
      {[] { Halt(3); }, ClosedExit, 3, ""},
  };
  for (auto& c : cases) {
    g_calls.clear();
    testing::internal::CaptureStderr();
    const ExitProcedure exit = c.exit;
    // The exit procedure is installed inside the body, so it belongs to this run.
    int result = RunBody([&c, exit] {
      ExitProc = exit;
      c.body();
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << err;
    EXPECT_EQ(err.substr(0, std::string(c.reported).size()), c.reported) << err;
    if (c.result == 100) {
      // With FaultyExit two reports are expected, 204 from the exit procedure first and the
      // original 100 after it, so the text is searched and not just its start.
      EXPECT_NE(err.find("Run-time error 100 at "), std::string::npos) << err;
    }
  }
}

TEST(RuntimeProgramEnd, OtherExceptionsPassThrough) {
  // RunProgram turns only its own kinds of ending into a result. A foreign exception must reach
  // the caller, or a test script that ends a program by throwing would be lost.
  EXPECT_THROW(RunBody([] { throw std::runtime_error("script ended"); }), std::runtime_error);
}

}  // namespace
