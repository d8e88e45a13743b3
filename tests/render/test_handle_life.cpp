// Handles used only while their objects live and as what they are, through
// the kernel API: an object destroyed while a list, a group or a material
// holds it leaves every holder and the next frame draws without it; a
// destroy of a dead object or of another kind is refused with a status;
// rings that do not close are refused, and a vertex ring dies whole or not
// at all; and from inside a frame's interrupt check, a nested execute, the
// kernel's stop and a destroy of what the frame reads are refused while
// the frame goes on.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>

#include "cv_expand.h"
#include "core/ss_handle.h"
#include "cv_light.h"
#include "image/id_driver.h"
#include "render_fixture.h"

namespace {

using rtest::RenderTest;
using rtest::V3;

const V3 kCorner[3] = {{2, 2, 0}, {14, 2, 0}, {2, 14, 0}};
const std::vector<CtNat8> kRed = {255, 0, 0}, kBlack = {0, 0, 0};

class HandleLife : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    set_view(32, 24);
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    CvLightListSet(nullptr);
    RenderTest::TearDown();
  }
  // Posted 484 (no live object), 485 (refused in a frame), 486 (a ring
  // that does not close) or 482 (a node of another ring).
  static int count_posted(CtInt32 number) {
    int n = 0;
    for (const rtest::Posted &p : posted()) n += p.number == number;
    return n;
  }
  static CtShader point_light() {
    CtShader light = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    EXPECT_NE(light, nullptr);
    return light;
  }
};

// Each row makes a red triangle at (4, 20) held some way, destroys what
// the row names, and renders: the frame succeeds and the pixel is the
// background's, or the triangle's where the row destroyed only the lights.
TEST_F(HandleLife, AnObjectDestroyedWhileHeldLeavesEveryHolder) {
  enum What { PRIM, SCENE, LIGHT, LIGHTS };
  struct Row {
    std::string name;
    bool in_group;
    What destroyed;
    std::vector<CtNat8> pixel;
  };
  const Row rows[] = {
      {"a primitive in the scene list", false, PRIM, kBlack},
      {"a primitive in a group in the scene list", true, PRIM, kBlack},
      {"the scene list's ring", false, SCENE, kBlack},
      {"a light in the active light list", false, LIGHT, kRed},
      {"the active light list's ring with its light", false, LIGHTS, kRed},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    CtPrim t = triangle(kCorner, CtColour{1, 0, 0});
    CtPrim shown = t;
    if (row.in_group) {
      CtPref members = CvPrimitiveReferenceCreate(t);
      shown = CvPrimitiveCreateGroup(members);
      ASSERT_NE(shown, nullptr);
      ASSERT_EQ(CvPrimitiveReferenceDestroy(members, CV_FALSE), 0u);
    }
    CtPref scene = CvPrimitiveReferenceCreate(shown);
    ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
    CtShader light = point_light();
    CtSref lights = CvShaderReferenceCreate(light);
    ASSERT_EQ(CvLightListSet(lights), 0u);
    ASSERT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
    EXPECT_EQ(pixel8(4, 20), kRed);

    posted().clear();
    switch (row.destroyed) {
    case PRIM: EXPECT_EQ(CvPrimitiveDestroy(t), 0u); break;
    case SCENE:
      EXPECT_EQ(CvPrimitiveReferenceDestroy(scene, CV_FALSE), 0u);
      EXPECT_EQ(CvPrimitiveListGet(), nullptr);
      break;
    case LIGHT: EXPECT_EQ(CvShaderDestroy(light), 0u); break;
    case LIGHTS:
      EXPECT_EQ(CvShaderReferenceDestroy(lights, CV_TRUE), 0u);
      EXPECT_EQ(CvLightListGet(), nullptr);
      break;
    }
    EXPECT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
    EXPECT_EQ(pixel8(4, 20), row.pixel);
    EXPECT_EQ(count_posted(484) + count_posted(485) + count_posted(486), 0);

    // What the row destroyed is refused a second time; the rest goes back.
    CvPrimitiveListSet(nullptr);
    CvLightListSet(nullptr);
    const bool light_gone = row.destroyed == LIGHT || row.destroyed == LIGHTS;
    EXPECT_EQ(CvPrimitiveDestroy(t), row.destroyed == PRIM ? CV_STATUS_WARNING_ARGUMENT : 0u);
    EXPECT_EQ(CvShaderDestroy(light), light_gone ? CV_STATUS_WARNING_ARGUMENT : 0u);
    EXPECT_EQ(CvPrimitiveReferenceDestroy(scene, CV_FALSE),
              row.destroyed == SCENE ? CV_STATUS_WARNING_ARGUMENT : 0u);
    EXPECT_EQ(CvShaderReferenceDestroy(lights, CV_FALSE),
              row.destroyed == LIGHTS ? CV_STATUS_WARNING_ARGUMENT : 0u);
    EXPECT_EQ(CvPrimitiveDestroy(shown), row.in_group ? 0u : CV_STATUS_WARNING_ARGUMENT);
  }
}

