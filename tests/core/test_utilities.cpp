// System utilities: random numbers against the POSIX generator, integer
// powers, the fast square root, matrices, heapsort, files.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "core/ss_rand.h"
#include "core/ss_sort.h"
#include "support/kernel_fixture.h"

using namespace cvtest;

namespace {

// Holds numeric and file helpers to independent answers: the POSIX generator, the standard
// library's sort and square root, and matrices worked by hand. Tests on this fixture run in a
// started kernel with a recorder for diagnostics, while the power, matrix and sorting tests need
// neither. The kernel's generator and the POSIX one both keep global state, so a comparison brings
// the two to the same point and then draws from them in step.
class UtilityTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    install_recorder();
    // Drops whatever start-up recorded, so a test can require an empty log or exactly one
    // diagnostic.
    clear_log();
  }
};

// drand48 cut to 31 bits.
double posix_real31() { return std::floor(drand48() * 2147483648.0) / 2147483648.0; }

TEST_F(UtilityTest, RandomGeneratorEqualsDrand48AndLrand48) {
  for (CtInt32 seed : {0, 1, 42, 123456789, -5, 0x7FFFFFFF}) {
    ss_rand_seed(seed);
    srand48(seed);
    // Exact comparison is sound here: a 31-bit fraction fits a double without rounding.
    for (int k = 0; k < 50; k++) ASSERT_EQ(ss_rand_real(), posix_real31()) << seed << " " << k;
    // Both generators are reseeded before each kind of draw, so each loop starts from the first
    // number of the sequence.
    ss_rand_seed(seed);
    srand48(seed);
    for (int k = 0; k < 50; k++) ASSERT_EQ(ss_rand_int(), (CtInt32)lrand48()) << seed;
    ss_rand_seed(seed);
    srand48(seed);
    for (int k = 0; k < 5; k++) {
      double r = ss_rand_real_closed();
      // The closed form is checked as the same 31-bit draw times a constant; the product is
      // rounded, hence the comparison with a small tolerance.
      EXPECT_DOUBLE_EQ(r, (double)lrand48() * 4.656612873e-10);
    }
  }
}

TEST_F(UtilityTest, UnseededKernelDrawsSeedOneAfterFillingItsTable) {
  // The test itself never seeds the kernel; only the POSIX side needs the explicit 1.
  srand48(1);
  std::vector<float> table;
  for (int k = 0; k < 100; k++) table.push_back((float)posix_real31());
  // Filling the table used up draws 1 to 100 on both sides, so these are draws 101 to 110.
  for (int k = 0; k < 10; k++) ASSERT_EQ(ss_rand_real(), posix_real31());
  // The table made at start holds the first hundred draws; next starts at entry 1.
  EXPECT_EQ(ss_rand_table_next(), table[1]);
  EXPECT_EQ(ss_rand_table_next(), table[2]);
}

TEST_F(UtilityTest, RandomTableCyclesFromEntryOne) {
  ss_rand_seed(7);
  srand48(7);
  ASSERT_EQ(ss_rand_table_fill(5), 0u);
  float expected[5];
  for (float &e : expected) e = (float)posix_real31();
  // The index starts at 1 and wraps, giving entries 1, 2, 3, 4, 0, 1 and so on; entry 0 first
  // appears on the fifth call.
  for (int k = 1; k <= 12; k++) EXPECT_EQ(ss_rand_table_next(), expected[k % 5]) << k;
  ASSERT_EQ(ss_rand_table_fill(1), 0u);
  // With a single entry the wrap leads straight back to entry 0.
  float only = ss_rand_table_next();
  for (int k = 0; k < 3; k++) EXPECT_EQ(ss_rand_table_next(), only);
  EXPECT_EQ(ss_rand_table_fill(0), 0u); // ignored
  EXPECT_EQ(ss_rand_table_next(), only);
  ss_rand_table_restart();
  EXPECT_EQ(ss_rand_table_next(), only);
}

TEST_F(UtilityTest, PushedStateIsRestoredByPop) {
  EXPECT_EQ(ss_rand_pop(), CV_STATUS_WARNING_ARGUMENT); // nothing pushed
  ss_rand_seed(99);
  ASSERT_EQ(ss_rand_push(), 0u);
  // Braced initialisers are evaluated left to right, so the three draws are stored in the order
  // they were made.
  double first[3] = {ss_rand_real(), ss_rand_real(), ss_rand_real()};
  ASSERT_EQ(ss_rand_pop(), 0u);
  for (double f : first) EXPECT_EQ(ss_rand_real(), f);
  // The first pop used up the saved state, so the stack is empty again.
  EXPECT_EQ(ss_rand_pop(), CV_STATUS_WARNING_ARGUMENT);
}

