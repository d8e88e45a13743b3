// The journal statements of the patch constructors, the trimming calls and
// the face-loop calls: each array written as long as the other arguments
// say, read from arrays exactly that long (the sanitizer build sees any
// read past them), and failed calls writing only what they left behind;
// matrices given by address; a vertex property the constructors do not
// read (an unknown one) written with no values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cv.h"
#include "cv_implicit.h"
#include "cv_patch.h"
#include "cv_poly.h"
#include "full_start_fixture.h"

namespace cvtest {
namespace {

std::vector<std::string> g_lines;

CtStatus capture(CtString text) {
  g_lines.push_back(text);
  return 0;
}

class JournalPatchTest : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    file_ = tmpfile();
    ASSERT_NE(file_, nullptr);
    ASSERT_EQ(CvCallBackSet(CV_CALL_JOURNAL_TEXT, (CtFunction)capture), 0u);
    CtData v;
    CvDataSetGenericPtr(&v, file_);
    ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNAL_FILE, &v), 0u);
    CvDataSetBitfield(&v, CV_JOURNAL_TEXT);
    ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNALING, &v), 0u);
  }
  void TearDown() override {
    CtData v;
    CvDataSetBitfield(&v, CV_JOURNAL_OFF);
    CvControlSet(CV_CONTROL_JOURNALING, &v);
    CvDataSetGenericPtr(&v, nullptr);
    CvControlSet(CV_CONTROL_JOURNAL_FILE, &v);
    if (file_) fclose(file_);
    FullStartTest::TearDown();
  }
  // The statements `call` writes, continuation lines joined.
  std::vector<std::string> statements(const std::function<void()> &call) {
    g_lines.clear();
    call();
    std::vector<std::string> out;
    std::string pending;
    for (const std::string &line : g_lines) {
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\\\n") == 0) {
        pending += line.substr(0, line.size() - 2) + " ";
        continue;
      }
      out.push_back(pending + line.substr(0, line.size() - (line.back() == '\n')));
      pending.clear();
    }
    return out;
  }
  FILE *file_ = nullptr;
};

