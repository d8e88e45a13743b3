/* cv_module.h - module ids, the entry query protocol, versions and the
 * module manager.
 *
 * A module is known to the kernel only through its entry query function:
 * the kernel asks it query codes and it answers each with a CtData. A
 * handler is taken only from an answer tagged CV_TYPE_FUNCTION. */
#ifndef CV_MODULE_H
#define CV_MODULE_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

/* Module ids: the high half of every control, execute, callback and pool id
 * a module owns. */
enum {
  CV_MODULE_SYSTEM = 1,     /* "cvsystem" */
  CV_MODULE_GEOMETRY = 2,   /* "cvgeom" */
  CV_MODULE_POLYGON = 3,    /* "cvpoly" */
  CV_MODULE_INTERP = 4,     /* "cvinterp" */
  CV_MODULE_SHADER = 5,     /* "cvshader" */
  CV_MODULE_RADIOSITY = 6,  /* "cvradios" */
  CV_MODULE_RAY = 7,        /* "cvrenray" */
  CV_MODULE_COMPAT = 8,     /* "cvcompat" */
  CV_MODULE_VIEW = 9,       /* "cvview" */
  CV_MODULE_WIREFRAME = 10, /* "cvrenwir" */
  CV_MODULE_SHADER_STD = 11, /* "cvshstd" */
  CV_MODULE_SCANLINE = 12,  /* "cvrenstd" */
  CV_MODULE_FACET = 13,     /* "cvfacet" */
  CV_MODULE_SURFACE = 14,   /* "cvsurf" */
  CV_MODULE_TRANSFORM = 15, /* "cvxform" */
  CV_MODULE_SELECT = 16,    /* "cvselect" */
  CV_MODULE_MEMORY = 17,    /* "cvmemman" */
  CV_MODULE_IMPLICIT = 19,  /* "cvimp" */
  CV_MODULE_HARNESS = 20,   /* "cvharn" */
  CV_MODULE_GEOPS = 22,     /* "cvgeops" */
  CV_MODULE_SHADER_ADV = 23, /* "cvshadv" */
  CV_MODULE_PATCH = 24,     /* "cvpatch" */
  CV_MODULE_HIDDEN = 25,    /* "cvrenhid" */
  CV_MODULE_DRIVER = 26,    /* "cvdriver" */
  CV_MODULE_DRV_CVI = 28,   /* "cvdrvcvi" */
  CV_MODULE_DRV_WIN = 30,   /* "cvdrvwin" */
  CV_MODULE_NC = 31,        /* "cvnc" */
  CV_MODULE_ABUFFER = 32,   /* "cvrenadv" */
  CV_MODULE_SHADER_RAD = 34, /* "cvshrad" */
  CV_MODULE_DRV_DUMMY = 37, /* "cvdrvdum" */
  CV_MODULE_DRV_BMP = 38,   /* "cvdrvbmp" */
  CV_MODULE_DRV_TGA = 39,   /* "cvdrvtga" */
  CV_MODULE_DRV_TIF = 40,   /* "cvdrvtif" */
  CV_MODULE_DRV_PS = 41,    /* "cvdrvps" */
  CV_MODULE_REALTIME = 46,  /* "cvrt" */
  CV_MODULE_TREE = 47,      /* "cvtree" */
  CV_MODULE_MULTIP = 50,    /* "cvmultip" */
  CV_MODULE_GEOOUT = 56     /* "cvgeoout" */
};