// A destroy given what is no live object of its kind answers the
// argument status and frees nothing; the object of another kind lives on.
// Seeded runs of holds taken, moved and dropped among many primitives,
// materials and ring nodes, with materials and primitives destroyed while
// held and their memory handed to the next create: after every step each
// live primitive names a live material, each live node a live primitive or
// nothing, and a material counts as held exactly while a live primitive
// names it.
TEST_F(HandleLife, ManyHoldsOfManyObjectsLeaveNoHolderNamingTheDead) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<CtMaterial> materials;
    std::vector<CtPrim> prims;
    std::vector<CtGref> nodes;
    for (int k = 0; k < 12; k++) materials.push_back(CvMaterialCreate());
    auto make = [&] {
      CtPrim p = triangle(kCorner, CtColour{1, 0, 0});
      EXPECT_EQ(CvPrimitiveSetMaterial(p, materials[pick(materials.size())]), 0u);
      return p;
    };
    for (int k = 0; k < 40; k++) prims.push_back(make());
    // What a primitive reads once its material is gone.
    CtMaterial gone = CvMaterialCreate();
    CvPrimitiveSetMaterial(prims[0], gone);
    CvMaterialDestroy(gone);
    const CtMaterial fallback = CvPrimitiveGetMaterial(prims[0]);
    ASSERT_EQ(ss_handle_kind(fallback), SS_KIND_MATERIAL);
    for (int step = 0; step < 600; step++) {
      switch (pick(6)) {
      case 0:
        CvPrimitiveSetMaterial(prims[pick(prims.size())], materials[pick(materials.size())]);
        break;
      case 1: nodes.push_back(CvGenericReferenceCreate(prims[pick(prims.size())])); break;
      case 2:
        if (!nodes.empty())
          CvGenericReferenceSetItem(nodes[pick(nodes.size())], prims[pick(prims.size())]);
        break;
      case 3: { // a held material goes; a new one may take its place in memory
        CtMaterial &m = materials[pick(materials.size())];
        ASSERT_EQ(CvMaterialDestroy(m), 0u);
        m = CvMaterialCreate();
        break;
      }
      case 4: { // a held primitive goes, and a new one is made
        CtPrim &p = prims[pick(prims.size())];
        ASSERT_EQ(CvPrimitiveDestroy(p), 0u);
        p = make();
        break;
      }
      case 5:
        if (!nodes.empty()) {
          const size_t k = pick(nodes.size());
          ASSERT_EQ(CvGenericReferenceDestroy(nodes[k], nullptr), 0u);
          nodes.erase(nodes.begin() + (long)k);
        }
        break;
      }
      for (CtPrim p : prims) {
        CtMaterial m = CvPrimitiveGetMaterial(p);
        ASSERT_TRUE(m == fallback ||
                    std::find(materials.begin(), materials.end(), m) != materials.end())
            << "step " << step;
        ASSERT_EQ(ss_handle_kind(m), SS_KIND_MATERIAL) << "step " << step;
      }
      for (CtGref n : nodes) {
        ASSERT_EQ(ss_handle_kind(n), SS_KIND_REF) << "step " << step;
        ASSERT_TRUE(!n->item || std::find(prims.begin(), prims.end(), n->item) != prims.end())
            << "step " << step;
      }
      for (CtMaterial m : materials) {
        bool named = false;
        for (CtPrim p : prims) named = named || CvPrimitiveGetMaterial(p) == m;
        ASSERT_EQ(ss_handle_held(m), named) << "step " << step;
      }
    }
    for (CtGref n : nodes) EXPECT_EQ(CvGenericReferenceDestroy(n, nullptr), 0u);
    for (CtPrim p : prims) EXPECT_EQ(CvPrimitiveDestroy(p), 0u);
    for (CtMaterial m : materials) EXPECT_EQ(CvMaterialDestroy(m), 0u);
    EXPECT_EQ(count_posted(484) + count_posted(485) + count_posted(486), 0);
  }
}

