/* im_regapi.cpp - the implicit primitives' constructors and sections as
 * the interpreter sees them: points and vectors by the address of their
 * values, doubles by value. */
#include "ci_rows.h"

// Lets scripts build and section the implicit primitives. im_register_api hands over this table of
// functions and then the alias table; nothing here wraps a call or keeps state. A create row
// answers a CtPrim, and the matching section row takes that CtPrim as its first argument and
// answers a status. The two ids are neighbours: 0x130003 creates a cylinder and 0x130004 sections
// it.
static const CiRow im_functions[] = {
    CI_FN(CvPrimitiveCreateCylinder, 0x130003, "CtPrim", "CtDoublePoint", "CtDoublePoint",
          "CtDouble"),
    CI_FN(CvPrimitiveSectionCylinder, 0x130004, "CtStatus", "CtPrim", "CtDoublePoint", "CtDouble"),
    CI_FN(CvPrimitiveCreateSphere, 0x130001, "CtPrim", "CtDoublePoint", "CtDouble"),
    CI_FN(CvPrimitiveSectionSphere, 0x130002, "CtStatus", "CtPrim", "CtDoubleVector", "CtDouble",
          "CtDouble", "CtDoublePoint", "CtDouble"),
    CI_FN(CvPrimitiveCreateCone, 0x130005, "CtPrim", "CtDoublePoint", "CtDoublePoint", "CtDouble",
          "CtDouble"),
    CI_FN(CvPrimitiveSectionCone, 0x130006, "CtStatus", "CtPrim", "CtDoublePoint", "CtDouble"),
    CI_FN(CvPrimitiveCreateTorus, 0x130007, "CtPrim", "CtDoublePoint", "CtDoubleVector", "CtDouble",
          "CtDouble"),
    CI_FN(CvPrimitiveSectionTorus, 0x130008, "CtStatus", "CtPrim", "CtDoublePoint", "CtDouble",
          "CtDouble", "CtDouble"),
    CI_FN(CvPrimitiveCreateDisk, 0x130009, "CtPrim", "CtDoublePoint", "CtDoubleVector", "CtDouble",
          "CtDouble"),
    CI_FN(CvPrimitiveSectionDisk, 0x13000a, "CtStatus", "CtPrim", "CtDoublePoint", "CtDouble"),
    CI_FN(CvPrimitiveCreateParaboloid, 0x13000b, "CtPrim", "CtDoublePoint", "CtDoublePoint",
          "CtDouble", "CtDouble"),
    CI_FN(CvPrimitiveSectionParaboloid, 0x13000c, "CtStatus", "CtPrim", "CtDoublePoint",
          "CtDouble"),
};
// The second name has to match a row of im_functions letter for letter, as it is only text here.
static const CiAliasRow im_aliases[] = {
    {"primitive create cylinder", "CvPrimitiveCreateCylinder"},
};

// Functions go in before aliases, so an alias's target is already registered.
CtStatus im_register_api(void) {
  ci_register_rows(im_functions, CI_COUNT(im_functions));
  ci_register_alias_rows(im_aliases, CI_COUNT(im_aliases));
  return CV_STATUS_OK;
}
