// The view's path tools: the curve and shape tools of the model bound to the
// application. Every path the user draws or edits is a Bezier path model of
// the view's scene; every finished edit becomes the view's text path
// (SetDrawnPath) and rebuilds the text. Without a VKestrelView the tools
// leave the text alone.
//
// Tools 13 (drag a point), 14 (drag a handle), 15 (draw), 16 (ellipse),
// 17 (polygon), 18 (star), 19 (add a point) and 20 (delete a point).
#pragma once

#include <cstdint>

#include "framework/FailureCodes.h"
#include "model/curvetools/CurveDragTool.h"
#include "model/curvetools/CurveDrawTool.h"
#include "model/curvetools/CurvePointTools.h"
#include "model/curvetools/ShapeTools.h"

class VKestrelView;
class VCBezierCurveModel;

// A shape tool's release broadcasts this from the view (null parameter): the
// window selects the drag tool and resets the path tool buttons.
inline constexpr std::uint32_t kMessageShapeFinished =
    static_cast<std::uint32_t>(FourCharCode("rstA"));

// The path-editing tools (draw, drag, add and delete a point).
class VNurbsCurveManipulator {
public:
    virtual ~VNurbsCurveManipulator() = default;
};

class VNurbsCurDrawManipulator : public k3DNurbsCurDrawManipulator, public VNurbsCurveManipulator {
public:
    void CreateModel() override;
    bool AppendSegmentPoints(std::int32_t count, const KVector3D* points) override;
    bool ShowPoints(std::int32_t count, const KVector3D* points) override;
    bool ShowFeedback(std::int32_t count, DObject* const* objects) override;
    bool UpdateSegmentPoints(std::int32_t count, const KVector3D* points) override;
    void MouseDown(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;

private:
    VCBezierCurveModel* Model() const;
};

class VNurbsCurDragManipulator : public k3DNurbsCurDragManipulator, public VNurbsCurveManipulator {
public:
    VNurbsCurDragManipulator();
    void PrePick(const KToolEvent& event) override;
    void ApplyDelta(const KVector3D& delta) override;
    bool PickTargetPoint() override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
    bool Deactivate(WView* view) override;

protected:
    explicit VNurbsCurDragManipulator(std::int32_t cursorId);
    // The target's PickPoint(handles), after the pending point of a Bezier
    // target is weighed against the press.
    bool PickTargetPointOf(bool handles);

private:
    WPoint fPressPoint{};
};

class VNurbsCurHandleManipulator : public VNurbsCurDragManipulator {
public:
    VNurbsCurHandleManipulator();
    void ApplyDelta(const KVector3D& delta) override;
    bool PickTargetPoint() override;
};

class VNurbsCurAddPtManipulator : public k3DNurbsCurAddPtManipulator,
                                  public VNurbsCurveManipulator {
public:
    void FindModel() override;
    void LoadTangentPoints() override;
    bool AppendSegmentPoints(std::int32_t count, const KVector3D* points) override;
    bool PrependSegmentPoints(std::int32_t count, const KVector3D* points) override;
    bool InsertPointNear(const KVector3D& point) override;
    bool ShowPoints(std::int32_t count, const KVector3D* points) override;
    bool ShowFeedback(std::int32_t count, DObject* const* objects) override;
    bool UpdateFirstSegmentPoints(std::int32_t count, const KVector3D* points) override;
    bool UpdateSegmentPoints(std::int32_t count, const KVector3D* points) override;
    void MouseDown(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
    bool Deactivate(WView* view) override;

private:
    VCBezierCurveModel* Model() const;
    bool fAdding = false;
};

class VNurbsCurDelPtManipulator : public k3DNurbsCurDelPtManipulator,
                                  public VNurbsCurveManipulator {
public:
    K3DObject* FindTarget(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
    bool Deactivate(WView* view) override;

    // The path model's selected point deleted and the text rebuilt; false
    // unless the view's path is a Bezier path that deleted a point.
    static bool DeleteSelectedPoint(VKestrelView& view);
    static void SelectNextPoint(VKestrelView& view);
};

// The shape tools finish by turning the preview into a Bezier path that the
// view takes as its text path.
class VNurbsCurOvalManipulator : public k3DNurbsCurOvalManipulator {
public:
    bool MouseUp(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
};

class VNurbsCurNGonManipulator : public k3DNurbsCurNGonManipulator {
public:
    bool MouseUp(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
};

class VNurbsCurStarManipulator : public k3DNurbsCurStarManipulator {
public:
    bool MouseUp(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* handled) override;
};