// Seeded runs of tens of thousands of creates and destroys of objects kept
// in the kernel's pools (materials, transforms, ring nodes) and on the heap
// (views, free lists), nodes naming objects of any of those kinds, with the
// memory of what was destroyed handed to the next create of any kind:
// every live object answers as its kind, every node names a live object or
// nothing, and a destroy given an address whose object is gone (and no
// live one was made there since) is refused and destroys nothing.
TEST_F(HandleLife, SeededLivesOfManyObjectsAnswerAsTheyLive) {
  enum Kind { kMaterial, kTransform, kNode, kView, kList, kKinds };
  const SsKind kinds[kKinds] = {SS_KIND_MATERIAL, SS_KIND_TRANSFORM, SS_KIND_REF, SS_KIND_VIEW,
                                SS_KIND_FREE_LIST};
  struct Made {
    void *at;
    Kind kind;
  };
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<Made> live;
    std::unordered_set<const void *> live_at;
    std::vector<void *> gone;
    auto destroy = [](const Made &m) -> CtStatus {
      switch (m.kind) {
      case kMaterial: return CvMaterialDestroy((CtMaterial)m.at);
      case kTransform: return CvTransformDestroy((CtTransform)m.at);
      case kNode: return CvGenericReferenceDestroy((CtGref)m.at, nullptr);
      case kView: return CvViewDestroy((CtView)m.at);
      default: return CvFreeListDestroy((CtFreeList)m.at);
      }
    };
    auto make = [&](Kind kind) -> void * {
      switch (kind) {
      case kMaterial: return CvMaterialCreate();
      case kTransform: return CvTransformCreate();
      case kNode:
        return CvGenericReferenceCreate(live.empty() ? nullptr : live[pick(live.size())].at);
      case kView: return CvViewCreate();
      default: return CvFreeListCreate(0x7f0100 + (CtNat32)pick(64), 8 + 8 * (CtNat32)pick(8));
      }
    };
    auto is_live = [&](const void *p) { return live_at.count(p) != 0; };
    auto verify = [&](int step) {
      for (const Made &m : live) {
        ASSERT_EQ(ss_handle_kind(m.at), kinds[m.kind]) << "step " << step;
        if (m.kind == kNode) {
          const void *item = ((CtGref)m.at)->item;
          ASSERT_TRUE(!item || is_live(item)) << "step " << step;
        }
      }
      for (void *p : gone) {
        if (is_live(p)) continue;
        for (int kind = 0; kind < kKinds; kind++)
          ASSERT_NE(destroy({p, (Kind)kind}), CV_STATUS_OK) << "step " << step << " kind " << kind;
      }
    };
    const int steps = 24000;
    Kind wave = kMaterial;
    for (int step = 0; step < steps; step++) {
      // Waves of mostly creates, then mostly destroys, each of mostly one
      // kind, so that what one kind left is soon taken by another.
      if (step % 1500 == 0) wave = (Kind)pick(kKinds);
      const bool grow = pick(100) < ((step / 1500) % 2 == 0 ? 80u : 25u);
      if (grow || live.empty()) {
        const Kind kind = pick(4) ? wave : (Kind)pick(kKinds);
        void *p = make(kind);
        ASSERT_NE(p, nullptr);
        live.push_back({p, kind});
        live_at.insert(p);
      } else {
        const size_t k = pick(live.size());
        const Made m = live[k];
        live[k] = live.back();
        live.pop_back();
        live_at.erase(m.at);
        ASSERT_EQ(destroy(m), CV_STATUS_OK) << "step " << step;
        gone.push_back(m.at);
      }
      if (step % 4000 == 3999) verify(step);
      if (HasFatalFailure()) return;
      // The refusals of the checks are diagnostics the run expects.
      if (step % 4000 == 3999) posted().clear();
    }
    for (const Made &m : live) {
      ASSERT_EQ(destroy(m), CV_STATUS_OK);
      gone.push_back(m.at);
    }
    live.clear();
    live_at.clear();
    verify(steps);
    posted().clear();
  }
}

TEST_F(HandleLife, ADestroyOfNoLiveObjectOfItsKindIsRefused) {
  struct Row {
    std::string name;
    std::function<CtStatus()> first, again;
    CtStatus refused;
  };
  CtView view = CvViewCreate();
  CtView other = CvViewCreate();
  CtPrim prim = triangle(kCorner, CtColour{1, 0, 0});
  CtMaterial material = CvMaterialCreate();
  CtShader colour = CvMaterialGetShader(material, CV_SHADER_CLASS_COLOUR);
  CtTransform transform = CvTransformCreate();
  CtFreeList list = CvFreeListCreate(0x7f0001, 16);
  CtShader light = point_light();
  const Row rows[] = {
      {"a view twice", [&] { return CvViewDestroy(view); }, [&] { return CvViewDestroy(view); },
       CV_STATUS_WARNING_ARGUMENT},
      {"a view as a primitive", [&] { return CvPrimitiveDestroy((CtPrim)other); },
       [&] { return CvViewDestroy(other); }, CV_STATUS_OK},
      {"a primitive twice", [&] { return CvPrimitiveDestroy(prim); },
       [&] { return CvPrimitiveDestroy(prim); }, CV_STATUS_WARNING_ARGUMENT},
      {"a material's shader twice", [&] { return CvShaderDestroy(colour); },
       [&] { return CvShaderDestroy(colour); }, CV_STATUS_WARNING_ARGUMENT},
      {"a transform twice", [&] { return CvTransformDestroy(transform); },
       [&] { return CvTransformDestroy(transform); }, CV_STATUS_ERROR_ARGUMENT},
      {"a free list twice", [&] { return CvFreeListDestroy(list); },
       [&] { return CvFreeListDestroy(list); }, CV_STATUS_WARNING_ARGUMENT},
      {"a light as a material", [&] { return CvMaterialDestroy((CtMaterial)light); },
       [&] { return CvShaderDestroy(light); }, CV_STATUS_OK},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const CtStatus first = row.first();
    // A row whose first call names another kind is refused there; the
    // object then goes by its own destroy.
    EXPECT_EQ(first, row.refused == CV_STATUS_OK ? CV_STATUS_WARNING_ARGUMENT : CV_STATUS_OK);
    EXPECT_EQ(row.again(), row.refused);
  }
  // The material let go of the shader destroyed under it.
  EXPECT_EQ(CvMaterialGetShader(material, CV_SHADER_CLASS_COLOUR), nullptr);
  EXPECT_EQ(CvMaterialDestroy(material), 0u);
}

