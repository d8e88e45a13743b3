// Property registry, layouts and interned contents.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "geom_fixture.h"
#include "pg_internal.h"
#include "ss_diagn.h"
#include "support/test_paths.h"

using namespace geomtest;

namespace {

class PropsTest : public GeomTest {};

TEST_F(PropsTest, FixedIdsComeFromTheNameAndKeepTheTextBeforeTheSecondColon) {
  CtString name = nullptr;
  CtDataType type = CV_TYPE_NULL;
  CtNat32 count = 0, size = 0;
  // The built-in polygon "area" was declared from "cvgeom:area:521".
  ASSERT_EQ(CvPropertyEnquire(CV_PROP_POLY_AREA, &name, &type, &count, &size), 0u);
  EXPECT_STREQ(name, "cvgeom:area");
  EXPECT_EQ(type, CV_TYPE_FLOAT);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(size, 4u);
  // Declaring it again is refused with warning 520 (index 9, entity 2).
  EXPECT_EQ(CvPolygonDeclareProperty("cvgeom:area:521", CV_TYPE_FLOAT, 1), 0u);
  ASSERT_EQ(diags().size(), 1u);
  EXPECT_EQ(diags()[0].number, 520);
  EXPECT_EQ(diags()[0].module, 2);
  EXPECT_EQ(diags()[0].status, 0x20000012u);
  ASSERT_EQ(diags()[0].args.size(), 2u);
  EXPECT_EQ(CvDataGetInt32(&diags()[0].args[0]), 9);
  EXPECT_EQ(CvDataGetInt32(&diags()[0].args[1]), 2);
  // An undeclared id answers an empty name, zeros and failure.
  EXPECT_EQ(CvPropertyEnquire(0x43F, &name, &type, &count, &size), 0x02u);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(size, 0u);
}

TEST_F(PropsTest, AutomaticIdsAdvanceEvenPastFailedDeclarations) {
  EXPECT_EQ(CvVertexDeclareProperty("app weight", CV_TYPE_FLOAT, 1), 0x41Eu);
  EXPECT_EQ(CvVertexDeclareProperty("app other", CV_TYPE_NAT32, 2), 0x41Fu);
  CtString name;
  CvPropertyEnquire(0x41F, &name, nullptr, nullptr, nullptr);
  EXPECT_STREQ(name, "app other");
  // A fixed declaration takes index 32, where the automatic counter stands:
  // the next automatic declaration collides (warning 520) but still moves
  // the counter on, so the one after gets 0x421.
  EXPECT_EQ(CvVertexDeclareProperty("app:fixed:1056", CV_TYPE_FLOAT, 1), 0x420u);
  EXPECT_EQ(CvVertexDeclareProperty("app third", CV_TYPE_FLOAT, 1), 0u);
  ASSERT_EQ(diags().size(), 1u);
  EXPECT_EQ(diags()[0].number, 520);
  EXPECT_EQ(CvVertexDeclareProperty("app fourth", CV_TYPE_FLOAT, 1), 0x421u);
}

TEST_F(PropsTest, NamesWithoutAnIdAfterTheSecondColonAreKeptWhole) {
  // Only digits after a second colon name a fixed id; otherwise the
  // declaration takes the next automatic index and keeps all its text.
  struct Case {
    const char *name;
    CtProp id;
  } cases[] = {
      {"app:weight:", 0x41E},
      {"app:weight:x7", 0x41F},
      {"app:weight", 0x420},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CvVertexDeclareProperty(c.name, CV_TYPE_FLOAT, 1), c.id) << c.name;
    CtString name = nullptr;
    ASSERT_EQ(CvPropertyEnquire(c.id, &name, nullptr, nullptr, nullptr), 0u) << c.name;
    EXPECT_STREQ(name, c.name);
  }
  EXPECT_TRUE(diags().empty());
}

