/*
 * Holds three markers and two lines as members and lists their addresses once, in drawing order.
 * MoveTo changes the objects in place, so the array stays valid throughout a drag. Markers take
 * the points as given, the lines their CartesianOf form.
 */
#include "model/curvetools/CurveFeedback.h"

#include "model/pathedit/PathPoints.h"

CurveFeedback::CurveFeedback(const KVector3D& in, const KVector3D& anchor, const KVector3D& out)
    : fIn(in),
      fAnchor(anchor),
      fOut(out),
      fInLine(CartesianOf(in), CartesianOf(anchor), kHandleColour[0], kHandleColour[1],
              kHandleColour[2]),
      fOutLine(CartesianOf(anchor), CartesianOf(out), kHandleColour[0], kHandleColour[1],
               kHandleColour[2]),
      fObjects{&fIn, &fAnchor, &fOut, &fInLine, &fOutLine} {}

void CurveFeedback::MoveTo(const KVector3D& in, const KVector3D& anchor, const KVector3D& out) {
  fIn.SetPosition(in);
  fAnchor.SetPosition(anchor);
  fOut.SetPosition(out);
  fInLine.SetEnds(CartesianOf(in), CartesianOf(anchor));
  fOutLine.SetEnds(CartesianOf(anchor), CartesianOf(out));
}
