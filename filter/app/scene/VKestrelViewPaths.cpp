// The view's path: the analytic presets of the path menu, a path drawn or
// edited with the path tools, the conversion of an analytic path into an
// editable Bezier path, and saving and loading the custom paths.
//
// Every change goes through ClearPath first, so the view holds at most one
// path and the previous path model leaves the scene. An analytic curve is the
// view's own; a NURBS or Bezier curve model owns the curve it hands over.
//
// The text needs a start frame along the path. A path the person can edit
// (drawn, converted or read back) takes it from its shape alone, whenever
// the path is made or edited (VCurve::SetShapeFrameTable): the custom paths
// file holds no start frame, and the path read back from it carries the text
// as the path the window held did. Every new or changed path reaches the text
// through RebuildText, which frames the text along a path it has not seen.
#include "app/scene/VKestrelView.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "app/scene/VKestrelSceneManager.h"
#include "framework/DDisplayGroup.h"
#include "framework/DNURBSCurveObject.h"
#include "model/curves/InterpolateNurbsCurve.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"
#include "model/pathedit/VCustomPathData.h"
#include "model/paths/AnalyticPaths.h"
#include "model/paths/VNurbsCurvePath.h"
#include "model/text/VCurveData.h"
#include "win32/win_strings.h"

namespace {

// The curve of a preset of the path menu (1 Line to 8 Vortex), else null.
VCurve* NewPresetCurve(std::int32_t preset) {
    switch (preset) {
    case 1:
        return new VCurveAxis(-24.0f, 24.0f, 24.0f);
    case 2:
        return new VCurveEllipse(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
    case 3:
        return new VCurveSinCurve(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
    case 4:
        return new VCurveDecayingSin(1.8f, 7.0f, 0.003f, -540.0f, 900.0f, 10.0f);
    case 5:
        return new VCurveNormal(4.0f, 0.06f, -20.0f, 20.0f, 0.2f);
    case 6:
        return new VCurveHelix(2.0f, 4.0f, -720.0f, 720.0f, 10.0f);
    case 7:
        return new VCurveSphericalHelix(4.0f, 2.0f, -718.0f, 718.0f, 8.0f);
    case 8:
        return new VCurveVortex(0.15f, 0.07f, -360.0f, 1440.0f, 10.0f);
    default:
        return nullptr;
    }
}

// The straight path stored for a line or an analytic path.
void SetStraightPath(VCustomPathData& record) {
    const KVector3D points[4] = {
        KVector3D(-6.0f, 0.0f, 0.0f, 1.0f), KVector3D(-4.0f, 0.0f, 0.0f, 1.0f),
        KVector3D(4.0f, 0.0f, 0.0f, 1.0f), KVector3D(6.0f, 0.0f, 0.0f, 1.0f)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    if (!record.Set(4, points, 8, knots, false, KVector3D(1.0f, 0.0f, 0.0f, 1.0f),
                    KVector3D(0.0f, 1.0f, 0.0f, 1.0f)))
        ThrowFailure(kFailNil);
}

} // namespace

void VKestrelView::SetAnalyticPath(std::int32_t preset) {
    ClearPath();
    std::unique_ptr<VCurve> curve(NewPresetCurve(preset));
    if (fPlacement == nullptr) {
        if (!curve) return;
        fPlacement = new VCurveData(curve.release());
    } else {
        fPlacement->path = curve.release();
    }
    if (fPlacement->path == nullptr) return;
    UpdatePathModel();
    if (fPathModel != nullptr) {
        fPathModel->selectable = false;
        fPathModel->SetVisible(fShowPath);
    }
    RebuildText();
}

VCurve* VKestrelView::GetPathCurve() const {
    return fPlacement != nullptr ? fPlacement->path : nullptr;
}

bool VKestrelView::IsAnalyticPathModel() const {
    return dynamic_cast<const VCBezierCurveModel*>(fPathModel) == nullptr;
}

void VKestrelView::SetDrawnPath(VKestrelModel* model, VCurve* curve) {
    ClearPath();
    if (curve == nullptr) return;
    curve->SetShapeFrameTable();
    fPathModel = model;
    if (fPlacement == nullptr)
        fPlacement = new VCurveData(curve);
    else
        fPlacement->path = curve;
    SetShowPath(true);
    RebuildText();
}

void VKestrelView::SetPath(VKestrelModel* model, VCurve* curve, const KVector3D& startTangent,
                           const KVector3D& startNormal) {
    ClearPath();
    if (curve == nullptr) return;
    curve->SetArcLengthTable(startTangent, startNormal);
    fPathModel = model;
    if (fPlacement == nullptr)
        fPlacement = new VCurveData(curve);
    else
        fPlacement->path = curve;
    SetShowPath(true);
    RebuildText();
}

bool VKestrelView::ConvertAnalyticPath() {
    auto* analytic = dynamic_cast<VCurveAnalytical*>(GetPathCurve());
    if (analytic == nullptr || HasCurvePath()) return false;
    std::int32_t count = 0;
    KVector3D points[kPathSampleCount];
    KVector3D startTangent, endTangent, startSecond;
    analytic->SampleToPath(count, points, startTangent, endTangent, startSecond);

    if (count < 2 || count > kPathSampleCount) return false;
    tuple_3d samples[kPathSampleCount];
    for (std::int32_t i = 0; i < count; ++i)
        samples[i] = tuple_3d(points[i].x, points[i].y, points[i].z, points[i].w);
    const tuple_3d first(startTangent.x, startTangent.y, startTangent.z, startTangent.w);
    const tuple_3d last(endTangent.x, endTangent.y, endTangent.z, endTangent.w);
    VCNurbsCurve* interpolated = nullptr;
    if (InterpolateNurbsCurve(samples, count, first, last, kParamCentripetal, &interpolated) != 0 ||
        interpolated == nullptr)
        return false;
    std::unique_ptr<VCNurbsCurve> curve(interpolated);
    const bool closed = analytic->IsClosed();

    VCBezierCurveModel* model = GetKestrelScene()->NewBezierCurveModel(new DDisplayGroup());
    if (model == nullptr) return false;
    if (!model->SetFromNurbsCurve(*curve) || (closed && !model->ClosePath())) {
        GetKestrelScene()->RemoveModel(model);
        return false;
    }
    model->BuildPath();
    SetDrawnPath(model, model->GetPath());
    return true;
}

void VKestrelView::SaveCustomPath(std::uint32_t index, const char* name,
                                  const VCustomPathData* source) {
    if (source != nullptr) {
        AddCustomPath(*source);
        return;
    }
    const std::uint32_t count = GetCustomPathCount();
    if (index < 1 || index > count + 1) return;

    auto record = std::make_unique<VCustomPathData>();
    auto* nurbsPath = HasCurvePath() ? dynamic_cast<VNurbsCurvePath*>(GetPathCurve()) : nullptr;
    const VCNurbsCurve* curve = nurbsPath != nullptr ? nurbsPath->GetCurve() : nullptr;
    if (curve != nullptr && curve->ctrlPoints != nullptr && curve->knots != nullptr) {
        KVector3D tangent, second;
        nurbsPath->GetStartFrame(tangent, second);
        if (!record->Set(curve->ctrlPoints->count, curve->ctrlPoints->points, curve->knots->count,
                         curve->knots->values, curve->closed != 0, tangent, second))
            ThrowFailure(kFailNil);
        record->editKind = dynamic_cast<VCBezierCurveModel*>(fPathModel) != nullptr ? 1 : 0;
    } else {
        SetStraightPath(*record);
        record->editKind = 1;
    }

    if (index <= count) {
        // The path data change; the record keeps its name and edit kind.
        VCustomPathData* kept = GetCustomPath(index);
        record->editKind = kept->editKind;
        std::memcpy(record->name, kept->name, sizeof record->name);
        if (!CopyRecord(*record, *kept)) ThrowFailure(kFailNil);
        return;
    }
    if (name != nullptr) {
        const std::size_t n = W32WholeCharacterBytes(name, sizeof record->name - 1);
        std::memcpy(record->name, name, n);
        record->name[n] = '\0';
    }
    if (!AddCustomPath(*record)) ThrowFailure(kFailNil);
}

bool VKestrelView::LoadCustomPath(std::uint32_t index, char* name) {
    const VCustomPathData* record = GetCustomPath(index);
    if (record == nullptr) return false;
    if (name != nullptr) {
        const std::size_t n = W32WholeCharacterBytes(record->name, kCustomPathNameSize - 1);
        std::memcpy(name, record->name, n);
        name[n] = '\0';
    }

    auto curve = std::make_unique<VCNurbsCurve>();
    const std::int32_t degree = record->knotCount - record->pointCount - 1;
    if (degree < 1 || curve->Set(degree, record->pointCount, record->points, record->knotCount,
                                 record->knots, record->closed ? 1 : 0) != 0)
        return false;

    VKestrelSceneManager* scene = GetKestrelScene();
    VKestrelModel* model = nullptr;
    if (record->editKind == 0) {
        VCNURBSCurveModel* nurbs = scene->NewNurbsCurveModel(new DNURBSCurveObject(
            record->pointCount, record->points, record->knotCount, record->knots, degree));
        if (nurbs == nullptr) return false;
        nurbs->SetCurve(curve.release(), nurbs->GetDisplayCurve());
        model = nurbs;
    } else {
        VCBezierCurveModel* bezier = scene->NewBezierCurveModel(new DDisplayGroup());
        if (bezier == nullptr) return false;
        if (!bezier->SetFromNurbsCurve(*curve) || (record->closed && !bezier->ClosePath())) {
            scene->RemoveModel(bezier);
            return false;
        }
        model = bezier;
    }
    model->BuildPath();
    SetDrawnPath(model, model->GetPath());
    return true;
}