TEST(Maths, IntegerPower) {
  struct Case {
    double x;
    CtNat32 n;
    double value;
  } cases[] = {{2.0, 10, 1024.0}, {7.5, 0, 1.0}, {0.0, 0, 1.0}, {-3.0, 3, -27.0},
               {0.5, 4, 0.0625}, {10.0, 1, 10.0}, {-1.0, 1001, -1.0}, {1.5, 2, 2.25}};
  // Exact equality is fair because every expected value has an exact binary form. The rows include
  // 0 to the power 0, which gives 1, and an odd power of -1.
  for (const Case &c : cases) EXPECT_EQ(CvIntPower(c.x, c.n), c.value) << c.x << "^" << c.n;
}

TEST_F(UtilityTest, FastSquareRoot) {
  EXPECT_EQ(CvSqrtFast(4.0), 2.0);
  // The sign is ignored: a negative argument gives the root of its magnitude.
  EXPECT_EQ(CvSqrtFast(-4.0), 2.0);
  EXPECT_EQ(CvSqrtFast(1.0), 1.0);
  EXPECT_EQ(CvSqrtFast(0.25), 0.5);
  EXPECT_EQ((float)CvSqrtFast(2.0), std::sqrt(2.0f));
  // Zero yields a tiny positive number, not 0, so callers cannot test the result against zero.
  double zero = CvSqrtFast(0.0);
  EXPECT_GT(zero, 7.0e-20);
  EXPECT_LT(zero, 8.0e-20);
  // Cutting the argument's mantissa to 12 bits costs at most 2^-12 relative.
  for (double x = 1e-6; x < 1e7; x *= 1.0137) {
    // The reference is the root of x already rounded to float, so that this rounding is not
    // counted as an error of the function.
    double exact = std::sqrt((double)(float)x);
    EXPECT_LE(std::fabs(CvSqrtFast(x) - exact) / exact, std::ldexp(1.0, -12)) << x;
    EXPECT_LE(CvSqrtFast(x), exact * (1 + 1e-7)) << x; // truncation never rounds up
  }
}

// A tolerance of 0 demands exact equality, which suits matrices of small whole numbers.
void expect_matrix(const CtMatrix m, const double (&expected)[16], double tol) {
  for (int k = 0; k < 16; k++) EXPECT_NEAR(m[k], expected[k], tol) << "element " << k;
}