// A primitive named twice in one list, or in two lists, is destroyed once
// with them; a node of one ring is not linked into another; a ring that
// does not come back to its head is refused wherever it is walked.
TEST_F(HandleLife, RingsAreWalkedOnlyWhenTheyClose) {
  CtPrim t = triangle(kCorner, CtColour{1, 0, 0});
  CtPrim twice[2] = {t, t};
  EXPECT_EQ(CvPrimitiveReferenceDestroy(CvPrimitiveListCreate(2, twice), CV_TRUE), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(t), CV_STATUS_WARNING_ARGUMENT);

  t = triangle(kCorner, CtColour{1, 0, 0});
  CtPref l1 = CvPrimitiveListCreate(1, &t), l2 = CvPrimitiveListCreate(1, &t);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(l1, CV_TRUE), 0u);
  EXPECT_EQ(CvPrimitiveReferenceGetPrim(l2), nullptr);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(l2, CV_TRUE), 0u);

  CtPrim s = triangle(kCorner, CtColour{0, 1, 0});
  CtPref a = CvPrimitiveReferenceCreate(s), b = CvPrimitiveReferenceCreate(s);
  CtPref c =
      CvPrimitiveReferenceAppend(CvPrimitiveReferenceCreate(s), CvPrimitiveReferenceCreate(s));
  posted().clear();
  CvGenericReferenceSetNext(a, c); // c's ring holds two others
  EXPECT_EQ(CvGenericReferenceGetNext(a), a);
  EXPECT_EQ(count_posted(482), 1);

  // a -> b -> b: the walk from a never comes back.
  CvGenericReferenceSetNext(a, b);
  EXPECT_EQ(CvPrimitiveListSet(a), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvPrimitiveListGet(), nullptr);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(a, CV_FALSE), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvPrimitiveReferenceCopy(a, CV_FALSE), nullptr);
  EXPECT_EQ(count_posted(486), 3);
  CvGenericReferenceSetNext(b, a); // closed again
  EXPECT_EQ(CvPrimitiveListSet(a), 0u);
  EXPECT_EQ(CvPrimitiveListSet(nullptr), 0u);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(a, CV_FALSE), 0u);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(c, CV_TRUE), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(s), CV_STATUS_WARNING_ARGUMENT);
}

