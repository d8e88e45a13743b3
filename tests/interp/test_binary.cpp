// Binary command files, written here by a small writer of the format and
// run through the interpreter after the full start.
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "interp/ci_interp.h"
#include "support/test_paths.h"
#include "tools/full_start_fixture.h"

namespace cvtest {
namespace {

// A file of the binary format in the host's byte order; bytes() can give
// it with every word after the signature reversed, as a host of the other
// byte order would have written it.
class BinaryWriter {
 public:
  explicit BinaryWriter(CtNat32 results = 0, CtNat32 word_size = 4) {
    header_ = {0x01020304u, 0, word_size, results, 7u, 0xFFFFFFFFu};
  }
  // One call; the block is built by the argument writers below.
  BinaryWriter &call(CtNat32 id, CtNat32 result, const std::vector<unsigned char> &block) {
    append(id);
    append(result);
    append((CtNat32)block.size());
    body_.insert(body_.end(), block.begin(), block.end());
    return *this;
  }
  std::vector<unsigned char> bytes(bool reversed = false) const {
    std::vector<unsigned char> out = {0xFE, 'C', 'V', 'B'};
    for (CtNat32 w : header_) push(out, w);
    out.insert(out.end(), body_.begin(), body_.end());
    if (reversed)
      for (size_t k = 4; k + 4 <= out.size(); k += 4)
        std::reverse(out.begin() + k, out.begin() + k + 4);
    return out;
  }
  static void push(std::vector<unsigned char> &to, CtNat32 w) {
    unsigned char b[4];
    memcpy(b, &w, 4);
    to.insert(to.end(), b, b + 4);
  }

