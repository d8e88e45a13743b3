/* cv_tree.h - the tree primitive, module "cvtree" (module 47).
 *
 * A cheap tree: a procedural primitive that expands into two crossed
 * vertical unit squares (scaled, turned about z and moved), textured with
 * the mask image of its species, whose black texels are transparent.
 * Species map a name to a mask file of the kernel's own image format,
 * looked up under the directory of CV_CONTROL_TREE_DIRECTORY. The module
 * holds at most CV_TREE_SPECIES_MAX species; names and file names are at
 * most CV_TREE_NAME_MAX characters, the directory with its separator at
 * most CV_TREE_DIRECTORY_MAX. */
#ifndef CV_TREE_H
#define CV_TREE_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"

CV_API CtStatus tr_module_query(CtNat32 code, CtData *answer);

#define CV_CONTROL_TREE_DIRECTORY 0x2f0001u /* CV_TYPE_STRING; a set appends '/' when missing */

#define CV_TREE_SPECIES_MAX 32
#define CV_TREE_NAME_MAX 79
#define CV_TREE_DIRECTORY_MAX 507

/* A tree of the species, size units tall and wide, turned by angle degrees
 * about its vertical axis and standing at position. Null for a size of 0
 * or less, an unknown species or one whose mask file cannot be opened. */
CV_API CtPrim CvPrimitiveCreateSimpleTree(CtString species, CtDouble size, CtDouble angle,
                                          CtPoint position);
/* Adds a species and answers its index; a known name answers its index
 * and changes nothing. -1 when the table is full, or a name or file name
 * is null, empty or too long. */
CV_API CtInt32 CvSimpleTreeAdd(CtString name, CtString file);
/* The number of species and the array of their names (owned by the
 * module); always 0. */
CV_API CtStatus CvSimpleTreeGetTypes(CtNat32 *count, CtString **names);

/* Registers the tree-mask colour shader "treemask" ("file name"). */
CV_API void cvh_treemask_colour(void);

#endif