// A vertex ring dies whole or not at all: a walk that does not come back
// to its head leaves every node living, a node something holds leaves its
// holder, and the scene list that names a node of the ring is emptied.
TEST_F(HandleLife, AVertexRingDiesWholeOrNotAtAll) {
  int vertices[3] = {0, 0, 0};
  auto ring_of_three = [&](CtVref nodes[3]) {
    for (int k = 0; k < 3; k++) nodes[k] = CvVertexReferenceCreate((CtVert)&vertices[k]);
    CvVertexReferenceAppend(CvVertexReferenceAppend(nodes[0], nodes[1]), nodes[2]);
    ASSERT_EQ(CvGenericReferenceGetNext(nodes[2]), nodes[0]);
  };
  auto living = [](const CtVref nodes[3]) {
    int n = 0;
    for (int k = 0; k < 3; k++) n += CvGenericReferenceDebug(nodes[k]) == 0;
    return n;
  };

  CtVref nodes[3];
  ring_of_three(nodes);
  CvGenericReferenceSetNext(nodes[2], nodes[1]); // 0 -> 1 -> 2 -> 1: never back to 0
  posted().clear();
  EXPECT_EQ(CvVertexReferenceDestroy(nullptr, nodes[0], CV_FALSE), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(count_posted(486), 1);
  EXPECT_EQ(living(nodes), 3);
  EXPECT_EQ(CvGenericReferenceGetItem(nodes[0]), &vertices[0]);
  CvGenericReferenceSetNext(nodes[2], nodes[0]); // closed again
  EXPECT_EQ(CvVertexReferenceDestroy(nullptr, nodes[0], CV_FALSE), 0u);
  EXPECT_EQ(living(nodes), 0);

  // A dead node met after two that died already brings those back: the
  // ring stays as it was, items and all.
  CtVref tail[2] = {CvVertexReferenceCreate((CtVert)&vertices[0]),
                    CvVertexReferenceCreate((CtVert)&vertices[1])};
  CvVertexReferenceAppend(tail[0], tail[1]);
  CtVref lone = CvVertexReferenceCreate((CtVert)&vertices[2]);
  CvGenericReferenceSetNext(tail[1], lone); // tail[0] -> tail[1] -> lone -> lone
  ASSERT_EQ(CvGenericReferenceGetNext(tail[1]), lone);
  ASSERT_EQ(CvGenericReferenceDestroy(lone, nullptr), 0u);
  posted().clear();
  EXPECT_EQ(CvVertexReferenceDestroy(nullptr, tail[0], CV_FALSE), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(count_posted(484), 1);
  EXPECT_EQ(CvGenericReferenceDebug(tail[0]), 0u);
  EXPECT_EQ(CvGenericReferenceDebug(tail[1]), 0u);
  EXPECT_EQ(CvGenericReferenceGetItem(tail[0]), &vertices[0]);
  EXPECT_EQ(CvGenericReferenceGetItem(tail[1]), &vertices[1]);
  CvGenericReferenceSetNext(tail[1], tail[0]); // closed again
  EXPECT_EQ(CvVertexReferenceDestroy(nullptr, tail[0], CV_FALSE), 0u);
  EXPECT_EQ(CvGenericReferenceDebug(tail[1]), CV_STATUS_WARNING_ARGUMENT);

  ring_of_three(nodes);
  CtGref holder = CvGenericReferenceCreate(nodes[1]);
  EXPECT_EQ(CvVertexReferenceDestroy(nullptr, nodes[2], CV_FALSE), 0u);
  EXPECT_EQ(living(nodes), 0);
  EXPECT_EQ(CvGenericReferenceGetItem(holder), nullptr);
  EXPECT_EQ(CvGenericReferenceDestroy(holder, nullptr), 0u);

  CtPrim t = triangle(kCorner, CtColour{1, 0, 0});
  CtPref scene = CvPrimitiveReferenceCreate(t);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  EXPECT_EQ(CvVertexReferenceDestroy(nullptr, scene, CV_FALSE), 0u);
  EXPECT_EQ(CvPrimitiveListGet(), nullptr);
  EXPECT_EQ(CvGenericReferenceDebug(scene), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvPrimitiveDestroy(t), 0u);
}

// What the interrupt check does from inside a frame, and what it answers.
struct InFrame {
  std::function<CtStatus()> act;
  CtStatus answered = 0;
  int calls = 0;
};
InFrame *g_in_frame = nullptr;

CtStatus act_in_frame(void) {
  if (g_in_frame && g_in_frame->calls++ == 0) g_in_frame->answered = g_in_frame->act();
  return 0;
}

TEST_F(HandleLife, WhatAFrameReadsIsNotChangedFromInsideIt) {
  CtView view = CvViewCreate();
  ASSERT_EQ(CvViewSet(view), 0u);
  set_view(32, 24);
  CtPrim t = triangle(kCorner, CtColour{1, 0, 0});
  CtPref scene = CvPrimitiveReferenceCreate(t);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  CtShader light = point_light();
  CtSref lights = CvShaderReferenceCreate(light);
  ASSERT_EQ(CvLightListSet(lights), 0u);
  CtMaterial material = CvPrimitiveGetMaterial(t);
  CtTransform transform = CvTransformCreate();
  ASSERT_EQ(CvPrimitiveSetTransform(t, transform), 0u);
  CtShader background = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "plain");
  ASSERT_EQ(CvBackgroundSet(background), 0u);
  const std::string written = ::testing::TempDir() + "handle_life_diagnostics.txt";
  FILE *file = CvFileOpen(written.c_str(), CV_FILE_WRITE);
  ASSERT_NE(file, nullptr);
  CtData value;
  CvDataSetGenericPtr(&value, file);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value), 0u);
  CtFunction check = (CtFunction)act_in_frame;
  ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check), 0u);

  struct Row {
    std::string name;
    std::function<CtStatus()> act;
    CtStatus answered = CV_STATUS_WARNING_ARGUMENT;
  };
  const Row rows[] = {
      {"a nested render", [] { return CvExecute(CV_EXECUTE_REN_FLAT); }},
      {"the kernel's stop", [] { return ss_system_close(); }},
      {"the scene list set to null", [] { return CvPrimitiveListSet(nullptr); }},
      {"the light list set to null", [] { return CvLightListSet(nullptr); }},
      {"the scene list destroyed", [&] { return CvPrimitiveReferenceDestroy(scene, CV_FALSE); }},
      {"a primitive of the scene destroyed", [&] { return CvPrimitiveDestroy(t); }},
      {"a light of the list destroyed", [&] { return CvShaderDestroy(light); }},
      {"the current view destroyed", [&] { return CvViewDestroy(view); }},
      {"the current view's resolution set", [&] { return CvViewSetResolution(view, 8, 6, 1); }},
      {"the working view's resolution set", [] { return CvViewSetResolution(nullptr, 8, 6, 1); }},
      {"the current view moved", [&] { return CvViewZoom(view, 2); }},
      {"the drawn primitive's material destroyed", [&] { return CvMaterialDestroy(material); }},
      {"the drawn primitive's transform destroyed", [&] { return CvTransformDestroy(transform); },
       CV_STATUS_ERROR_ARGUMENT},
      {"the background shader destroyed", [&] { return CvShaderDestroy(background); }},
      {"the background set to nothing", [] { return CvBackgroundSet(nullptr); }},
      {"the diagnostic file closed", [&] { return CvFileClose(file); }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    InFrame in_frame{row.act};
    g_in_frame = &in_frame;
    posted().clear();
    EXPECT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
    g_in_frame = nullptr;
    EXPECT_GT(in_frame.calls, 0);
    EXPECT_EQ(in_frame.answered, row.answered);
    EXPECT_EQ(count_posted(485), 1);
    EXPECT_EQ(pixel8(4, 20), kRed);
    EXPECT_EQ(CvPrimitiveListGet(), scene);
    EXPECT_EQ(CvLightListGet(), lights);
    EXPECT_EQ(CvPrimitiveGetMaterial(t), material);
    EXPECT_EQ(CvBackgroundGet(), background);
  }
  // Once the frame is over, the same calls are made.
  EXPECT_EQ(CvFileClose(file), 0u);
  EXPECT_EQ(CvBackgroundSet(nullptr), 0u);
  EXPECT_EQ(CvShaderDestroy(background), 0u);
  EXPECT_EQ(CvTransformDestroy(transform), 0u);
  EXPECT_EQ(CvPrimitiveListSet(nullptr), 0u);
  EXPECT_EQ(CvLightListSet(nullptr), 0u);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(scene, CV_TRUE), 0u);
  EXPECT_EQ(CvShaderReferenceDestroy(lights, CV_TRUE), 0u);
  EXPECT_EQ(CvViewDestroy(view), 0u);
}

