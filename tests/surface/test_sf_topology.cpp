// Surface curves and the trimming topology: lengths, loops, links, shared
// vertices, topology data, concatenation and release with the face.
#include <cmath>

#include "sf_curve.h"
#include "sf_prim.h"
#include "sf_props.h"
#include "surface_fixture.h"

namespace {

using cvtest::PlaneData;
using cvtest::SurfaceTest;

// uv(t) = (speed t, 0); counts releases of its data.
struct Line {
  double speed = 1;
  int releases = 0;
};

// data must be the Line given to CvFaceEdgeCreate. With speed 3, t = 0.5 gives uv (1.5, 0).
CtStatus line_point(CtPointer data, CtDouble t, CtDouble uv[2]) {
  uv[0] = static_cast<Line *>(data)->speed * t;
  uv[1] = 0;
  return 0;
}
// Fills both outputs: the point through line_point, then a derivative that is the same for every
// t.
CtStatus line_deriv(CtPointer data, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
  line_point(data, t, uv);
  duv[0] = static_cast<Line *>(data)->speed;
  duv[1] = 0;
  return 0;
}
// Only counts. The Line is a local of the test, so there is nothing to free, and the count can
// still be read after its curves are gone.
CtStatus line_destroy(CtPointer data) {
  static_cast<Line *>(data)->releases++;
  return 0;
}

// Gives each test a new curve class with POINT, DERIV and DESTROY set, and helpers that build
// edges and loops on it. Every edge made on a Line adds one release to it when destroyed, which is
// how the tests follow ownership.
class TopologyTest : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    line = CvSurfaceCurveClassCreate();
    ASSERT_NE(line, nullptr);
    CvSurfaceCurveClassSetCallBack(line, CV_SURF_CURV_CLASS_FUNC_POINT, (CtPointer)line_point);
    CvSurfaceCurveClassSetCallBack(line, CV_SURF_CURV_CLASS_FUNC_DERIV, (CtPointer)line_deriv);
    CvSurfaceCurveClassSetCallBack(line, CV_SURF_CURV_CLASS_FUNC_DESTROY, (CtPointer)line_destroy);
  }
  // The curve runs over t from 0 to 1. The Line is passed by address and must outlive the edge.
  CtFaceEdge edge(Line *data) {
    return CvFaceEdgeCreate(line, data, 0, 1, CV_FALSE, CV_TRUE, 0, nullptr);
  }
  // The first add gets a null loop and creates it; later adds extend the same loop. With n = 0 the
  // answer stays null.
  CtFaceLoop loop_of(Line *data, int n) {
    CtFaceLoop loop = nullptr;
    for (int k = 0; k < n; k++) EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, edge(data)), 0u);
    return loop;
  }
  // loop->last closes a circular list, so last->next is the first edge and a null last means an
  // empty loop. The do-while counts before it compares, so a single edge that is its own next
  // gives 1.
  static int ring_size(CtFaceLoop loop) {
    if (!loop->last) return 0;
    int n = 0;
    CtFaceEdge fe = loop->last;
    do {
      fe = fe->next;
      n++;
    } while (fe != loop->last);
    return n;
  }
  // Reads through fe->link, so the face edge must have been linked at least once.
  static bool sense(CtFaceEdge fe) { return fe->link->flags & SF_LINK_SENSE; }
  CtSurfCurvClass line = nullptr;
};

TEST_F(TopologyTest, StraightCurveLengthIsItsSpeed) {
  PlaneData data;
  CtPrim prim = plane(&data);
  Line fast;
  fast.speed = 3;
  CtFaceLoop loop = nullptr;
  CtFaceEdge fe = edge(&fast);
  ASSERT_EQ(CvFaceLoopAddFaceEdge(&loop, fe), 0u);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(prim, loop), 0u);
  // Adding the loop to the face does not yet bind its curves to a surface; sf_update_surface_data
  // does.
  EXPECT_EQ(fe->curve->surface, nullptr);
  ASSERT_EQ(sf_update_surface_data(prim), 0u);
  ASSERT_NE(fe->curve->surface, nullptr);
  SfSurfaceCurve *c = fe->curve;
  // The speed is 3 over a parameter range of 1, so the length is 3 * 1. An empty range, 0.5 to
  // 0.5, must give exactly 0.
  EXPECT_NEAR(c->cls->length(c, 0, 1, 1e-6), 3.0, 1e-12);
  EXPECT_EQ(c->cls->length(c, 0.5, 0.5, 1e-6), 0.0);
  CtDouble p[3], d[3];
  ASSERT_EQ(c->cls->point_deriv(c, 0.5, p, d), 0u);
  EXPECT_EQ(p[0], 1.5);
  EXPECT_EQ(d[0], 3.0);
  EXPECT_EQ(c->cls->closed(c), 0);
  EXPECT_EQ(c->cls->linear(c), 2);
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(fast.releases, 1); // the face took its loop and edge with it
}

