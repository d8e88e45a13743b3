/* cv_facet.h - the faceting module "cvfacet" (id 13): its controls, the
 * refinement objects that say how finely a surface is tessellated, and the
 * facet modes and share bits a surface primitive carries in its flags. */
#ifndef CV_FACET_H
#define CV_FACET_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

/* A reference-counted set of refinement criteria. */
typedef struct FaRefinement *CtFacetRefinement;

/* Controls. */
#define CV_CONTROL_FACET_REFINEMENT 0xd0001u   /* CV_TYPE_POINTER, the default refinement */
#define CV_CONTROL_FACET_VIEW_DEPEND 0xd0002u  /* CV_TYPE_BOOLEAN, starts true */
#define CV_CONTROL_FACET_RETAIN_SHARE 0xd0003u /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_FACET_SHARE 0xd0004u        /* CV_TYPE_BITFIELD of CtFacetShare */
/* The tolerances take 1e-5 (1e-10) up to 0.001, both bounds included; a value
 * outside is refused and the slot holds the nearer bound. */
#define CV_CONTROL_FACET_POINT_TOL 0xd0005u /* CV_TYPE_DOUBLE, 1e-5 .. 0.001 */
#define CV_CONTROL_FACET_SURF_TOL 0xd0006u  /* CV_TYPE_DOUBLE, 1e-10 .. 0.001 */
/* CV_TYPE_NAT32, at least 1: the most surface vertices one run of
 * CvPrimitiveCreateFacets or CvPrimitiveCreateGenerators makes (about twice
 * as many facets); a run that needs more stops with 0x40000006, posts
 * diagnostic 610 and leaves no facets. */
#define CV_CONTROL_FACET_BUDGET 0xd0020u
#define CV_FACET_BUDGET_DEFAULT 1000000u

/* Primitive properties faceting keeps on a surface primitive. */
#define CV_PROP_PRIM_FACET_REFINEMENT 285u /* POINTER, a CtFacetRefinement it holds */
#define CV_PROP_PRIM_FACETS 286u           /* POINTER, the facet primitive */
#define CV_PROP_PRIM_GENERATORS 287u       /* POINTER, the generator-curve primitive */
#define CV_PROP_PRIM_NU 288u               /* NAT32, generator curves along u (2) */
#define CV_PROP_PRIM_NV 289u               /* NAT32, generator curves along v (2) */
/* DOUBLE x 4, u min, u max, v min, v max: when a primitive's contents hold
 * it, its facet vertices' parametric coordinates are mapped onto it. */
#define CV_PROP_PRIM_UV_BOUNDS 290u

/* Functions other modules fetch with CvCallBackGet. */
#define CV_CALL_FACET_CREATE 0xd0001u            /* CvPrimitiveCreateFacets */
#define CV_CALL_FACET_DESTROY 0xd0002u           /* the facets property's destroy callback */
#define CV_CALL_FACET_CREATE_GENERATORS 0xd0003u /* CvPrimitiveCreateGenerators */
#define CV_CALL_FACET_DESTROY_GENERATORS 0xd0004u

typedef CtNat32 CtFacetMode;  /* CV_FACET_MODE_* */
typedef CtNat32 CtFacetShare; /* CV_FACET_SHARE_* bits */

typedef enum CtFacetCriterion {
  CV_FACET_CRIT_IMAGE_FLATNESS = 0,
  CV_FACET_CRIT_SILHO_FLATNESS = 1,
  CV_FACET_CRIT_MIN_PIXEL_AREA = 2,
  CV_FACET_CRIT_WORLD_FLATNESS = 3,
  CV_FACET_CRIT_MAX_ANGLE = 4, /* degrees */
  CV_FACET_CRIT_MIN_SIZE = 5,
  CV_FACET_CRIT_ASPECT_RATIO = 6,
  CV_FACET_CRIT_MIN_LEVEL = 7, /* CV_TYPE_NAT32, low 16 bits kept */
  CV_FACET_CRIT_MAX_LEVEL = 8
} CtFacetCriterion;