// The words of a statement.
std::vector<std::string> words(const std::string &statement) {
  std::istringstream in(statement);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The element counts of a statement's bracketed lists, in order.
std::vector<size_t> list_lengths(const std::string &statement) {
  std::vector<size_t> out;
  size_t n = 0;
  bool inside = false;
  for (const std::string &w : words(statement)) {
    if (w == "[") {
      inside = true;
      n = 0;
    } else if (w == "]") {
      inside = false;
      out.push_back(n);
    } else if (inside) {
      n++;
    }
  }
  return out;
}

// Control points of an nu x nv mesh on the plane z = 0 spanning [0, 1]^2,
// 4 doubles each (w = 1) when rational, else 3.
std::vector<CtDouble> grid(CtNat32 nu, CtNat32 nv, bool rational) {
  std::vector<CtDouble> p;
  for (CtNat32 j = 0; j < nv; j++)
    for (CtNat32 i = 0; i < nu; i++) {
      p.insert(p.end(), {CtDouble(i) / (nu - 1), CtDouble(j) / (nv - 1), 0});
      if (rational) p.push_back(1);
    }
  return p;
}

CtPrim unit_square() {
  const std::vector<CtDouble> corners = grid(2, 2, false);
  return CvPrimitiveCreateBiLinearPatch(CV_FALSE, corners.data());
}

struct Case {
  const char *name;
  std::function<bool()> call; // true when the call made what it should
  std::vector<size_t> lists;  // the lengths of the statement's lists
};

TEST_F(JournalPatchTest, EveryArrayIsWrittenAsLongAsItsArgumentsSay) {
  CtPrim square = unit_square();
  ASSERT_NE(square, nullptr);
  std::vector<CtPrim> made;
  auto keep = [&made](CtPrim p) {
    made.push_back(p);
    return p != nullptr;
  };
  std::vector<CtFaceEdge> edges;
  auto keep_edge = [&edges](CtFaceEdge e) {
    edges.push_back(e);
    return e != nullptr;
  };
  // Every array lives on the heap at exactly its length.
  const std::vector<CtDouble> t3 = {0, 1, 2}, uv3 = {0.1, 0.1, 0.9, 0.1, 0.5, 0.9};
  const std::vector<CtDouble> knots7 = {0, 0, 0, 1, 2, 2, 2};
  const std::vector<CtDouble> knots5 = {0, 0, 1, 1, 1};
  const std::vector<CtDouble> edge12 = {0.2, 0.2, 1, 0.8, 0.2, 1, 0.8, 0.8, 1, 0.2, 0.8, 1};
  const std::vector<CtNat32> counts = {5, 4};
  const std::vector<CtDouble> loops18 = {0.1, 0.1, 0.4, 0.1, 0.4, 0.4,  0.1, 0.4, 0.1,
                                         0.1, 0.6, 0.6, 0.9, 0.6, 0.75, 0.9, 0.6, 0.6};
  const std::vector<CtNat32> curves = {2}, n = {3, 3}, k = {3, 3};
  const std::vector<CtDouble> knots12 = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
  const std::vector<CtDouble> t0 = {0, 0}, t1 = {1, 1};
  const std::vector<CtDouble> arcs12 = {0.2, 0.5, 0.5, 0.9, 0.8, 0.5, 0.8, 0.5, 0.5, 0.1, 0.2, 0.5};
  const std::vector<CtDouble> bilinear_r = grid(2, 2, true), bilinear = grid(2, 2, false);
  const std::vector<CtDouble> mesh_3x2 = grid(3, 2, false), bicubic = grid(4, 4, false);
  const std::vector<CtDouble> mesh_5x4 = grid(5, 4, false), bezier_r = grid(3, 2, true);
  const std::vector<CtDouble> bspline_4x3 = grid(4, 3, false);
  const Case cases[] = {
      {"linear face edge",
       [&] { return keep_edge(CvFaceEdgeCreateLinear(3, t3.data(), uv3.data())); },
       {3, 6}},
      {"rational B-spline face edge",
       [&] {
         return keep_edge(
             CvFaceEdgeCreateBSpline(CV_TRUE, 4, 3, knots7.data(), 0, 2, edge12.data()));
       },
       {7, 12}},
      {"rational bi-linear patch",
       [&] { return keep(CvPrimitiveCreateBiLinearPatch(CV_TRUE, bilinear_r.data())); },
       {16}},
      {"bi-linear patch",
       [&] { return keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, bilinear.data())); },
       {12}},
      {"bi-linear mesh",
       [&] {
         return keep(
             CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 2, CV_FALSE, mesh_3x2.data()));
       },
       {18}},
      {"bi-cubic patch",
       [&] { return keep(CvPrimitiveCreateBiCubicPatch(CV_FALSE, bicubic.data())); },
       {48}},
      {"bi-cubic mesh",
       [&] {
         return keep(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 5, 1, CV_FALSE, 4, 1, CV_FALSE,
                                                  mesh_5x4.data()));
       },
       {60}},
      {"rational Bezier patch",
       [&] { return keep(CvPrimitiveCreateBezierPatch(CV_TRUE, 3, 2, bezier_r.data())); },
       {24}},
      {"B-spline patch",
       [&] {
         return keep(CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 3, knots7.data(), 0, 2, 3, 2,
                                                   knots5.data(), 0, 1, bspline_4x3.data()));
       },
       {7, 5, 36}},
      {"linear trimming",
       [&] { return CvPrimitiveLinearTrimming(square, 2, counts.data(), loops18.data()) == 0; },
       {2, 18}},
      {"B-spline trimming",
       [&] {
         return CvPrimitiveBSplineTrimming(square, CV_FALSE, 1, curves.data(), n.data(), k.data(),
                                           knots12.data(), t0.data(), t1.data(),
                                           arcs12.data()) == 0;
       },
       {1, 2, 2, 12, 2, 2, 12}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    std::vector<std::string> s = statements([&] { ok = c.call(); });
    EXPECT_TRUE(ok);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(list_lengths(s[0]), c.lists) << s[0];
  }
  // The edges go with a loop that takes them.
  CtFaceLoop loop = nullptr;
  for (CtFaceEdge e : edges) CvFaceLoopAddFaceEdge(&loop, e);
  CvFaceLoopDestroy(loop);
  for (CtPrim p : made) CvPrimitiveDestroy(p);
  CvPrimitiveDestroy(square);
}

