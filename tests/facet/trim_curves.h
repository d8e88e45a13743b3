// Trim curves of the tests' own classes in the parameter plane: straight
// segments and circles, as face edges and face loops.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "cv.h"

namespace cvtest {

// Supplies the Cv library with two analytic curve classes whose callbacks evaluate points and
// first derivatives, with t from 0 to 1 covering the whole curve. make() fills in the class
// handles and has to run before any edge is built, because the edge builders pass a handle on
// together with a newly allocated record. The callbacks get that record as an untyped pointer, so
// each class must stay paired with its own record type.
struct UV {
  double u, v;
};

struct TrimCurveClasses {
  CtSurfCurvClass line = nullptr, circle = nullptr;

  struct Line {
    UV a, b;
  };
  struct Circle {
    UV c;
    double r, turn; // turn: +1 counter-clockwise, -1 clockwise
  };

  static CtStatus destroy_line(CtPointer d) {
    // The cast restores the type line_edge() allocated, which delete needs.
    delete static_cast<Line *>(d);
    return 0;
  }
  static CtStatus destroy_circle(CtPointer d) {
    delete static_cast<Circle *>(d);
    return 0;
  }
  static CtStatus line_point(CtPointer d, CtDouble t, CtDouble uv[2]) {
    auto *l = static_cast<Line *>(d);
    uv[0] = l->a.u + t * (l->b.u - l->a.u);
    uv[1] = l->a.v + t * (l->b.v - l->a.v);
    return 0;
  }
  static CtStatus line_deriv(CtPointer d, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
    auto *l = static_cast<Line *>(d);
    line_point(d, t, uv);
    duv[0] = l->b.u - l->a.u;
    duv[1] = l->b.v - l->a.v;
    return 0;
  }
  static CtStatus circle_point(CtPointer d, CtDouble t, CtDouble uv[2]) {
    auto *c = static_cast<Circle *>(d);
    const double a = c->turn * 2 * std::numbers::pi * t;
    uv[0] = c->c.u + c->r * std::cos(a);
    uv[1] = c->c.v + c->r * std::sin(a);
    return 0;
  }
  static CtStatus circle_deriv(CtPointer d, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
    auto *c = static_cast<Circle *>(d);
    circle_point(d, t, uv);
    // k is the signed speed that the chain rule takes out of the angle. With r = 2, turn = -1 and
    // t = 0 the point is c + (2, 0) and the derivative (0, -4 pi), so the curve sets off towards
    // smaller v.
    const double a = c->turn * 2 * std::numbers::pi * t, k = c->turn * 2 * std::numbers::pi * c->r;
    duv[0] = -k * std::sin(a);
    duv[1] = k * std::cos(a);
    return 0;
  }

  void make() {
    line = CvSurfaceCurveClassCreate();
    // Casting to CtPointer drops the signature, so the compiler can't catch a callback that
    // doesn't fit its slot.
    CvSurfaceCurveClassSetCallBack(line, CV_SURF_CURV_CLASS_FUNC_DESTROY, (CtPointer)destroy_line);
    CvSurfaceCurveClassSetCallBack(line, CV_SURF_CURV_CLASS_FUNC_POINT, (CtPointer)line_point);
    CvSurfaceCurveClassSetCallBack(line, CV_SURF_CURV_CLASS_FUNC_DERIV, (CtPointer)line_deriv);
    circle = CvSurfaceCurveClassCreate();
    CvSurfaceCurveClassSetCallBack(circle, CV_SURF_CURV_CLASS_FUNC_DESTROY,
                                   (CtPointer)destroy_circle);
    CvSurfaceCurveClassSetCallBack(circle, CV_SURF_CURV_CLASS_FUNC_POINT, (CtPointer)circle_point);
    CvSurfaceCurveClassSetCallBack(circle, CV_SURF_CURV_CLASS_FUNC_DERIV, (CtPointer)circle_deriv);
  }

  CtFaceEdge line_edge(UV a, UV b) {
    return CvFaceEdgeCreate(line, new Line{a, b}, 0, 1, CV_FALSE, CV_TRUE, 0, nullptr);
  }
  // A whole circle from angle 0, one face edge.
  CtFaceEdge circle_edge(UV c, double r, bool clockwise) {
    return CvFaceEdgeCreate(circle, new Circle{c, r, clockwise ? -1.0 : 1.0}, 0, 1, CV_TRUE,
                            CV_FALSE, 0, nullptr);
  }
  // A closed polygon (or an open chain) of straight face edges.
  CtFaceLoop polyline(const std::vector<UV> &p, bool closed) {
    CtFaceLoop loop = nullptr;
    // Four points give four edges when closed, the modulo joining p[3] back to p[0], and three
    // when open, where it never wraps.
    const size_t n = closed ? p.size() : p.size() - 1;
    for (size_t k = 0; k < n; k++)
      CvFaceLoopAddFaceEdge(&loop, line_edge(p[k], p[(k + 1) % p.size()]));
    return loop;
  }
};

} // namespace cvtest