TEST(Maths, MatrixBuildersAndProducts) {
  CtMatrix m, r;
  CvMatrixSetZero(m);
  for (double v : m) EXPECT_EQ(v, 0.0);
  CvMatrixSetIdentity(m);
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  expect_matrix(m, identity, 0);
  // The caller supplies the determinant as the second argument; for the identity it is 1.
  CvMatrixInverse(m, 1.0, r);
  expect_matrix(r, identity, 0);

  // Translate by (1, 2, 3), then scale by 2: a row point (0,0,0,1) lands at (2,4,6).
  CtMatrix translate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  CtMatrix scale = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  CvMatrixMultiply(r, translate, scale);
  const double ts[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1};
  expect_matrix(r, ts, 0);
  // In the opposite order the scale acts first, so the translation row stays 1, 2, 3 and is not
  // doubled.
  CvMatrixMultiply(r, scale, translate);
  const double st[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  expect_matrix(r, st, 0);
  CtMatrix copy;
  CvMatrixAssign(copy, r);
  expect_matrix(copy, st, 0);
}

TEST(Maths, DeterminantAndInverseByHand) {
  struct Case {
    CtMatrix m;
    double det;
  } cases[] = {
      {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}, 24},
      {{1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 2, 1, 0, 0, 1, 1}, -2},
      {{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, -1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},
      {{4, 3, 2, 1, 0, 1, 2, 3, 1, 0, 1, 0, 2, 1, 0, 5}, 0}, // filled in below
  };
  // The last case by hand, expanding along row 2 (1 0 1 0):
  //   + 1 * det[[3,2,1],[1,2,3],[1,0,5]] + 1 * det[[4,3,1],[0,1,3],[2,1,5]] = 24 + 24
  cases[4].det = 48;
  for (Case &c : cases) {
    // The second case falls into two blocks: (1 x 4 - 2 x 3) x (2 x 1 - 1 x 1) = -2.
    EXPECT_NEAR(CvMatrixDeterminant(c.m), c.det, 1e-12);
    // A singular matrix has no inverse to multiply back.
    if (c.det == 0) continue;
    CtMatrix inverse, product;
    CvMatrixInverse(c.m, c.det, inverse);
    CvMatrixMultiply(product, c.m, inverse);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expect_matrix(product, identity, 1e-12);
  }
  // The scale-and-translate case inverts to the reciprocal scales and -t / s.
  CtMatrix inverse;
  CvMatrixInverse(cases[0].m, 24, inverse);
  const double expected[16] = {0.5, 0, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0, 0.25, 0, -0.5, -2.0 / 3, -0.75, 1};
  expect_matrix(inverse, expected, 1e-15);
}

// Nonzero means that p belongs after q; equal values give 0.
CtInt32 greater(CtWord p, CtWord q) { return p > q; }

TEST(Sort, HeapsortRanksUpward) {
  // The cases include empty, single, equal and reversed input. A comparison cut to 32 bits would
  // see both shifted values as 0 and misplace the 7.
  std::vector<std::vector<CtWord>> cases = {
      {}, {5}, {1, 2}, {2, 1}, {3, 3, 3}, {2, 1, 2, 1, 2},
      {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7},
      {(CtWord)1 << 40, 7, (CtWord)1 << 33, 0}, // pointer-sized values
  };
  std::vector<CtWord> random;
  CtNat32 x = 12345;
  // A fixed start value makes the sequence the same on each run, so a failure can be repeated.
  for (int k = 0; k < 257; k++) random.push_back((x = x * 1103515245u + 12345u) % 1000);
  cases.push_back(random);
  for (std::vector<CtWord> c : cases) {
    std::vector<CtWord> expected = c;
    std::sort(expected.begin(), expected.end());
    ss_sort_heap(c.data(), (CtInt32)c.size(), greater);
    EXPECT_EQ(c, expected);
  }
}

TEST_F(UtilityTest, FilesOpenWithDiagnostics) {
  std::string path = tmp_path("utility-file.txt");
  FILE *f = CvFileOpen(path.c_str(), CV_FILE_WRITE);
  ASSERT_NE(f, nullptr);
  fputs("ab", f);
  EXPECT_EQ(CvFileClose(f), 0u);
  f = CvFileOpen(path.c_str(), CV_FILE_APPEND);
  ASSERT_NE(f, nullptr);
  fputs("cd", f);
  EXPECT_EQ(CvFileFlush(f), 0u);
  CvFileClose(f);
  f = CvFileOpen(path.c_str(), CV_FILE_READ);
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  // Reading at most 7 bytes into 8 zeroed ones keeps the text terminated. Four bytes prove that
  // append kept the first two.
  EXPECT_EQ(fread(text, 1, 7, f), 4u);
  EXPECT_STREQ(text, "abcd");
  CvFileClose(f);
  EXPECT_TRUE(log().diagnostics.empty());

  // The parent directory is missing, so writing and appending fail too instead of creating the
  // file.
  std::string missing = tmp_path("no-such-dir/file.txt");
  struct Case {
    CtFileType type;
    CtInt32 number; // 0: no diagnostic
  } cases[] = {{CV_FILE_READ, 362}, {CV_FILE_WRITE, 363}, {CV_FILE_APPEND, 364},
               {CV_FILE_READ | CV_FILE_QUIET, 0}, {CV_FILE_WRITE | CV_FILE_QUIET, 0},
               {0, 365}, {4, 365}, {0x14, 365}};
  for (const Case &c : cases) {
    clear_log();
    EXPECT_EQ(CvFileOpen(missing.c_str(), c.type), nullptr) << c.type;
    if (!c.number) {
      EXPECT_TRUE(log().diagnostics.empty()) << c.type;
      continue;
    }
    ASSERT_EQ(numbers(), std::vector<CtInt32>{c.number}) << c.type;
    EXPECT_EQ(log().diagnostics[0].status, CV_STATUS_WARNING_ARGUMENT);
    // A failed open names the path in its first string; for 365 only the number and status are
    // checked.
    if (c.number != 365) {
      EXPECT_EQ(log().diagnostics[0].strings[0], missing);
    }
  }
}

TEST_F(UtilityTest, MakeDirectory) {
  std::string dir = tmp_path("made-dir");
  // Removes a directory left by an earlier run, so the first call really has to create one;
  // failure here does not matter.
  rmdir(dir.c_str());
  EXPECT_EQ(CvFileMakeDirectory(dir.c_str()), 0u);
  EXPECT_EQ(CvFileMakeDirectory(dir.c_str()), 0u); // already there
  std::string file = tmp_path("utility-plain-file");
  fclose(fopen(file.c_str(), "w"));
  // An existing path is accepted only when it is a directory; a plain file is refused, and so is a
  // path beneath it.
  EXPECT_EQ(CvFileMakeDirectory(file.c_str()), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvFileMakeDirectory((file + "/sub").c_str()), CV_STATUS_WARNING_ARGUMENT);
}

} // namespace