TEST_F(JournalPatchTest, AFailedConstructorWritesNothingAndReadsNothing) {
  // Arrays far shorter than the counts would ask for: only a call that
  // made something read them.
  const std::vector<CtDouble> one = {0};
  const std::vector<std::function<void()>> calls = {
      [&] { EXPECT_EQ(CvFaceEdgeCreateLinear(0x80000000u, one.data(), one.data()), nullptr); },
      [&] {
        EXPECT_EQ(CvFaceEdgeCreateBSpline(CV_FALSE, 0xfffff, 3, one.data(), 0, 1, one.data()),
                  nullptr);
      },
      [&] {
        EXPECT_EQ(
            CvPrimitiveCreateBiLinearMesh(CV_TRUE, 0x10000, CV_FALSE, 2, CV_FALSE, one.data()),
            nullptr);
      },
      [&] {
        EXPECT_EQ(
            CvPrimitiveCreateBiCubicMesh(CV_FALSE, 9, 2, CV_FALSE, 4, 1, CV_FALSE, one.data()),
            nullptr);
      },
      [&] { EXPECT_EQ(CvPrimitiveCreateBezierPatch(CV_TRUE, 1, 9, one.data()), nullptr); },
      [&] {
        EXPECT_EQ(CvPrimitiveCreateBSplinePatch(CV_FALSE, 1, 1, one.data(), 0, 1, 9, 9, one.data(),
                                                0, 1, one.data()),
                  nullptr);
      },
  };
  for (size_t k = 0; k < calls.size(); k++)
    EXPECT_TRUE(statements(calls[k]).empty()) << "call " << k;
}

TEST_F(JournalPatchTest, APointTheTrimmingNeverReadsIsNotReadForTheJournal) {
  CtPrim square = unit_square();
  ASSERT_NE(square, nullptr);
  // The second loop has one point, which adds nothing: the caller's array
  // ends before it.
  const std::vector<CtNat32> counts = {5, 1};
  const std::vector<CtDouble> points = {0.2, 0.2, 0.2, 0.8, 0.8, 0.8, 0.8, 0.2, 0.2, 0.2};
  std::vector<std::string> s = statements(
      [&] { EXPECT_EQ(CvPrimitiveLinearTrimming(square, 2, counts.data(), points.data()), 0u); });
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(list_lengths(s[0]), (std::vector<size_t>{2, 12}));
  const std::vector<std::string> w = words(s[0]);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(w.end() - 3, w.end()),
            (std::vector<std::string>{"0", "0", "]"}));
  CvPrimitiveDestroy(square);
}

TEST_F(JournalPatchTest, ATrimmingThatGivesUpWritesThePatchLeftUntrimmed) {
  CtPrim square = unit_square();
  ASSERT_NE(square, nullptr);
  const CtNat32 counts[] = {5};
  const CtDouble box[] = {0.2, 0.2, 0.2, 0.8, 0.8, 0.8, 0.8, 0.2, 0.2, 0.2};
  std::vector<std::string> trimmed =
      statements([&] { ASSERT_EQ(CvPrimitiveLinearTrimming(square, 1, counts, box), 0u); });
  ASSERT_EQ(trimmed.size(), 1u);
  const std::string name = words(trimmed[0])[1];
  // A curve of order 3 through 2 points cannot be made: the call gives up
  // after taking its arguments and takes the patch's loops away.
  const CtNat32 curves[] = {1}, n[] = {2}, k[] = {3};
  const CtDouble knots[] = {0, 0, 0, 1, 1}, t0[] = {0}, t1[] = {1};
  const CtDouble arc[] = {0.2, 0.2, 0.8, 0.8};
  std::vector<std::string> s = statements([&] {
    EXPECT_EQ(CvPrimitiveBSplineTrimming(square, CV_FALSE, 1, curves, n, k, knots, t0, t1, arc) &
                  CV_STATUS_ERROR_ARGUMENT,
              CV_STATUS_ERROR_ARGUMENT);
  });
  ASSERT_EQ(s.size(), 1u);
  const std::vector<std::string> w = words(s[0]);
  EXPECT_EQ(w, (std::vector<std::string>{"CvPrimitiveAddFaceLoop", name, "NULL"}));
  // A trimming refused before it read anything (an array missing, or no
  // surface primitive) left everything as it was.
  EXPECT_TRUE(statements([&] {
                CvPrimitiveLinearTrimming(square, 1, counts, nullptr);
                CvPrimitiveBSplineTrimming(nullptr, CV_FALSE, 1, curves, n, k, knots, t0, t1, arc);
              }).empty());
  CvPrimitiveDestroy(square);
}