/* Entry query codes and the tag of each answer. */
enum {
  CV_QUERY_CONTROL_SET = 1,  /* CV_TYPE_FUNCTION CtControlSetHandler */
  CV_QUERY_CONTROL_GET = 2,  /* CV_TYPE_FUNCTION CtControlGetHandler */
  CV_QUERY_INTERFACE = 3,    /* CV_TYPE_INT32, must be CV_MODULE_INTERFACE */
  CV_QUERY_ID = 4,           /* CV_TYPE_NAT32 */
  CV_QUERY_INITIALISE = 5,   /* CV_TYPE_FUNCTION CtModuleHandler */
  CV_QUERY_NAME = 6,         /* CV_TYPE_STRING */
  CV_QUERY_PURGE = 7,        /* CV_TYPE_FUNCTION CtModuleHandler */
  CV_QUERY_EXECUTE = 8,      /* CV_TYPE_FUNCTION CtExecuteHandler */
  CV_QUERY_TERMINATE = 9,    /* CV_TYPE_FUNCTION CtModuleHandler */
  CV_QUERY_UPDATE = 10,      /* CV_TYPE_FUNCTION CtModuleHandler */
  CV_QUERY_RELEASE = 11,     /* CV_TYPE_STRING, CV_RELEASE_TEXT */
  CV_QUERY_CALLBACK = 12,    /* CV_TYPE_FUNCTION CtCallBackHandler */
  CV_QUERY_VERSION = 13,     /* CV_TYPE_NAT32 CtVersion */
  CV_QUERY_BUILD_TAG = 14,   /* CV_TYPE_STRING, CV_BUILD_TAG */
  CV_QUERY_BUILD_TIME = 15   /* CV_TYPE_NAT32, seconds since 1970 UTC */
};

#define CV_MODULE_INTERFACE 4
#define CV_RELEASE_TEXT "KEDA2-1"
#define CV_BUILD_TAG "sos_"
#define CV_RELEASE_TAG "KEDA"

/* CtVersion fields. */
#define CV_VERSION_KERNEL 0x2010030u /* release 2.1, stage release, revision 0 */
#define CV_VERSION_UNKNOWN 0x40u
#define CV_VERSION_INCOMPATIBLE 0x80u
#define CV_VERSION_INVALID 0xC0u
#define CV_VERSION_FLAG_MASK 0xC0u
#define CV_VERSION_STAGE_MASK 0x30u
#define CV_VERSION_STAGE_DEV 0x00u
#define CV_VERSION_STAGE_ALPHA 0x10u
#define CV_VERSION_STAGE_BETA 0x20u
#define CV_VERSION_STAGE_RELEASE 0x30u
#define CV_VERSION_REVISION_MASK 0x0Fu

typedef CtStatus (*CtEntryQuery)(CtNat32 code, CtData *answer);
typedef CtStatus (*CtModuleHandler)(void); /* initialise, terminate, update, purge */
typedef CtStatus (*CtControlSetHandler)(CtControl id, CtData *value);
typedef CtStatus (*CtControlGetHandler)(CtControl id, CtData *out);
typedef CtStatus (*CtExecuteHandler)(CtExecute id);
/* set 1 stores *fn as the callback id; set 0 writes the current one to *fn. */
typedef CtStatus (*CtCallBackHandler)(CtBoolean set, CtCallBack id, CtFunction *fn);

/* Kernel start and stop, in the order the renderer front end uses them:
 * open, register, initialise (repeatable), close. */
CV_API CtStatus ss_system_open(void);
CV_API CtStatus ss_module_register(CtEntryQuery query);
CV_API CtStatus ss_modules_initialise(void);
CV_API CtStatus ss_system_close(void);

/* The system module's own entry query. */
CV_API CtStatus ss_module_query(CtNat32 code, CtData *answer);

CV_API CtStatus CvSystemPurge(void);
/* The ids of the initialised modules in registration order: writes at most
 * capacity of them and answers how many there are. */
CV_API CtNat32 CvModuleGetList(CtNat32 *ids, CtNat32 capacity);
/* The name of an initialised module, "?" for any other id. */
CV_API CtString CvModuleGetName(CtNat32 id);
CV_API CtStatus CvModuleIsInitialised(CtNat32 id, CtBoolean diagnose);
/* Id 0 checks that every registered module is of one release. */
CV_API CtVersion CvModuleGetVersion(CtNat32 id);
CV_API CtStatus CvModuleVersionDiagnostic(CtNat32 id);
/* Text of a version word in a static buffer that the next call overwrites. */
CV_API CtString CvVersionString(CtVersion version);

#endif