TEST_F(TopologyTest, CurveDebugShowsFlagsAndSlots) {
  Line data;
  CtFaceEdge fe = edge(&data);
  // Installed after the edge is made and just before the debug call, so that the messages are
  // caught in the log.
  cvtest::install_recorder();
  fe->curve->cls->debug(fe->curve);
  std::vector<std::string> labels;
  std::vector<CtInt32> set;
  for (const auto &p : cvtest::log().diagnostics) {
    if (p.number == 409) labels.push_back(p.strings[0]);
    if (p.number == 403) set.push_back(CvDataGetInt32(&p.args[1]));
  }
  EXPECT_EQ(labels, std::vector<std::string>{"Linear"});
  // Comparing whole vectors fixes the number of 403 messages and their order as well as their
  // values.
  EXPECT_EQ(set, (std::vector<CtInt32>{3567, 3567, 3567, 0, 0}));
  // The edge belongs to no face, so a temporary loop takes it over and releases it.
  CtFaceLoop loop = nullptr;
  CvFaceLoopAddFaceEdge(&loop, fe);
  CvFaceLoopDestroy(loop);
  EXPECT_EQ(data.releases, 1);
}

TEST_F(TopologyTest, LinkCases) {
  Line data;
  // All four share one Line, so a full clean-up must count 4 releases.
  CtFaceEdge a = edge(&data), b = edge(&data), c = edge(&data), d = edge(&data);
  EXPECT_EQ(CvFaceEdgeLink(nullptr, b, CV_FALSE), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvFaceEdgeLink(a, nullptr, CV_FALSE), CV_STATUS_ERROR_ARGUMENT); // a has no edge

  // Opposite sides: a runs the edge's way, b against it.
  ASSERT_EQ(CvFaceEdgeLink(a, b, CV_TRUE), 0u);
  // e is valid until the edge is taken apart below; it is not read after that.
  SfEdge *e = a->link->edge;
  ASSERT_EQ(b->link->edge, e);
  EXPECT_TRUE(sense(a));
  EXPECT_FALSE(sense(b));
  // The links form a ring through the face edges on e, with e->first as its entry: a, b and back
  // to a.
  EXPECT_EQ(e->first, a);
  EXPECT_EQ(a->link->next, b);
  EXPECT_EQ(b->link->next, a);
  // A third joins after the first, its sense from the one already linked.
  ASSERT_EQ(CvFaceEdgeLink(c, b, CV_TRUE), 0u);
  // CV_TRUE asks for the direction opposite to b. As b runs against the edge, c runs with it. The
  // ring is now a, c, b.
  EXPECT_TRUE(sense(c));
  EXPECT_EQ(a->link->next, c);
  EXPECT_EQ(c->link->next, b);
  EXPECT_EQ(CvFaceEdgeLink(a, c, CV_FALSE), CV_STATUS_ERROR_ARGUMENT); // both on edges

  // Shared ends: a's start and b's start are the same slot here.
  auto *v = static_cast<SfVertexRef *>(CvFreeListAllocate(sf_state->vertex_pool));
  // The vertex is built by hand with one reference, the one that e->start holds.
  v->data = nullptr;
  v->references = 1;
  e->start = v;
  // The flags choose ends in each face edge's own direction. CV_TRUE on a reaches e->start, and so
  // does CV_FALSE on the reversed b, so the count must stay 1.
  ASSERT_EQ(CvFaceEdgeLinkEnds(a, CV_TRUE, b, CV_FALSE), 0u);
  EXPECT_EQ(e->start, v);
  EXPECT_EQ(v->references, 1);
  // CV_FALSE on a reaches e->finish, which now shares v with e->start, raising the count from 1 to
  // 2.
  ASSERT_EQ(CvFaceEdgeLinkEnds(a, CV_FALSE, b, CV_FALSE), 0u); // a's finish takes b's start
  EXPECT_EQ(e->finish, v);
  EXPECT_EQ(v->references, 2);
  EXPECT_EQ(CvFaceEdgeLinkEnds(a, CV_TRUE, d, CV_TRUE), 0u); // d on no edge: nothing

  // A face edge linked to itself makes an edge of its own.
  ASSERT_EQ(CvFaceEdgeLink(d, d, CV_FALSE), 0u);
  EXPECT_EQ(d->link->next, d);
  EXPECT_TRUE(sense(d));

  // Taking the edge apart detaches every face edge and frees the vertex.
  ASSERT_EQ(CvFaceEdgeLink(b, nullptr, CV_FALSE), 0u);
  // The links themselves stay allocated; only their edge is cleared, so it can be read here.
  for (CtFaceEdge fe : {a, b, c}) EXPECT_EQ(fe->link->edge, nullptr);
  // Linked again, they reuse their links.
  ASSERT_EQ(CvFaceEdgeLink(a, b, CV_FALSE), 0u);
  // b was against the edge before. Linked with CV_FALSE it now runs the same way as a.
  EXPECT_TRUE(sense(b));
  CtFaceLoop loop = nullptr;
  for (CtFaceEdge fe : {a, b, c, d}) CvFaceLoopAddFaceEdge(&loop, fe);
  CvFaceLoopDestroy(loop);
  EXPECT_EQ(data.releases, 4);
}

