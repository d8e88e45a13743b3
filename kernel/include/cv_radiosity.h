/* cv_radiosity.h - the radiosity solver "cvradios" (module 6) and its
 * shaders "cvshrad" (module 34).
 *
 * The solver meshes the current scene's polygon primitives into triangle
 * elements grouped under patches, shoots the lights' power and then the
 * brightest patches' unshot power to every vertex (progressive
 * refinement), splits elements where the light changes, and hands back a
 * primitive list whose vertex colours carry the solution. Its materials
 * display it through the reflectance shader "radiosity". */
#ifndef CV_RADIOSITY_H
#define CV_RADIOSITY_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

/* Controls; each alias reaches the same setting as its name. */
#define CV_CONTROL_RAD_ITERATIONS 0x60001u    /* CV_TYPE_NAT32, steps of one ITERATE, 10 */
#define CV_CONTROL_RAD_SHADOWS 0x60002u       /* CV_TYPE_BOOLEAN, visibility rays in form factors */
#define CV_CONTROL_RAD_QUALITY 0x60003u       /* CV_TYPE_NAT32, level 0..9, 2 */
#define CV_CONTROL_RAD_PATCH_DEPTH 0x60004u   /* CV_TYPE_NAT32, -1 unset */
#define CV_CONTROL_RAD_START_DEPTH 0x60005u   /* CV_TYPE_NAT32, -1 unset */
#define CV_CONTROL_RAD_SOURCE_DEPTH 0x60006u  /* CV_TYPE_NAT32, -1 unset */
#define CV_CONTROL_RAD_ELEMENT_DEPTH 0x60007u /* CV_TYPE_NAT32, -1 unset */
#define CV_CONTROL_RAD_FF_DEPTH 0x60008u      /* not served */
#define CV_CONTROL_RAD_FF_DELTA 0x60009u      /* not served */
#define CV_CONTROL_RAD_SENSITIVITY 0x6000au   /* not served */
#define CV_CONTROL_RAD_VIEW_DEPENDENCE 0x6000bu  /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_RAD_AMBIENT 0x6000cu          /* CV_TYPE_BOOLEAN, ambient term */
#define CV_CONTROL_RAD_STEP_COMPLETED 0x6000du   /* CV_TYPE_NAT32, get only */
#define CV_CONTROL_RAD_AMBIENT_RADIANCE 0x6000eu /* not served */
#define CV_CONTROL_RAD_AVERAGE_RADIANCE 0x6000fu /* not served */
#define CV_CONTROL_RAD_MAX_RADIANCE 0x60010u     /* not served */
#define CV_CONTROL_RAD_MIN_RADIANCE 0x60011u     /* not served */
#define CV_CONTROL_RADIOS_ITERATIONS 0x60012u
#define CV_CONTROL_RADIOS_SHADOWS 0x60013u
#define CV_CONTROL_RADIOS_QUALITY 0x60014u
#define CV_CONTROL_RADIOS_VIEW_DEPEND 0x60015u
#define CV_CONTROL_RADIOS_AMBIENT 0x60016u
#define CV_CONTROL_RADIOS_STEPS_DONE 0x60017u
#define CV_CONTROL_RADIOS_AMBIENT_RAD 0x60018u   /* not served */
#define CV_CONTROL_RADIOS_AVERAGE_RAD 0x60019u   /* not served */
#define CV_CONTROL_RADIOS_MAX_RADIOSITY 0x6001au /* not served */
#define CV_CONTROL_RADIOS_MIN_RADIOSITY 0x6001bu /* not served */
#define CV_CONTROL_RADIOS_NUM_SOURCES 0x6001cu   /* CV_TYPE_NAT32, elements on area lights */
#define CV_CONTROL_RADIOS_NUM_PATCHES 0x6001du   /* CV_TYPE_NAT32, patches on receivers */
#define CV_CONTROL_RADIOS_INIT_ELEMENTS 0x6001eu /* CV_TYPE_NAT32, elements before shooting */
#define CV_CONTROL_RADIOS_MESH_CUTOFF 0x6001fu   /* CV_TYPE_FLOAT, 1/300 of the mean power */
#define CV_CONTROL_RADIOS_MESH_ACCURACY 0x60020u /* CV_TYPE_FLOAT, percent */
#define CV_CONTROL_RADIOS_FF_ACCURACY 0x60021u   /* CV_TYPE_ENUM, form-factor method 0..2 */
#define CV_CONTROL_RADIOS_MIN_SAMPLES 0x60022u   /* CV_TYPE_NAT32 */
#define CV_CONTROL_RADIOS_MAX_SAMPLES 0x60023u   /* CV_TYPE_NAT32 */
#define CV_CONTROL_RADIOS_MIN_AREA 0x60024u      /* CV_TYPE_FLOAT, percent of the polygon area */
#define CV_CONTROL_RADIOS_MAX_ELEMENTS 0x60025u  /* CV_TYPE_NAT32, 0: no limit */
#define CV_CONTROL_RADIOS_CONVERGE 0x60026u      /* CV_TYPE_FLOAT, percent CONVERGE shoots */
#define CV_CONTROL_RADIOS_REFINE_EVERY 0x60027u  /* CV_TYPE_NAT32, shooters per step, 1 */
#define CV_CONTROL_RAD_VISIBILITY 0x60065u       /* not served */
#define CV_CONTROL_RAD_RADIANCE_LIMIT 0x60066u   /* not served */
#define CV_CONTROL_RAD_DELTA 0x60067u            /* not served */
#define CV_CONTROL_RAD_ASPECT_RATIO 0x60068u     /* not served */
#define CV_CONTROL_RAD_DEBUG 0x60069u            /* CV_TYPE_BOOLEAN, debug statistics */
#define CV_CONTROL_RAD_MAX_MESH_DEPTH 0x6006au   /* not served */
/* CV_TYPE_NAT32: the elements the mesh may hold; a split past it is left out
 * (warning 731 once an execute, which then answers CV_STATUS_WARNING_FAILED). */
