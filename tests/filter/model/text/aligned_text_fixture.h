// The fixture of the layout tests: a viewer whose renderer records what the
// text group submits, read back in world coordinates.
#pragma once

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "filter/framework/Q3FrameworkTest.h"
#include "filter/framework/ViewerRig.h"
#include "filter/model/text/text_test_support.h"
#include "qd3d/q3_recording_renderer.h"

namespace texttest {

// The world position of a local point under a row-vector matrix.
inline TQ3Point3D ToWorld(const TQ3Point3D& p, const TQ3Matrix4x4& m) {
  const float* r[4] = {m.value[0], m.value[1], m.value[2], m.value[3]};
  return {p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0] + r[3][0],
          p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1] + r[3][1],
          p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2] + r[3][2]};
}

class AlignedText : public Q3FrameworkTest {
 protected:
  void SetUp() override {
    Q3FrameworkTest::SetUp();
    const TQ3ObjectType types[] = {kQ3GeometryTypeTriangle, kQ3GeometryTypePolyLine};
    recordingClass_ = Q3RecordingRenderer_Register("Test:AlignedText", nullptr, types, 2, &type_);
    ASSERT_NE(recordingClass_, nullptr);
    renderer_ = Q3Renderer_NewFromType(type_);
    ASSERT_NE(renderer_, nullptr);
    rig_ = std::make_unique<ViewerRig>(8, 8);
    rig_->viewer.SetRenderer(renderer_);
  }
  void TearDown() override {
    rig_.reset();
    Q3Object_Dispose(renderer_);
    EXPECT_EQ(Q3RecordingRenderer_Unregister(recordingClass_), kQ3Success);
    Q3FrameworkTest::TearDown();
  }

  // Every point the renderer receives for the group, in world coordinates,
  // one list per piece of geometry.
  std::vector<std::vector<TQ3Point3D>> WorldPoints(const DObject& group) {
    Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer_);
    log->clear();
    TQ3ViewObject view = rig_->viewer.GetQ3Object();
    EXPECT_EQ(Q3View_StartRendering(view), kQ3Success);
    EXPECT_EQ(Q3Object_Submit(group.GetQ3Object(), view), kQ3Success);
    EXPECT_EQ(Q3View_EndRendering(view), kQ3ViewStatusDone);
    std::vector<std::vector<TQ3Point3D>> out;
    for (const Q3RecordedCall* call : log->geometry()) {
      auto& piece = out.emplace_back();
      for (const TQ3Point3D& p : call->points) piece.push_back(ToWorld(p, call->localToWorld));
    }
    return out;
  }

  // One object the text group holds after its style: the points of its
  // pieces of geometry in their own coordinates and the matrix that takes
  // them into the world (the same for every piece of a placed character).
  struct PlacedMember {
    TQ3Matrix4x4 localToWorld{};
    std::vector<TQ3Point3D> local;
  };
  std::vector<PlacedMember> PlacedMembers(const DObject& group) {
    std::vector<PlacedMember> out;
    Members m(group.GetQ3Object());
    for (std::size_t k = 2; k < m.size(); ++k) {
      Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer_);
      log->clear();
      TQ3ViewObject view = rig_->viewer.GetQ3Object();
      EXPECT_EQ(Q3View_StartRendering(view), kQ3Success);
      EXPECT_EQ(Q3Object_Submit(m[k], view), kQ3Success);
      EXPECT_EQ(Q3View_EndRendering(view), kQ3ViewStatusDone);
      PlacedMember& placed = out.emplace_back();
      for (const Q3RecordedCall* call : log->geometry()) {
        if (placed.local.empty()) placed.localToWorld = call->localToWorld;
        placed.local.insert(placed.local.end(), call->points.begin(), call->points.end());
      }
    }
    return out;
  }

  // The smallest and largest world x of everything drawn.
  std::pair<float, float> XRange(const DObject& group) {
    float lo = INFINITY, hi = -INFINITY;
    for (const auto& piece : WorldPoints(group))
      for (const TQ3Point3D& p : piece) lo = std::fmin(lo, p.x), hi = std::fmax(hi, p.x);
    return {lo, hi};
  }

  Outlines outlines;
  TQ3XObjectClass recordingClass_ = nullptr;
  TQ3ObjectType type_ = 0;
  TQ3RendererObject renderer_ = nullptr;
  std::unique_ptr<ViewerRig> rig_;
};

} // namespace texttest