TEST_F(PropsTest, AContentsNamingAnUndeclaredPropertyDoesNotStandInForItLater) {
  // A contents asked for before the property exists holds nothing for it;
  // once declared, the property can still be set and read on a vertex.
  const CtProp later = 0x43A;
  CtProp list[] = {later, CV_PROP_PRIM_VERTS};
  CtContents early = CvContentsMatch(2, list);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(CvContentsFindOffset(early, later), -1);
  EXPECT_EQ(CvContentsUnion(nullptr, 1, list), CvContentsGetDefault());
  ASSERT_EQ(CvVertexDeclareProperty("app:late:1082", CV_TYPE_FLOAT, 1), later);

  CtPrim prim = CvPrimitiveCreate(early, CV_PRIM_TYPE_POLY);
  ASSERT_NE(prim, nullptr);
  CtVert v = CvVertexCreate(prim);
  ASSERT_NE(v, nullptr);
  CtData d;
  CvDataSetGenericPtr(&d, &v);
  ASSERT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_VERTS, &d), 0u);
  CtFloat value = 2.5f;
  CvDataSetGenericPtr(&d, &value);
  EXPECT_EQ(CvVertexSetProperty(prim, v, later, &d), 0u);
  EXPECT_GE(CvContentsFindOffset(CvPrimitiveGetContents(prim), later), 0);
  // The set moved the vertex into the wider contents: read the one the
  // primitive holds now.
  CtVert moved = *(CtVert *)prim_prop(prim, CV_PROP_PRIM_VERTS);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(*(CtFloat *)vert_prop(prim, moved, later), 2.5f);
  CvPrimitiveDestroy(prim);
}

// A property identifier with bits above its entity and index names no
// property: set, read and reset refuse it, rather than taking it for the
// property its low bits name (a primitive's bounds, whose 24 bytes would
// be read from a value of 16).
TEST_F(PropsTest, AnIdentifierWithHighBitsNamesNoProperty) {
  CtPrim prim = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  ASSERT_NE(prim, nullptr);
  CtFloat four[4] = {1, 2, 3, 4};
  CtData d;
  CvDataSetGenericPtr(&d, four);
  for (CtProp high : {CtProp(0x8000u | CV_PROP_PRIM_BOUNDS), CtProp(0x10000u | CV_PROP_PRIM_BOUNDS),
                      CtProp(0x80000000u | CV_PROP_PRIM_BOUNDS)}) {
    EXPECT_EQ(CvPrimitiveSetProperty(prim, high, &d), CV_STATUS_WARNING_ARGUMENT) << high;
    CtData out = {};
    EXPECT_EQ(CvPrimitiveGetProperty(prim, high, &out), CV_STATUS_WARNING_ARGUMENT) << high;
    EXPECT_EQ(CvPrimitiveResetProperty(prim, high), CV_STATUS_WARNING_ARGUMENT) << high;
  }
  CvPrimitiveDestroy(prim);
}

TEST_F(PropsTest, RefusalsPostTheirWarnings) {
  struct Case {
    const char *name;
    CtDataType type;
    CtNat32 count;
    CtInt32 number;
    std::vector<CtInt32> args;
  } cases[] = {
      {"app point", CV_TYPE_POINT, 1, 358, {CV_TYPE_POINT}},
      {"app func", CV_TYPE_FUNCTION, 1, 358, {CV_TYPE_FUNCTION}},
      {"app empty", CV_TYPE_FLOAT, 0, 359, {0}},
      {"app:far:1124", CV_TYPE_FLOAT, 1, 519, {4}}, // 1124 & 0xFF = 100
  };
  for (const Case &c : cases) {
    diags().clear();
    EXPECT_EQ(CvVertexDeclareProperty(c.name, c.type, c.count), 0u) << c.name;
    ASSERT_EQ(diags().size(), 1u) << c.name;
    EXPECT_EQ(diags()[0].number, c.number) << c.name;
    EXPECT_EQ(diags()[0].status, 0x20000012u);
    ASSERT_EQ(diags()[0].args.size(), c.args.size());
    for (size_t k = 0; k < c.args.size(); k++)
      EXPECT_EQ(CvDataGetInt32(&diags()[0].args[k]), c.args[k]) << c.name;
  }
}