#define CV_CONTROL_RADIOS_ELEMENT_BUDGET 0x6006bu
#define CV_RADIOS_ELEMENT_BUDGET_DEFAULT 1000000u

/* Executes. */
#define CV_EXECUTE_RAD_SIMULATE_ITERATE 0x60001u /* shoot ITERATIONS steps */
#define CV_EXECUTE_RAD_SIMULATE_PRIMARY 0x60002u /* shoot every primary source once */
#define CV_EXECUTE_RAD_RESET_ALL 0x60003u        /* forget everything, destroy the solution */
#define CV_EXECUTE_RAD_RESET_RADIANCE 0x60004u   /* keep the mesh, start again */
#define CV_EXECUTE_RAD_TRIANGULATE 0x60005u      /* build scene and mesh, shoot nothing */
#define CV_EXECUTE_RAD_RESET_MODULE 0x60006u     /* forget the scene and settings */
#define CV_EXECUTE_RADIOS_CONVERGE 0x60007u      /* shoot until CONVERGE percent is shot */
#define CV_EXECUTE_RADIOS_ITERATE CV_EXECUTE_RAD_SIMULATE_ITERATE
#define CV_EXECUTE_RADIOS_PRIMARY CV_EXECUTE_RAD_SIMULATE_PRIMARY
#define CV_EXECUTE_RADIOS_DELETE_SOLUTION CV_EXECUTE_RAD_RESET_ALL
#define CV_EXECUTE_RADIOS_ZERO_RADIOSITY CV_EXECUTE_RAD_RESET_RADIANCE
#define CV_EXECUTE_RADIOS_TRIANGULATE CV_EXECUTE_RAD_TRIANGULATE
#define CV_EXECUTE_RADIOS_NEW CV_EXECUTE_RAD_RESET_MODULE

/* Properties the solver declares and keeps in its solved copies. */
#define CV_PROP_POLY_RAD_EDGES 0x20cu      /* 4 pointers: edges 0-1, 1-2, 2-0, the longest */
#define CV_PROP_POLY_MAX_EDGE_LEN 0x20du   /* looked up, not declared */
#define CV_PROP_POLY_ASPECT 0x20eu         /* float: 2 area / longest edge squared */
#define CV_PROP_POLY_RADIUS 0x20fu         /* looked up, not declared */
#define CV_PROP_POLY_RAD_PATCH 0x210u      /* pointer: the owning patch */
#define CV_PROP_VERT_RAD_SHADOWED 0x40du   /* looked up, not declared */
#define CV_PROP_VERT_DELTA_RADIANCE 0x40eu /* 3 floats: received in the current step */
#define CV_PROP_VERT_RAD_EDGE 0x40fu       /* pointer: edges starting at the vertex */

CV_API CtStatus rp_module_query(CtNat32 code, CtData *answer);
CV_API CtStatus rs_module_query(CtNat32 code, CtData *answer);

/* The solution list (its primitives' vertex colours carry the radiosity),
 * or null when no scene has been built. The list belongs to the module
 * until a RESET_ALL destroys it. */
CV_API CtPref CvRadiosityGetSolution(void);
/* The solution list with the copies' polygons brought up to date, as
 * CvRadiosityGetSolution, but without the ambient term, the statistics or
 * the shader's "ambient" argument computed again (null when no scene has
 * been built): for a caller that keeps its own ambient term. */
CV_API CtPref CvRadiosityGetSolutionList(void);

#endif