 private:
  void append(CtNat32 w) { push(body_, w); }
  std::vector<CtNat32> header_;
  std::vector<unsigned char> body_;
};

// Argument block pieces.
struct Block {
  std::vector<unsigned char> b;
  Block &word(CtNat32 w) {
    BinaryWriter::push(b, w);
    return *this;
  }
  Block &real(CtDouble d) {
    unsigned char x[8];
    memcpy(x, &d, 8);
    b.insert(b.end(), x, x + 8);
    return *this;
  }
  Block &text(const char *s, bool with_nul = true) {
    size_t n = strlen(s) + (with_nul ? 1 : 0);
    word((CtNat32)n);
    b.insert(b.end(), s, s + n);
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
};

const CtNat32 kViewCreate = 0x90001, kViewSet = 0x90004, kViewSetResolution = 0x90008;
const CtNat32 kControlSet = 0x10008, kTextOutput = 0x1a0008;

class BinaryTest : public InterpreterTest {
 protected:
  CtStatus run(const std::vector<unsigned char> &bytes) {
    std::string path = tmp_path("binary.cvb");
    std::ofstream(path, std::ios::binary)
        .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return process(path);
  }
  // A view made, given a resolution and made current.
  static BinaryWriter scene(CtNat32 result = 1) {
    BinaryWriter w;
    w.call(kViewCreate, result, {});
    w.call(kViewSetResolution, 0, Block().word(result).word(64).word(48).real(1.0).b);
    w.call(kViewSet, 0, Block().word(result).b);
    return w;
  }
  static std::pair<CtNat32, CtNat32> resolution() {
    CtNat32 x = 0, y = 0;
    CtDouble aspect = 0;
    if (!CvViewGet() || CvViewGetResolution(CvViewGet(), &x, &y, &aspect)) return {0, 0};
    return {x, y};
  }
  static bool posted(CtInt32 number) {
    for (CtInt32 n : numbers())
      if (n == number) return true;
    return false;
  }
};

TEST_F(BinaryTest, EitherByteOrderMakesTheSameCalls) {
  for (bool reversed : {false, true}) {
    CvViewSetResolution(CvViewGet(), 1, 1, 1.0);
    ASSERT_EQ(run(scene().bytes(reversed)), 0u) << reversed;
    EXPECT_EQ(resolution(), std::make_pair(64u, 48u)) << reversed;
  }
  EXPECT_TRUE(log().diagnostics.empty());
}

TEST_F(BinaryTest, AResultNumberBeyondTheTableGrowsIt) {
  ASSERT_EQ(run(scene(60).bytes()), 0u);
  EXPECT_EQ(ci_state->binary_results, 81u);
  EXPECT_EQ(resolution(), std::make_pair(64u, 48u));
  BinaryWriter w(10);
  w.call(kViewCreate, 5, {});
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(ci_state->binary_results, 11u);
}

TEST_F(BinaryTest, UnknownIdentifiersAreSkipped) {
  BinaryWriter w;
  w.call(0x00ff0001u, 3, Block().word(1).word(2).b); // module beyond the highest
  w.call(0x0009fff0u, 4, Block().word(1).b);         // number beyond the module's highest
  w.call(kViewCreate, 1, {});
  w.call(kViewSetResolution, 0, Block().word(1).word(32).word(16).real(1.0).b);
  w.call(kViewSet, 0, Block().word(1).b);
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(resolution(), std::make_pair(32u, 16u));
}

TEST_F(BinaryTest, AWordSizeOtherThanFourStopsBeforeAnyCall) {
  CtView before = CvViewGet();
  BinaryWriter w(0, 8);
  w.call(kViewCreate, 1, {});
  w.call(kViewSet, 0, Block().word(1).b);
  EXPECT_EQ(run(w.bytes()), 2u);
  EXPECT_EQ(CvViewGet(), before);
}

TEST_F(BinaryTest, AFileWithoutTheSignatureIsText) {
  std::string text = "v = CvViewCreate\nCvViewSetResolution v 8 4 1\nCvViewSet v\n";
  EXPECT_EQ(run(std::vector<unsigned char>(text.begin(), text.end())), 0u);
  EXPECT_EQ(resolution(), std::make_pair(8u, 4u));
}

TEST_F(BinaryTest, ValuesThatDoNotFitTheirBlockAreRefused) {
  // A CtData value longer than 24 bytes; a string without its NUL; a block
  // that ends inside an argument the function needs.
  BinaryWriter w;
  Block data = Block().word(0x10007).word(28).word(CV_TYPE_NAT32);
  for (int k = 0; k < 7; k++) data.word(0);
  w.call(kControlSet, 0, data.b);
  w.call(kTextOutput, 0, Block().word(0).text("abc", false).b);
  w.call(kViewSetResolution, 0, Block().word(0).word(64).b);
  ASSERT_EQ(run(w.bytes()), 0u);
  int refused = 0;
  for (CtInt32 n : numbers()) refused += n == CI_MSG_ARG_MISSING;
  EXPECT_EQ(refused, 3);
}

TEST_F(BinaryTest, AnAbsurdResultNumberIsRefusedAndEndsTheRun) {
  CtView before = CvViewGet();
  BinaryWriter w;
  w.call(kViewCreate, 0x7fffffffu, {});
  w.call(kViewCreate, 1, {});
  w.call(kViewSet, 0, Block().word(1).b);
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_TRUE(posted(529));
  EXPECT_EQ(CvViewGet(), before);
  EXPECT_EQ(ci_state->binary_results, 51u);
}

TEST_F(BinaryTest, DamagedFilesAreAllAnswered) {
  // Every cut of a file with strings, data and arrays.
  BinaryWriter w = scene();
  w.call(kTextOutput, 0, Block().word(0).text("").b);
  w.call(kControlSet, 0, Block().word(0x10007).word(4).word(CV_TYPE_NAT32).word(0).b);
  w.call(0x20006, 2, Block().word(2).word(0x401).word(0x404).b); // CvContentsMatch
  const std::vector<unsigned char> good = w.bytes();
  for (size_t n = 0; n < good.size(); n++) {
    CtStatus s = run(std::vector<unsigned char>(good.begin(), good.begin() + (long)n));
    EXPECT_TRUE(s == 0u || s == 2u) << n;
  }
  // Flipped bits anywhere in the header and the records. The calls take no
  // arguments, so that a flip cannot hand one function another's handle:
  // binary files are trusted command files, as text ones are.
  BinaryWriter calls(4);
  for (CtNat32 k = 1; k <= 6; k++) calls.call(kViewCreate, k, {});
  calls.call(0x90016, 7, {}).call(0x90017, 0, {}).call(0x9000f, 0, {}).call(0x90010, 0, {});
  const std::vector<unsigned char> plain = calls.bytes();
  std::mt19937 random(47);
  for (int k = 0; k < 300; k++) {
    std::vector<unsigned char> bad = plain;
    for (int flips = 0; flips < 2; flips++) {
      size_t at = 4 + random() % (bad.size() - 4);
      bad[at] ^= (unsigned char)(1u << (random() % 8));
    }
    CtStatus s = run(bad);
    EXPECT_TRUE(s == 0u || s == 2u) << k;
  }
}

} // namespace

// A float as the bytes of a block.
Block &floats(Block &b, std::initializer_list<float> values) {
  for (float f : values) {
    CtNat32 w;
    memcpy(&w, &f, 4);
    b.word(w);
  }
  return b;
}

const CtNat32 kPolygon = 0x30001, kVersion = 0x1007b, kSubImageSet = 0x9000a;

TEST_F(BinaryTest, ShortArraysAreRefusedBeforeTheCall) {
  // A triangle's three points for a polygon of 1000 vertices.
  Block polygon;
  polygon.word(1000).word(1).word(1).word(CV_PROP_VERT_WORLD).word(9);
  floats(polygon, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  BinaryWriter w = scene();
  w.call(kPolygon, 2, polygon.b);
  // Two sub-image bounds where the view takes four.
  w.call(kSubImageSet, 0, Block().word(1).word(2).word(5).word(6).b);
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_TRUE(posted(651));
  EXPECT_TRUE(posted(509));
  CtNat32 bounds[4] = {};
  ASSERT_EQ(CvViewGetSubImage(CvViewGet(), bounds), 0u);
  EXPECT_NE(bounds[0], 5u);

  // The same calls with whole arrays are made.
  clear_log();
  Block triangle;
  triangle.word(3).word(1).word(1).word(CV_PROP_VERT_WORLD).word(9);
  floats(triangle, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  BinaryWriter whole = scene();
  whole.call(kPolygon, 2, triangle.b);
  whole.call(kSubImageSet, 0, Block().word(1).word(4).word(1).word(2).word(30).word(40).b);
  ASSERT_EQ(run(whole.bytes()), 0u);
  EXPECT_FALSE(posted(651));
  EXPECT_FALSE(posted(509));
  ASSERT_EQ(CvViewGetSubImage(CvViewGet(), bounds), 0u);
  EXPECT_EQ(std::vector<CtNat32>(bounds, bounds + 4), (std::vector<CtNat32>{1, 2, 30, 40}));
}

TEST_F(BinaryTest, AResultThatIsNoHandleNamesNothing) {
  BinaryWriter w = scene();
  w.call(kVersion, 2, Block().word(CV_MODULE_VIEW).b); // a version number, no handle
  w.call(kViewSet, 0, Block().word(2).b);
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_TRUE(posted(CI_MSG_ARG_MISSING));
  EXPECT_EQ(resolution(), std::make_pair(64u, 48u)); // the scene's view stays current
}

} // namespace cvtest

namespace cvtest {
namespace {

const CtNat32 kTorus = 0x130007, kPrimSetProperty = 0x2000d, kPrimDestroy = 0x2000b;
const CtNat32 kControlGet = 0x10009, kViewDestroy = 0x90003;

// A torus made as result `result`.
BinaryWriter &torus(BinaryWriter &w, CtNat32 result) {
  Block b;
  for (double v : {0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.3, 1.0}) b.real(v);
  return w.call(kTorus, result, b.b);
}

// A data argument of a tag and its bytes.
Block data(CtNat32 tag, const std::vector<unsigned char> &bytes) {
  Block b;
  b.word((CtNat32)bytes.size()).word(tag);
  b.b.insert(b.b.end(), bytes.begin(), bytes.end());
  while (b.b.size() % 4) b.b.push_back(0);
  return b;
}

std::vector<unsigned char> float_bytes(std::initializer_list<float> values) {
  Block b;
  floats(b, values);
  return b.b;
}

int times_posted(CtInt32 number) {
  int n = 0;
  for (CtInt32 k : numbers()) n += k == number;
  return n;
}

// A data argument carries its elements in the file: a float array's six
// floats are a primitive's bounds, four are too few (652), and what an
// older writer put there (a count and a pointer, 0x4141414141) is read as
// elements, never followed. Data whose value is a pointer is refused (654)
// and the call not made; a string's text is carried whole.
TEST_F(BinaryTest, ADataArgumentCarriesItsValuesAndNoPointer) {
  BinaryWriter w;
  torus(w, 1);
  const auto set_bounds = [&w](const Block &value) {
    Block b;
    b.word(1).word(CV_PROP_PRIM_BOUNDS);
    b.b.insert(b.b.end(), value.b.begin(), value.b.end());
    w.call(kPrimSetProperty, 0, b.b);
  };
  set_bounds(data(CV_TYPE_FLOAT_ARRAY, float_bytes({-1, -1, -1, 1, 1, 1})));
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(times_posted(652), 0);

  clear_log();
  BinaryWriter old;
  w = old;
  torus(w, 1);
  set_bounds(data(CV_TYPE_FLOAT_ARRAY, float_bytes({1, 2, 3, 4})));
  // Count 2 and the pointer 0x4141414141, as one writer once laid them.
  set_bounds(
      data(CV_TYPE_FLOAT_ARRAY, {2, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x41, 0x41, 0x41, 0x41, 0, 0, 0}));
  const std::vector<unsigned char> pointer = {0, 0, 0, 0, 0x41, 0x41, 0x41, 0x41, 0x41, 0, 0, 0};
  for (CtNat32 tag : {CV_TYPE_POINTER, CV_TYPE_FLOAT_PTR, CV_TYPE_DATA_PTR, CV_TYPE_POINTER_ARRAY,
                      CV_TYPE_FUNCTION})
    set_bounds(data(tag, pointer));
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(times_posted(652), 2);
  EXPECT_EQ(times_posted(654), 5);

  // A string's text with its NUL is taken; without it the argument is not
  // read; elements that do not fill their last one are refused.
  clear_log();
  w = old;
  torus(w, 1);
  set_bounds(data(CV_TYPE_STRING, {'a', 'b', 0}));
  set_bounds(data(CV_TYPE_STRING, {'a', 'b'}));
  set_bounds(data(CV_TYPE_DOUBLE_ARRAY, float_bytes({1, 2, 3})));
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(times_posted(654), 0);
  EXPECT_EQ(times_posted(CI_MSG_ARG_MISSING), 2);
}

// An output data argument cut short is given room of its own and the call
// made; the half-read value is given back (the leak checker of the
// sanitizer build sees none).
TEST_F(BinaryTest, AHalfReadDataOutputIsGivenBack) {
  BinaryWriter w;
  w.call(kControlGet, 0, Block().word(0x10007).word(24).word(CV_TYPE_NAT32).word(5).b);
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(times_posted(CI_MSG_ARG_MISSING), 0);
}

// Handles by result number are checked as a command file's are: a view
// given where a primitive is wanted is refused (623), a destroyed
// primitive used again too (650); neither reaches the kernel.
TEST_F(BinaryTest, ResultHandlesAreAliveAndOfTheirKind) {
  BinaryWriter w = scene(1);
  torus(w, 2);
  w.call(kPrimDestroy, 0, Block().word(1).b); // the view
  w.call(kPrimDestroy, 0, Block().word(2).b);
  w.call(kPrimDestroy, 0, Block().word(2).b);
  w.call(kViewDestroy, 0, Block().word(2).b); // the destroyed primitive
  ASSERT_EQ(run(w.bytes()), 0u);
  EXPECT_EQ(times_posted(623), 1);
  EXPECT_EQ(times_posted(650), 2);
  EXPECT_EQ(resolution(), std::make_pair(64u, 48u)); // the view lives on
}

} // namespace
} // namespace cvtest