TEST_F(PropsTest, LayoutPutsEightByteThenFourThenTwoByteClassesInIndexOrder) {
  // Polygon properties at indexes 40-48: four 4-byte, one 2-byte, one double.
  CtProp a = CvPolygonDeclareProperty("t:a:552", CV_TYPE_NAT32, 1);  // index 40
  CtProp b = CvPolygonDeclareProperty("t:b:553", CV_TYPE_FLOAT, 1);  // 41
  CtProp c = CvPolygonDeclareProperty("t:c:555", CV_TYPE_INT32, 1);  // 43
  CtProp h = CvPolygonDeclareProperty("t:h:556", CV_TYPE_NAT16, 1);  // 44
  CtProp d = CvPolygonDeclareProperty("t:d:560", CV_TYPE_FLOAT, 1);  // 48
  CtProp x = CvPolygonDeclareProperty("t:x:561", CV_TYPE_DOUBLE, 1); // 49
  ASSERT_TRUE(a && b && c && h && d && x);
  const size_t P = sizeof(void *);
  {
    CtProp list[] = {d, h, c, b, a}; // order of the list does not matter
    CtContents k = CvContentsMatch(5, list);
    ASSERT_NE(k, nullptr);
    // "vrefs" (mandatory pointer, index 2) is the whole 8-byte class.
    EXPECT_EQ(CvContentsFindOffset(k, CV_PROP_POLY_VREFS), 0);
    EXPECT_EQ(CvContentsFindOffset(k, a), (CtInt32)P);
    EXPECT_EQ(CvContentsFindOffset(k, b), (CtInt32)P + 4);
    EXPECT_EQ(CvContentsFindOffset(k, c), (CtInt32)P + 8);
    EXPECT_EQ(CvContentsFindOffset(k, d), (CtInt32)P + 12);
    EXPECT_EQ(CvContentsFindOffset(k, h), (CtInt32)P + 16);
    // P + 18 bytes rounded up to the largest element, a pointer.
    EXPECT_EQ(k->layout[1]->block_size, (P + 18 + P - 1) / P * P);
  }
  {
    CtProp list[] = {b, x, h};
    CtContents k = CvContentsMatch(3, list);
    // Pointer (index 2) then double (49) form the 8-byte class.
    EXPECT_EQ(CvContentsFindOffset(k, CV_PROP_POLY_VREFS), 0);
    EXPECT_EQ(CvContentsFindOffset(k, x), (CtInt32)P);
    EXPECT_EQ(CvContentsFindOffset(k, b), (CtInt32)P + 8);
    EXPECT_EQ(CvContentsFindOffset(k, h), (CtInt32)P + 12);
    EXPECT_EQ(k->layout[1]->block_size, (CtNat32)(P + 16));
  }
}

TEST_F(PropsTest, ContentsAreInternedAndSharedBetweenPrimitives) {
  CtProp l1[] = {CV_PROP_VERT_NORMAL, CV_PROP_POLY_PLANE, CV_PROP_PRIM_BOUNDS};
  CtProp l2[] = {CV_PROP_PRIM_BOUNDS, CV_PROP_VERT_NORMAL, CV_PROP_POLY_PLANE};
  CtContents c1 = CvContentsMatch(3, l1), c2 = CvContentsMatch(3, l2);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1, c2);
  CtPrim p = CvPrimitiveCreate(c1, CV_PRIM_TYPE_POLY);
  CtPrim q = CvPrimitiveCreate(c2, CV_PRIM_TYPE_MESH);
  EXPECT_EQ(CvPrimitiveGetContents(p), CvPrimitiveGetContents(q));
  // Union and subtract come back to the same record.
  CtProp extra[] = {CV_PROP_VERT_COLOUR};
  CtContents u = CvContentsUnion(c1, 1, extra);
  EXPECT_NE(u, c1);
  EXPECT_EQ(CvContentsSubtract(u, 1, extra), c1);
  EXPECT_EQ(CvContentsUnionContents(CvContentsGetDefault(), u, CV_GEOM_ENTITY_ALL), u);
  EXPECT_TRUE(CvContentsIsSubset(c1, u, CV_GEOM_ENTITY_ALL));
  EXPECT_FALSE(CvContentsIsSubset(u, c1, CV_GEOM_ENTITY_ALL));
  EXPECT_TRUE(CvContentsIsSubset(u, c1, CV_GEOM_ENTITY_PRIM | CV_GEOM_ENTITY_POLY));
  EXPECT_EQ(CvContentsFindOffset(c1, CV_PROP_VERT_COLOUR), -1);
  EXPECT_EQ(CvContentsFindOffset(nullptr, CV_PROP_VERT_WORLD), -1);
  // Every property, entity by entity, in index order.
  CtNat32 n = 0;
  CtProp *list = nullptr;
  ASSERT_EQ(CvPropertiesMatch(c1, &n, &list), 0u);
  std::vector<CtProp> got(list, list + n);
  std::vector<CtProp> want = {CV_PROP_PRIM_NEXT, CV_PROP_PRIM_BOUNDS, CV_PROP_POLY_VREFS,
                              CV_PROP_POLY_PLANE, CV_PROP_EDGE_NEXT, CV_PROP_EDGE_FLAGS,
                              CV_PROP_EDGE_VREFS, CV_PROP_EDGE_VREFSCLIP, CV_PROP_VERT_WORLD,
                              CV_PROP_VERT_NEXT, CV_PROP_VERT_NORMAL};
  EXPECT_EQ(got, want);
  CvPrimitiveDestroy(p);
  CvPrimitiveDestroy(q);
}