TEST_F(TopologyTest, TopologyDataReachesTheChosenEntities) {
  Line data;
  CtFaceEdge a = edge(&data), b = edge(&data);
  ASSERT_EQ(CvFaceEdgeLink(a, b, CV_TRUE), 0u);
  SfEdge *e = a->link->edge;
  // Each vertex starts with one reference, for the single edge slot it is put into.
  auto *start = static_cast<SfVertexRef *>(CvFreeListAllocate(sf_state->vertex_pool));
  auto *finish = static_cast<SfVertexRef *>(CvFreeListAllocate(sf_state->vertex_pool));
  *start = SfVertexRef{nullptr, 1};
  *finish = SfVertexRef{nullptr, 1};
  e->start = start;
  e->finish = finish;
  int marker = 0;
  // 0x10 names an end but no entity to resolve it by, so the call succeeds and changes nothing.
  EXPECT_EQ(CvFaceEdgeSetTopologyData(a, 0x10, &marker), 0u);
  EXPECT_EQ(a->head.data, nullptr);
  EXPECT_EQ(start->data, nullptr);
  // 0x14 is 0x10 + 0x4: 0x4 reaches the face edge itself and lets 0x10 reach its start vertex.
  EXPECT_EQ(CvFaceEdgeSetTopologyData(a, 0x14, &marker), 0u);
  EXPECT_EQ(a->head.data, &marker);
  EXPECT_EQ(start->data, &marker);
  EXPECT_EQ(finish->data, nullptr);
  // b runs against the edge: its start end is the edge's finish.
  int other = 0;
  EXPECT_EQ(CvFaceEdgeSetTopologyData(b, 0x14, &other), 0u);
  EXPECT_EQ(finish->data, &other);
  // With 8 and without 4, the flags address the edge's own ends.
  EXPECT_EQ(CvFaceEdgeSetTopologyData(b, 0x28, &marker), 0u);
  // 0x28 is 0x20 + 0x8: 0x8 reaches the edge and 0x20 its finish, whatever way b runs. The finish
  // held &other until now.
  EXPECT_EQ(e->head.data, &marker);
  EXPECT_EQ(finish->data, &marker);
  EXPECT_EQ(CvFaceEdgeSetTopologyData(b, 0x40, &marker), CV_STATUS_ERROR_ARGUMENT);
  CtFaceLoop loop = nullptr;
  CvFaceLoopAddFaceEdge(&loop, a);
  CvFaceLoopAddFaceEdge(&loop, b);
  // 0x6 is 0x2 + 0x4: the loop itself and the face edges in it.
  EXPECT_EQ(CvFaceLoopSetTopologyData(loop, 0x6, &other), 0u);
  EXPECT_EQ(loop->head.data, &other);
  EXPECT_EQ(b->head.data, &other);
  CvFaceLoopDestroy(loop);
}