// From inside a frame, seeded rings of the caller's own (1 to 40 nodes)
// are built, joined, taken apart and destroyed whatever the scene list's
// length (1 to 40 nodes), and every change that would join the scene list
// is refused.
TEST_F(HandleLife, RingsOfTheirOwnChangeInAFrameAndTheSceneListDoesNot) {
  CtView view = CvViewCreate();
  ASSERT_EQ(CvViewSet(view), 0u);
  set_view(32, 24);
  CtPrim t = triangle(kCorner, CtColour{1, 0, 0});
  CtFunction check = (CtFunction)act_in_frame;
  ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check), 0u);
  std::mt19937 random(962);
  std::uniform_int_distribution<int> length(1, 40);
  for (int round = 0; round < 12; round++) {
    const int scene_length = length(random), own_length = length(random);
    SCOPED_TRACE("scene " + std::to_string(scene_length) + " own " + std::to_string(own_length));
    CtPref scene = nullptr;
    for (int k = 0; k < scene_length; k++)
      scene = CvPrimitiveReferenceAppend(scene, CvPrimitiveReferenceCreate(t));
    ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
    CtPref own = nullptr;
    InFrame in_frame{[&]() -> CtStatus {
      for (int k = 0; k < own_length; k++) {
        CtPref next = CvPrimitiveReferenceAppend(own, CvPrimitiveReferenceCreate(t));
        if (!next) return CV_STATUS_FAILED;
        own = next;
      }
      CtPref node = nullptr;
      own = CvPrimitiveReferenceRemove(own, &node);
      if (!node || (own_length > 1) != (own != nullptr)) return CV_STATUS_FAILED;
      own = CvPrimitiveReferenceAppend(own, node); // put back
      // A vertex ring of its own is made and dies whole.
      int places[40];
      CtVref ring = nullptr;
      for (int k = 0; k < own_length; k++) {
        CtVref next = CvVertexReferenceAppend(ring, CvVertexReferenceCreate((CtVert)&places[k]));
        if (!next) return CV_STATUS_FAILED;
        ring = next;
      }
      if (CvVertexReferenceDestroy(t, ring, CV_FALSE) ||
          CvGenericReferenceDebug(ring) != CV_STATUS_WARNING_ARGUMENT || count_posted(484) != 1)
        return CV_STATUS_FAILED;
      posted().clear();
      // Joining the scene list, either way and at any node, is refused.
      CtPref last = scene; // the node before the list's own
      for (int k = 1; k < scene_length; k++) last = CvPrimitiveReferenceGetNext(last);
      const int before = count_posted(485);
      if (CvPrimitiveReferenceAppend(own, scene) || CvPrimitiveReferenceAppend(scene, own) ||
          CvPrimitiveReferenceAppend(own, last))
        return CV_STATUS_FAILED;
      CtPref scene_node = nullptr;
      if (CvPrimitiveReferenceRemove(scene, &scene_node) || scene_node) return CV_STATUS_FAILED;
      return count_posted(485) - before == 4 ? 0 : CV_STATUS_FAILED;
    }};
    g_in_frame = &in_frame;
    posted().clear();
    EXPECT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
    g_in_frame = nullptr;
    EXPECT_GT(in_frame.calls, 0);
    EXPECT_EQ(in_frame.answered, 0u);
    EXPECT_EQ(count_posted(485), 4);
    EXPECT_EQ(pixel8(4, 20), kRed);
    EXPECT_EQ(CvPrimitiveListGet(), scene);
    ASSERT_EQ(CvPrimitiveListSet(nullptr), 0u);
    EXPECT_EQ(CvPrimitiveReferenceRelease(own), 0u);
    EXPECT_EQ(CvPrimitiveReferenceRelease(scene), 0u);
  }
  EXPECT_EQ(CvViewDestroy(view), 0u);
}

} // namespace