/* Facet modes, in a surface primitive's flags under CV_FACET_MODE_MASK. */
#define CV_FACET_MODE_MASK 0x7000u
#define CV_FACET_MODE_DEFAULT 0u
#define CV_FACET_MODE_TRIANGLES 0x1000u
#define CV_FACET_MODE_RECTANGLES 0x2000u
#define CV_FACET_MODE_POLYGONS 0x3000u
#define CV_FACET_MODE_IGNORE_REFINEMENT 0x4000u

/* Share bits: in a surface primitive's flags and in CV_CONTROL_FACET_SHARE.
 * The pole bits are the surface's singular sides shifted left by 16, the
 * seam bits its closed directions. */
#define CV_FACET_SHARE_NONE 0u
#define CV_FACET_SHARE_V_MIN 0x10000u
#define CV_FACET_SHARE_U_MAX 0x20000u
#define CV_FACET_SHARE_V_MAX 0x40000u
#define CV_FACET_SHARE_U_MIN 0x80000u
#define CV_FACET_SHARE_U_SEAM 0x100000u
#define CV_FACET_SHARE_V_SEAM 0x200000u
#define CV_FACET_SHARE_TEST 0x400000u
#define CV_FACET_SHARE_SEAMS 0x300000u
#define CV_FACET_SHARE_POLES 0xf0000u
#define CV_FACET_SHARE_ALL 0x3f0000u

CV_API CtStatus fa_module_query(CtNat32 code, CtData *answer);

/* A copy of the default refinement, else of the image-space defaults. */
CV_API CtFacetRefinement CvFacetRefinementCreate(void);
CV_API CtFacetRefinement CvFacetRefinementCopy(CtFacetRefinement refinement);
/* Marks it destroyed and lets the maker's reference go; primitives that
 * hold it keep using it. */
CV_API CtStatus CvFacetRefinementDestroy(CtFacetRefinement refinement);
CV_API CtStatus CvFacetRefinementDebug(CtFacetRefinement refinement);
/* Criteria 0-6 take CV_TYPE_DOUBLE, 7 and 8 CV_TYPE_NAT32. */
CV_API CtStatus CvFacetRefinementSetCriterion(CtFacetRefinement refinement,
                                              CtFacetCriterion criterion, CtData *value);
CV_API CtStatus CvFacetRefinementGetCriterion(CtFacetRefinement refinement,
                                              CtFacetCriterion criterion, CtData *out);

/* Facets a surface primitive under its refinement, mode and share bits
 * (contents null: the default contents) and keeps them in its
 * CV_PROP_PRIM_FACETS, after destroying the ones it held. View-dependent
 * criteria with the primitive's box off screen leave it without facets.
 * An interrupt before the work answers 0x20000042 and keeps the old
 * facets; during the work it answers 0x20000042 and leaves none. */
CV_API CtStatus CvPrimitiveCreateFacets(CtPrim prim, CtContents contents);
CV_API CtStatus CvPrimitiveDestroyFacets(CtPrim prim);
/* A wire picture of a surface primitive, faceted under the same criteria
 * and kept as a polyline set in its CV_PROP_PRIM_GENERATORS: its trim
 * curves and CV_PROP_PRIM_NU lines of constant u and CV_PROP_PRIM_NV of
 * constant v, spread evenly (an open direction's last line at its end). */
CV_API CtStatus CvPrimitiveCreateGenerators(CtPrim prim, CtContents contents);
CV_API CtStatus CvPrimitiveDestroyGenerators(CtPrim prim);
/* A group passes the call to each of its members. The primitive holds a
 * reference to the refinement. */
CV_API CtStatus CvPrimitiveSetFacetRefinement(CtPrim prim, CtFacetRefinement refinement);
CV_API CtFacetRefinement CvPrimitiveGetFacetRefinement(CtPrim prim);
CV_API CtStatus CvPrimitiveSetFacetMode(CtPrim prim, CtFacetMode mode);
CV_API CtFacetMode CvPrimitiveGetFacetMode(CtPrim prim);
CV_API CtStatus CvPrimitiveSetFacetShare(CtPrim prim, CtFacetShare share);
CV_API CtFacetShare CvPrimitiveGetFacetShare(CtPrim prim);
/* Kept for callers of the whole interface: both do nothing and answer
 * null. */
CV_API CtPrim CvPrimitiveMergeFacets(CtPref prims);
CV_API CtPrim CvFaceEdgeGetVertices(CtPrim prim, CtBoolean start);

#endif