TEST_F(TopologyTest, LoopsEmptyAndRefill) {
  Line data;
  CtFaceLoop loop = loop_of(&data, 3);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(ring_size(loop), 3);
  CtFaceEdge first = loop->last->next;
  EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, first), CV_STATUS_ERROR_ARGUMENT); // already in a ring
  // A null edge empties an existing loop and releases its edges, but the loop stays usable, as the
  // next add shows.
  EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, nullptr), 0u);
  EXPECT_EQ(ring_size(loop), 0);
  EXPECT_EQ(data.releases, 3);
  EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, edge(&data)), 0u);
  EXPECT_EQ(ring_size(loop), 1);
  // Without a loop there is nothing to empty, and none is created.
  CtFaceLoop none = nullptr;
  EXPECT_EQ(CvFaceLoopAddFaceEdge(&none, nullptr), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvFaceLoopDestroy(nullptr), CV_STATUS_ERROR_ARGUMENT);
  CvFaceLoopDestroy(loop);
}

TEST_F(TopologyTest, ConcatenationIntoAFaceKeepsTheFirstLoopsEdgesFirst) {
  PlaneData pdata;
  CtPrim prim = plane(&pdata);
  Line data;
  CtFaceLoop in_face = loop_of(&data, 2), loose = loop_of(&data, 3);
  CtFaceEdge face_first = in_face->last->next, loose_first = loose->last->next;
  ASSERT_EQ(CvPrimitiveAddFaceLoop(prim, in_face), 0u);
  EXPECT_EQ(CvPrimitiveAddFaceLoop(prim, in_face), CV_STATUS_ERROR_ARGUMENT); // already in a face
  ASSERT_EQ(sf_update_surface_data(prim), 0u); // the face learns its primitive
  SfFace *face = in_face->face;
  // Read after the update, so that only the concatenation can account for the one extra destroy.
  int destroys = cvtest::facet_stand_in().destroys;
  CtFaceLoop result = CvFaceLoopConcatenate(in_face, loose);
  // The second loop survives and takes the first one's place in the face; in_face must not be used
  // from here on.
  ASSERT_EQ(result, loose);
  EXPECT_EQ(cvtest::facet_stand_in().destroys, destroys + 1); // the facets are made again
  EXPECT_EQ(face->first_loop, loose);
  EXPECT_EQ(loose->next, nullptr);
  EXPECT_EQ(loose->face, face);
  EXPECT_EQ(ring_size(loose), 5);
  // The ring is now the face's two edges, then the three loose ones. last is still the final loose
  // edge, so last->next is face_first, and two steps further comes loose_first.
  EXPECT_EQ(loose->last->next, face_first);
  EXPECT_EQ(face_first->next->next, loose_first);
  EXPECT_EQ(face_first->loop, loose);
  EXPECT_EQ(CvFaceLoopConcatenate(nullptr, loose), loose);
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(data.releases, 5);
}

TEST_F(TopologyTest, FaceOfACopyLivesUntilTheLastPrimitive) {
  PlaneData pdata;
  CtPrim prim = plane(&pdata);
  Line data;
  CtFaceLoop outer = loop_of(&data, 3);
  // Neighbours in the ring: the last edge and the first. Linking them puts a shared edge inside
  // the face that is to outlive its first primitive.
  CtFaceEdge a = outer->last, b = outer->last->next;
  ASSERT_EQ(CvFaceEdgeLink(a, b, CV_FALSE), 0u);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(prim, outer), 0u);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(prim, loop_of(&data, 2)), 0u);
  CtPrim copy = CvPrimitiveCopy(prim, nullptr);
  CvPrimitiveDestroy(prim);
  // The copy shares the face, so destroying the original releases no curve.
  EXPECT_EQ(data.releases, 0);
  ASSERT_EQ(sf_update_surface_data(copy), 0u);
  EXPECT_EQ(a->curve->surface->prim, copy);
  // A class without DERIVS1 cannot be bound to the face for faceting.
  CtSurfClass thin = CvSurfaceClassCreate();
  CvSurfaceClassSetCallBack(thin, CV_SURF_CLASS_FUNC_POINT, (CtPointer)line_point);
  CtSurfClass old;
  sf_read(copy, CV_PROP_PRIM_SURF_CLASS, &old);
  // The old class goes back before thin is destroyed, so the copy never holds a dead class and is
  // destroyed through its own.
  sf_write(copy, CV_PROP_PRIM_SURF_CLASS, thin);
  EXPECT_EQ(sf_update_surface_data(copy), CV_STATUS_ERROR_ARGUMENT);
  sf_write(copy, CV_PROP_PRIM_SURF_CLASS, old);
  CvSurfaceClassDestroy(thin);
  CvPrimitiveDestroy(copy);
  // Three edges of the outer loop and two of the second.
  EXPECT_EQ(data.releases, 5);
  EXPECT_EQ(pdata.releases, 2); // the copy's data came from the class's COPY
}

} // namespace