// The world copy carries no transform on, and names the source's material
// and texture space as a holder of its own: a material destroyed while the
// copy lives leaves the copy reading the default, as the source does.
TEST_F(HandleLife, AWorldCopyHoldsTheSourcesLinksButNoTransform) {
  CtPrim p = triangle(kCorner, CtColour{1, 0, 0});
  CtMaterial m = CvMaterialCreate();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(CvPrimitiveSetMaterial(p, m), 0u);
  CtTransform t = CvTransformCreate();
  const CtDoubleVector v = {1, 2, 3};
  ASSERT_EQ(CvTransformTranslate(t, &v), 0u);
  CvPrimitiveSetTransform(p, t);
  CvTransformDestroy(t);
  CtPref list = CvPrimitiveExpand(p, nullptr, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->next, list);
  CtPrim c = (CtPrim)list->item;
  ASSERT_NE(c, p);
  EXPECT_EQ(CvPrimitiveGetTransform(c), nullptr);
  EXPECT_EQ(CvPrimitiveGetTransform(p), t);
  EXPECT_EQ(CvPrimitiveGetMaterial(c), m);
  EXPECT_EQ(CvPrimitiveGetTextureSpace(c), CvPrimitiveGetTextureSpace(p));
  ASSERT_EQ(CvMaterialDestroy(m), 0u);
  EXPECT_NE(CvPrimitiveGetMaterial(p), m);
  EXPECT_EQ(CvPrimitiveGetMaterial(c), CvPrimitiveGetMaterial(p));
  // The copy goes with its list; the source keeps its transform.
  EXPECT_EQ(CvPrimitiveReferenceRelease(list), 0u);
  EXPECT_EQ(CvPrimitiveGetTransform(p), t);
  EXPECT_EQ(CvPrimitiveDestroy(p), 0u);
}