TEST_F(PropsTest, AbsentVertexPropertyReadsZerosAndSettingItExtendsTheContents) {
  CtPrim p = polygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
  ASSERT_NE(p, nullptr);
  CtVert v = verts(p)[1];
  CtData d;
  ASSERT_EQ(CvVertexGetProperty(p, v, CV_PROP_VERT_COLOUR, &d), 0u);
  EXPECT_EQ(CvDataGetType(&d), CV_TYPE_FLOAT_PTR);
  const float *zero = CvDataGetFloatPtr(&d);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_EQ(zero[1], 0.0f);
  EXPECT_EQ(zero[2], 0.0f);

  CtContents before = CvPrimitiveGetContents(p);
  float red[3] = {1, 0.5f, 0.25f};
  CvDataSetGenericPtr(&d, red);
  ASSERT_EQ(CvVertexSetProperty(p, v, CV_PROP_VERT_COLOUR, &d), 0u);
  EXPECT_NE(CvPrimitiveGetContents(p), before);
  EXPECT_GE(CvContentsFindOffset(CvPrimitiveGetContents(p), CV_PROP_VERT_COLOUR), 0);
  // The vertex moved with the primitive; the moved second vertex has the colour.
  std::vector<CtVert> vs = verts(p);
  ASSERT_EQ(vs.size(), 3u);
  const float *c = (const float *)vert_prop(p, vs[1], CV_PROP_VERT_COLOUR);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 0.5f);
  EXPECT_EQ(c[2], 0.25f);
  EXPECT_EQ(world(p, vs[1]), (P3{1, 0, 0}));
  const float *c0 = (const float *)vert_prop(p, vs[0], CV_PROP_VERT_COLOUR);
  EXPECT_EQ(c0[0], 0.0f);
  // The polygon still references the moved vertices and knows its primitive.
  CtPoly poly = polys(p)[0];
  EXPECT_EQ(poly_verts(p, poly), vs);
  EXPECT_EQ(*(CtPrim *)poly_prop(p, poly, CV_PROP_POLY_PRIM), p);
  CvPrimitiveDestroy(p);
}

} // namespace

namespace {

// Every warning the geometry module posts comes out of the kernel's own
// formatter as its shipped text, with no directive left unfilled ("?").
TEST_F(PropsTest, ShippedTextsFormatEveryWarningPosted) {
  const char *dir = getenv("CV_DIR");
  ASSERT_NE(dir, nullptr);
  const std::string tmp_dir = cvtest::test_tmp_dir();
  const char *tmp = tmp_dir.c_str();
  FILE *messages = fopen((std::string(dir) + "/messages/english/diagnos").c_str(), "r");
  ASSERT_NE(messages, nullptr);
  std::string out_path = std::string(tmp) + "/geom-diagnostics.txt";
  FILE *out = fopen(out_path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  CtData d;
  CvDataSetGenericPtr(&d, messages);
  ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &d), 0u);
  CvDataSetGenericPtr(&d, out);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)ss_diag_format), 0u);

  CvVertexDeclareProperty("m point", CV_TYPE_POINT, 1);       // 358
  CvVertexDeclareProperty("m none", CV_TYPE_FLOAT, 0);        // 359
  CvVertexDeclareProperty("m:far:1124", CV_TYPE_FLOAT, 1);    // 519
  CvPolygonDeclareProperty("cvgeom:area:521", CV_TYPE_FLOAT, 1); // 520
  CtPrim p = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY | CV_PRIM_FLAG_PROTECTED);
  CvPrimitiveDestroy(p);                                      // 483

  CvDataSetGenericPtr(&d, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d);
  CvControlSet(CV_CONTROL_MESSAGES_FILE, &d);
  fclose(out);
  fclose(messages);
  FILE *in = fopen(out_path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::vector<std::string> lines;
  char line[512];
  while (fgets(line, sizeof line, in)) lines.push_back(line);
  fclose(in);
  std::vector<std::string> heads = {"0358: ", "0359: ", "0519: ", "0520: ", "0483: "};
  ASSERT_EQ(lines.size(), heads.size());
  for (size_t k = 0; k < heads.size(); k++) {
    EXPECT_EQ(lines[k].substr(0, 6), heads[k]) << lines[k];
    EXPECT_EQ(lines[k].find('?'), std::string::npos) << lines[k];
  }
  EXPECT_NE(lines[3].find(" 9 "), std::string::npos) << lines[3]; // index 9 of entity 2
  pg_set_flags(p, CV_PRIM_TYPE_POLY);
  CvPrimitiveDestroy(p);
}

} // namespace