TEST_F(JournalPatchTest, AMatrixGivenByAddressIsDeclaredForTheReplay) {
  CtView view = CvViewCreate();
  ASSERT_NE(view, nullptr);
  CtMatrix m = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  std::vector<std::string> s =
      statements([&] { EXPECT_EQ(CvViewSetMatrices(view, m, nullptr), 0u); });
  ASSERT_EQ(s.size(), 3u);
  const std::vector<std::string> declared = words(s[0]), filled = words(s[1]), call = words(s[2]);
  ASSERT_EQ(declared.size(), 2u);
  EXPECT_EQ(declared[0], "CtMatrix");
  const std::string name = declared[1];
  EXPECT_EQ(filled, (std::vector<std::string>{name, "=", "[", "2", "0", "0", "0", "0", "2", "0",
                                              "0",  "0", "0", "2", "0", "0", "0", "0", "1", "]"}));
  ASSERT_EQ(call.size(), 4u);
  EXPECT_EQ(call[0], "CvViewSetMatrices");
  EXPECT_EQ(call[2], "&" + name);
  EXPECT_EQ(call[3], "NULL");
  CvViewDestroy(view);
}

// A polygon or mesh given a vertex property no module declared: the
// constructor reads none of its values, and neither does the journal,
// however many vertices the primitive has (the values are one float on the
// heap, which the sanitizer build guards). The world positions, read
// whole, are written whole.
TEST_F(JournalPatchTest, AnUnknownVertexPropertyIsWrittenWithoutValues) {
  std::mt19937 random(95);
  for (int round = 0; round < 6; round++) {
    CtProp unknown = 0;
    while (!unknown || CvPropertyEnquire(unknown, nullptr, nullptr, nullptr, nullptr) == 0)
      unknown = 0x400 | CtProp(random() % 256);
    const CtNat32 vertices = 3 + CtNat32(random() % 400);
    SCOPED_TRACE("property " + std::to_string(unknown) + ", " + std::to_string(vertices) +
                 " vertices");
    std::vector<CtFloat> world(3 * size_t(vertices));
    for (CtNat32 k = 0; k < vertices; k++) {
      const double a = 6.283185307179586 * k / vertices;
      world[3 * k] = CtFloat(std::cos(a)), world[3 * k + 1] = CtFloat(std::sin(a));
    }
    const std::vector<CtFloat> one = {0.5f};
    CtProp props[2] = {CV_PROP_VERT_WORLD, unknown};
    CtData values[2];
    CvDataSetGenericPtr(&values[0], world.data());
    CvDataSetGenericPtr(&values[1], const_cast<CtFloat *>(one.data()));
    values[0].type = values[1].type = CV_TYPE_FLOAT_PTR;
    CtPrim made = nullptr;
    std::vector<std::string> s =
        statements([&] { made = CvPrimitiveCreatePolygon(vertices, 2, props, values); });
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(list_lengths(s[0]), (std::vector<size_t>{2, world.size(), 0})) << s[0];
    if (made) CvPrimitiveDestroy(made);

    // A fan of triangles over the same vertices, its largest index the last.
    std::vector<CtNat32> sides(vertices - 2, 3), indices;
    for (CtNat32 k = 1; k + 1 < vertices; k++) indices.insert(indices.end(), {0, k, k + 1});
    s = statements([&] {
      made = CvPrimitiveCreateMesh(vertices - 2, nullptr, sides.data(), indices.data(), 2, props,
                                   values);
    });
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(list_lengths(s[0]),
              (std::vector<size_t>{0, sides.size(), indices.size(), 2, world.size(), 0}))
        << s[0];
    if (made) CvPrimitiveDestroy(made);
  }
}

} // namespace
} // namespace cvtest