// Each row names one kind of handle and the getters and setters that take
// it. Every call is made once with a destroyed object of the kind and once
// with a live object of another kind: each answers its failure value (a
// status, or null, zero or false from a getter) and posts 484 once, and
// reads nothing of the object. (Facet refinements: tests/facet. The
// getters the renderers call for every span, a primitive's flags,
// contents and material and a material's shader, are not checked.)
TEST_F(HandleLife, GettersAndSettersRefuseNoLiveObjectOfTheirKind) {
  using Call = std::pair<std::string, std::function<bool(void *)>>;
  struct Row {
    std::string kind;
    std::function<void *()> dead;
    std::vector<Call> calls;
  };
  CtView live_view = CvViewCreate();
  CtPrim live_prim = triangle(kCorner, CtColour{1, 0, 0});
  CtMaterial live_material = CvMaterialCreate();
  CtData d;
  CvDataSetNull(&d);
  CtMatrix m;
  CtNat32 x = 0, y = 0;
  CtDouble aspect = 0;
  CtColour c{0, 0, 0};
  // A link property set through the generic setter, naming h.
  auto set_link = [](CtPrim prim, CtProp prop, void *h) {
    void *named = h;
    CtData v;
    CvDataSetGenericPtr(&v, &named);
    return CvPrimitiveSetProperty(prim, prop, &v);
  };
  const CtMaterial material_before = CvPrimitiveGetMaterial(live_prim);
  const CtShader texspace_before = CvPrimitiveGetTextureSpace(live_prim);
  const Row rows[] = {
      {"primitive",
       [&]() -> void * {
         CtPrim p = triangle(kCorner, CtColour{1, 0, 0});
         EXPECT_EQ(CvPrimitiveDestroy(p), 0u);
         return p;
       },
       {{"GetProperty",
         [&](void *h) {
           return CvPrimitiveGetProperty((CtPrim)h, CV_PROP_PRIM_TRANSFORM, &d) != 0;
         }},
        {"SetProperty",
         [&](void *h) {
           return CvPrimitiveSetProperty((CtPrim)h, CV_PROP_PRIM_TRANSFORM, &d) != 0;
         }},
        {"SetSidedness", [](void *h) { return CvPrimitiveSetSidedness((CtPrim)h, CV_TRUE) != 0; }},
        {"SetMaterial",
         [&](void *h) { return CvPrimitiveSetMaterial((CtPrim)h, live_material) != 0; }},
        {"SetTransform", [](void *h) { return CvPrimitiveSetTransform((CtPrim)h, nullptr) != 0; }},
        {"GetTransform", [](void *h) { return CvPrimitiveGetTransform((CtPrim)h) == nullptr; }},
        {"GetFacetRefinement",
         [](void *h) { return CvPrimitiveGetFacetRefinement((CtPrim)h) == nullptr; }},
        {"GetFacetMode", [](void *h) { return CvPrimitiveGetFacetMode((CtPrim)h) == 0; }},
        {"Copy", [](void *h) { return CvPrimitiveCopy((CtPrim)h, nullptr) == nullptr; }}}},
      {"reference node",
       [&]() -> void * {
         CtPref r = CvPrimitiveReferenceCreate(nullptr);
         EXPECT_EQ(CvPrimitiveReferenceDestroy(r, CV_FALSE), 0u);
         return r;
       },
       {{"Append",
         [](void *h) { return CvPrimitiveReferenceAppend((CtPref)h, nullptr) == nullptr; }},
        {"Remove",
         [](void *h) {
           CtPref node = (CtPref)h;
           return CvPrimitiveReferenceRemove((CtPref)h, &node) == nullptr && node == nullptr;
         }},
        {"Debug", [](void *h) { return CvGenericReferenceDebug((CtGref)h) != 0; }}}},
      {"shader",
       [&]() -> void * {
         CtShader s = point_light();
         EXPECT_EQ(CvShaderDestroy(s), 0u);
         return s;
       },
       {{"Reset", [](void *h) { return CvShaderReset((CtShader)h) != 0; }},
        {"GetArg", [&](void *h) { return CvShaderGetArg((CtShader)h, "intensity", &d) != 0; }},
        {"SetColour", [&](void *h) { return CvShaderSetColour((CtShader)h, c) != 0; }},
        {"Copy", [](void *h) { return CvShaderCopy((CtShader)h) == nullptr; }},
        {"a material's slot",
         [&](void *h) { return CvMaterialSetShader(live_material, (CtShader)h) != 0; }},
        {"a primitive's texture-space property",
         [&](void *h) { return set_link(live_prim, CV_PROP_PRIM_TEXSPACE, h) != 0; }}}},
      {"material",
       [&]() -> void * {
         CtMaterial mat = CvMaterialCreate();
         EXPECT_EQ(CvMaterialDestroy(mat), 0u);
         return mat;
       },
       {{"Reset", [](void *h) { return CvMaterialReset((CtMaterial)h) != 0; }},
        {"GetAverageColour",
         [&](void *h) { return CvMaterialGetAverageColour((CtMaterial)h, &c) != 0; }},
        {"SetColour", [&](void *h) { return CvMaterialSetColour((CtMaterial)h, c) != 0; }},
        {"Copy", [](void *h) { return CvMaterialCopy((CtMaterial)h) == nullptr; }},
        {"a primitive's material property",
         [&](void *h) { return set_link(live_prim, CV_PROP_PRIM_MATERIAL, h) != 0; }}}},
      {"transform",
       [&]() -> void * {
         CtTransform t = CvTransformCreate();
         EXPECT_EQ(CvTransformDestroy(t), 0u);
         return t;
       },
       {{"GetMatrix", [&](void *h) { return CvTransformGetMatrix((CtTransform)h, m) != 0; }},
        {"IsReflective",
         [](void *h) { return CvTransformIsReflective((CtTransform)h) == CV_FALSE; }},
        {"Reset", [](void *h) { return CvTransformReset((CtTransform)h) != 0; }},
        {"Scale", [](void *h) { return CvTransformScale((CtTransform)h, 2, 2, 2) != 0; }},
        {"Concatenate",
         [](void *h) { return CvTransformConcatenate((CtTransform)h, nullptr) != 0; }},
        {"Copy", [](void *h) { return CvTransformCopy((CtTransform)h) == nullptr; }},
        {"a primitive's transform property",
         [&](void *h) { return set_link(live_prim, CV_PROP_PRIM_TRANSFORM, h) != 0; }}}},
      {"view",
       [&]() -> void * {
         CtView v = CvViewCreate();
         EXPECT_EQ(CvViewDestroy(v), 0u);
         return v;
       },
       {{"SetResolution", [](void *h) { return CvViewSetResolution((CtView)h, 8, 8, 1.0) != 0; }},
        {"GetResolution",
         [&](void *h) { return CvViewGetResolution((CtView)h, &x, &y, &aspect) != 0; }},
        {"SetClipping", [](void *h) { return CvViewSetClipping((CtView)h, 1, 10) != 0; }},
        {"Orbit", [](void *h) { return CvViewOrbit((CtView)h, 10, 10) != 0; }},
        {"Evaluate", [](void *h) { return CvViewEvaluate((CtView)h) != 0; }},
        {"Set", [](void *h) { return CvViewSet((CtView)h) != 0; }},
        {"Copy", [](void *h) { return CvViewCopy((CtView)h) == nullptr; }}}},
      {"free list",
       [&]() -> void * {
         CtFreeList l = CvFreeListCreate(0x7f0002, 16);
         EXPECT_EQ(CvFreeListDestroy(l), 0u);
         return l;
       },
       {{"ElementSize", [](void *h) { return CvFreeListElementSize((CtFreeList)h) == 0; }},
        {"Purge", [](void *h) { return CvFreeListPurge((CtFreeList)h) != 0; }}}},
      {"image",
       [&]() -> void * {
         CtImage i = CvImageCreate();
         EXPECT_EQ(CvImageDestroy(i), 0u);
         return i;
       },
       {{"a texture's image", [](void *h) { return CvTextureCreate((CtImage)h, 0) == nullptr; }},
        {"Destroy", [](void *h) { return CvImageDestroy((CtImage)h) != 0; }}}},
  };
  for (const Row &row : rows) {
    void *dead = row.dead();
    ASSERT_NE(dead, nullptr) << row.kind;
    void *other = row.kind == "view" ? (void *)live_prim : (void *)live_view;
    for (void *h : {dead, other})
      for (const Call &call : row.calls) {
        SCOPED_TRACE(row.kind + " " + call.first + (h == dead ? ", destroyed" : ", another kind"));
        const int before = count_posted(484);
        EXPECT_TRUE(call.second(h));
        EXPECT_EQ(count_posted(484), before + 1);
      }
  }
  // The live objects the calls were refused for are as they were.
  EXPECT_EQ(CvViewGetResolution(live_view, &x, &y, &aspect), 0u);
  EXPECT_NE(CvPrimitiveGetContents(live_prim), nullptr);
  EXPECT_EQ(CvPrimitiveGetMaterial(live_prim), material_before);
  EXPECT_EQ(CvPrimitiveGetTextureSpace(live_prim), texspace_before);
  EXPECT_EQ(CvPrimitiveGetTransform(live_prim), nullptr);
  EXPECT_EQ(CvMaterialDestroy(live_material), 0u);
  EXPECT_EQ(CvViewDestroy(live_view), 0u);
}
