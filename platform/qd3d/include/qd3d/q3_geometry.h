/* 3D platform stand-in: geometry objects and their data.
 *
 * Every *_New and *_SetData copies the data record (arrays included) and
 * takes its own reference of every attribute set named in it; a record with
 * bad data (too few vertices, null arrays, a non-set where a set belongs)
 * makes nothing and answers null or failure. *_GetData hands out a copy with
 * new references, which the matching *_EmptyData releases.
 */
#ifndef QD3D_Q3_GEOMETRY_H
#define QD3D_Q3_GEOMETRY_H

#include "q3_types.h"

enum {
    kQ3GeometryTypePoint = Q3_FOUR_CHAR('p', 'n', 't', ' '),
    kQ3GeometryTypeLine = Q3_FOUR_CHAR('l', 'i', 'n', 'e'),
    kQ3GeometryTypePolyLine = Q3_FOUR_CHAR('p', 'l', 'y', 'l'),
    kQ3GeometryTypeTriangle = Q3_FOUR_CHAR('t', 'r', 'n', 'g'),
    kQ3GeometryTypePolygon = Q3_FOUR_CHAR('p', 'l', 'y', 'g'),
    kQ3GeometryTypeGeneralPolygon = Q3_FOUR_CHAR('g', 'p', 'g', 'n'),
    kQ3GeometryTypeTriGrid = Q3_FOUR_CHAR('t', 'g', 'r', 'd'),
    kQ3GeometryTypeTriMesh = Q3_FOUR_CHAR('t', 'm', 's', 'h'),
    kQ3GeometryTypeMesh = Q3_FOUR_CHAR('m', 'e', 's', 'h'),
    kQ3GeometryTypeBox = Q3_FOUR_CHAR('b', 'o', 'x', ' '),
    kQ3GeometryTypeCone = Q3_FOUR_CHAR('c', 'o', 'n', 'e'),
    kQ3GeometryTypeEllipsoid = Q3_FOUR_CHAR('e', 'l', 'p', 'd'),
    kQ3GeometryTypeMarker = Q3_FOUR_CHAR('m', 'r', 'k', 'r'),
    kQ3GeometryTypePixmapMarker = Q3_FOUR_CHAR('m', 'r', 'k', 'p'),
    kQ3GeometryTypeNURBCurve = Q3_FOUR_CHAR('n', 'r', 'b', 'c')
};

typedef enum TQ3GeneralPolygonShapeHint {
    kQ3GeneralPolygonShapeHintComplex = 0,
    kQ3GeneralPolygonShapeHintConcave = 1,
    kQ3GeneralPolygonShapeHintConvex = 2
} TQ3GeneralPolygonShapeHint;

/* End caps of cones and ellipsoids (bit mask). */
enum {
    kQ3EndCapNone = 0,
    kQ3EndCapMaskTop = 1,
    kQ3EndCapMaskBottom = 2,
    kQ3EndCapMaskInterior = 4
};
typedef TQ3Uns32 TQ3EndCap;

typedef struct TQ3PointData {
    TQ3Point3D point;
    TQ3AttributeSet pointAttributeSet;
} TQ3PointData;

typedef struct TQ3LineData {
    TQ3Vertex3D vertices[2];
    TQ3AttributeSet lineAttributeSet;
} TQ3LineData;

/* segmentAttributeSet: null or numVertices - 1 sets (each may be null). */
typedef struct TQ3PolyLineData {
    TQ3Uns32 numVertices;
    TQ3Vertex3D *vertices;
    TQ3AttributeSet *segmentAttributeSet;
    TQ3AttributeSet polyLineAttributeSet;
} TQ3PolyLineData;

typedef struct TQ3TriangleData {
    TQ3Vertex3D vertices[3];
    TQ3AttributeSet triangleAttributeSet;
} TQ3TriangleData;

typedef struct TQ3PolygonData {
    TQ3Uns32 numVertices;
    TQ3Vertex3D *vertices;
    TQ3AttributeSet polygonAttributeSet;
} TQ3PolygonData;

typedef struct TQ3GeneralPolygonContourData {
    TQ3Uns32 numVertices;
    TQ3Vertex3D *vertices;
} TQ3GeneralPolygonContourData;

/* The first contour is the outline; further contours are holes (or, with
   the complex hint, combined by the even-odd rule). */
typedef struct TQ3GeneralPolygonData {
    TQ3Uns32 numContours;
    TQ3GeneralPolygonContourData *contours;
    TQ3GeneralPolygonShapeHint shapeHint;
    TQ3AttributeSet generalPolygonAttributeSet;
} TQ3GeneralPolygonData;

/* vertices: numRows x numColumns, row-major. facetAttributeSet: null or
   2 x (numRows - 1) x (numColumns - 1) sets. */
typedef struct TQ3TriGridData {
    TQ3Uns32 numRows, numColumns;
    TQ3Vertex3D *vertices;
    TQ3AttributeSet *facetAttributeSet;
    TQ3AttributeSet triGridAttributeSet;
} TQ3TriGridData;

typedef struct TQ3TriMeshTriangleData { TQ3Uns32 pointIndices[3]; } TQ3TriMeshTriangleData;
typedef struct TQ3TriMeshEdgeData {
    TQ3Uns32 pointIndices[2];
    TQ3Uns32 triangleIndices[2];
} TQ3TriMeshEdgeData;

/* One attribute for every element of a trimesh (triangle, edge or point):
   data holds one value per element, of the attribute type's size;
   attributeUseArray, when not null, says per element whether it has the
   attribute (non-zero = yes). */
typedef struct TQ3TriMeshAttributeData {
    TQ3AttributeType attributeType;
    void *data;
    char *attributeUseArray;
} TQ3TriMeshAttributeData;

typedef struct TQ3TriMeshData {
    TQ3AttributeSet triMeshAttributeSet;
    TQ3Uns32 numTriangles;
    TQ3TriMeshTriangleData *triangles;
    TQ3Uns32 numTriangleAttributeTypes;
    TQ3TriMeshAttributeData *triangleAttributeTypes;
    TQ3Uns32 numEdges;
    TQ3TriMeshEdgeData *edges;
    TQ3Uns32 numEdgeAttributeTypes;
    TQ3TriMeshAttributeData *edgeAttributeTypes;
    TQ3Uns32 numPoints;
    TQ3Point3D *points;
    TQ3Uns32 numVertexAttributeTypes;
    TQ3TriMeshAttributeData *vertexAttributeTypes;
    TQ3BoundingBox bBox;
} TQ3TriMeshData;

/* faceAttributeSet: null or 6 sets. The box spans
   origin + u orientation + v majorAxis + w minorAxis, u, v, w in [0, 1]. */
typedef struct TQ3BoxData {
    TQ3Point3D origin;
    TQ3Vector3D orientation, majorAxis, minorAxis;
    TQ3AttributeSet *faceAttributeSet;
    TQ3AttributeSet boxAttributeSet;
} TQ3BoxData;

typedef struct TQ3ConeData {
    TQ3Point3D origin;
    TQ3Vector3D orientation, majorRadius, minorRadius;
    float uMin, uMax, vMin, vMax;
    TQ3EndCap caps;
    TQ3AttributeSet interiorAttributeSet, faceAttributeSet, bottomAttributeSet;
    TQ3AttributeSet coneAttributeSet;
} TQ3ConeData;

typedef struct TQ3EllipsoidData {
    TQ3Point3D origin;
    TQ3Vector3D orientation, majorRadius, minorRadius;
    float uMin, uMax, vMin, vMax;
    TQ3EndCap caps;
    TQ3AttributeSet interiorAttributeSet, ellipsoidAttributeSet;
} TQ3EllipsoidData;

/* A screen-aligned bitmap drawn with its top-left corner offset by
   (xOffset, yOffset) pixels from the projected location. */
typedef struct TQ3MarkerData {
    TQ3Point3D location;
    TQ3Int32 xOffset, yOffset;
    TQ3Bitmap bitmap;
    TQ3AttributeSet markerAttributeSet;
} TQ3MarkerData;

/* order = degree + 1 (>= 2), numPoints >= order, numPoints + order knots
   non-decreasing; control points homogeneous (not divided by w). */
typedef struct TQ3NURBCurveData {
    TQ3Uns32 order;
    TQ3Uns32 numPoints;
    TQ3RationalPoint4D *controlPoints;
    float *knots;
    TQ3AttributeSet curveAttributeSet;
} TQ3NURBCurveData;

/* Mesh parts: handles valid while the mesh lives. */
typedef struct OpaqueTQ3MeshVertex *TQ3MeshVertex;
typedef struct OpaqueTQ3MeshFace *TQ3MeshFace;
typedef struct OpaqueTQ3MeshContour *TQ3MeshContour;

/* Iteration state of the Q3Mesh_First.../Next... calls. */
typedef struct TQ3MeshIterator {
    TQ3GeometryObject mesh;
    void *owner;
    TQ3Uns32 index;
} TQ3MeshIterator;

Q3_EXTERN_C_BEGIN

TQ3ObjectType Q3Geometry_GetType(TQ3GeometryObject geometry);
/* The geometry's own attribute set: a new reference, or null with success. */
TQ3Status Q3Geometry_GetAttributeSet(TQ3GeometryObject geometry, TQ3AttributeSet *attributeSet);
TQ3Status Q3Geometry_SetAttributeSet(TQ3GeometryObject geometry, TQ3AttributeSet attributeSet);

TQ3GeometryObject Q3Point_New(const TQ3PointData *pointData);
TQ3Status Q3Point_GetData(TQ3GeometryObject point, TQ3PointData *pointData);
TQ3Status Q3Point_SetData(TQ3GeometryObject point, const TQ3PointData *pointData);
TQ3Status Q3Point_EmptyData(TQ3PointData *pointData);
TQ3Status Q3Point_GetPosition(TQ3GeometryObject point, TQ3Point3D *position);
TQ3Status Q3Point_SetPosition(TQ3GeometryObject point, const TQ3Point3D *position);

TQ3GeometryObject Q3Line_New(const TQ3LineData *lineData);
TQ3Status Q3Line_GetData(TQ3GeometryObject line, TQ3LineData *lineData);
TQ3Status Q3Line_SetData(TQ3GeometryObject line, const TQ3LineData *lineData);
TQ3Status Q3Line_EmptyData(TQ3LineData *lineData);

TQ3GeometryObject Q3PolyLine_New(const TQ3PolyLineData *polylineData);
TQ3Status Q3PolyLine_GetData(TQ3GeometryObject polyLine, TQ3PolyLineData *polyLineData);
TQ3Status Q3PolyLine_SetData(TQ3GeometryObject polyLine, const TQ3PolyLineData *polyLineData);
TQ3Status Q3PolyLine_EmptyData(TQ3PolyLineData *polyLineData);

TQ3GeometryObject Q3Triangle_New(const TQ3TriangleData *triangleData);
TQ3Status Q3Triangle_GetData(TQ3GeometryObject triangle, TQ3TriangleData *triangleData);
TQ3Status Q3Triangle_SetData(TQ3GeometryObject triangle, const TQ3TriangleData *triangleData);
TQ3Status Q3Triangle_EmptyData(TQ3TriangleData *triangleData);

TQ3GeometryObject Q3Polygon_New(const TQ3PolygonData *polygonData);
TQ3Status Q3Polygon_GetData(TQ3GeometryObject polygon, TQ3PolygonData *polygonData);
TQ3Status Q3Polygon_SetData(TQ3GeometryObject polygon, const TQ3PolygonData *polygonData);
TQ3Status Q3Polygon_EmptyData(TQ3PolygonData *polygonData);

TQ3GeometryObject Q3GeneralPolygon_New(const TQ3GeneralPolygonData *generalPolygonData);
TQ3Status Q3GeneralPolygon_GetData(TQ3GeometryObject polygon, TQ3GeneralPolygonData *generalPolygonData);
TQ3Status Q3GeneralPolygon_SetData(TQ3GeometryObject polygon, const TQ3GeneralPolygonData *generalPolygonData);
TQ3Status Q3GeneralPolygon_EmptyData(TQ3GeneralPolygonData *generalPolygonData);
TQ3Status Q3GeneralPolygon_GetShapeHint(TQ3GeometryObject polygon, TQ3GeneralPolygonShapeHint *shapeHint);
TQ3Status Q3GeneralPolygon_SetShapeHint(TQ3GeometryObject polygon, TQ3GeneralPolygonShapeHint shapeHint);

TQ3GeometryObject Q3TriGrid_New(const TQ3TriGridData *triGridData);
TQ3Status Q3TriGrid_GetData(TQ3GeometryObject triGrid, TQ3TriGridData *triGridData);
TQ3Status Q3TriGrid_SetData(TQ3GeometryObject triGrid, const TQ3TriGridData *triGridData);
TQ3Status Q3TriGrid_EmptyData(TQ3TriGridData *triGridData);
TQ3Status Q3TriGrid_GetVertexPosition(TQ3GeometryObject triGrid, TQ3Uns32 rowIndex, TQ3Uns32 columnIndex, TQ3Point3D *position);

TQ3GeometryObject Q3TriMesh_New(const TQ3TriMeshData *triMeshData);
TQ3Status Q3TriMesh_GetData(TQ3GeometryObject triMesh, TQ3TriMeshData *triMeshData);
TQ3Status Q3TriMesh_SetData(TQ3GeometryObject triMesh, const TQ3TriMeshData *triMeshData);
TQ3Status Q3TriMesh_EmptyData(TQ3TriMeshData *triMeshData);

TQ3GeometryObject Q3Mesh_New(void);
TQ3MeshVertex Q3Mesh_VertexNew(TQ3GeometryObject mesh, const TQ3Vertex3D *vertex);
/* A face of one contour through the given vertices, in order. */
TQ3MeshFace Q3Mesh_FaceNew(TQ3GeometryObject mesh, TQ3Uns32 numVertices, const TQ3MeshVertex *vertices, TQ3AttributeSet attributeSet);
/* Moves the contours of face into containerFace (holes) and deletes face;
   answers the first moved contour. */
TQ3MeshContour Q3Mesh_FaceToContour(TQ3GeometryObject mesh, TQ3MeshFace containerFace, TQ3MeshFace face);
TQ3Status Q3Mesh_GetNumVertices(TQ3GeometryObject mesh, TQ3Uns32 *numVertices);
TQ3Status Q3Mesh_GetNumFaces(TQ3GeometryObject mesh, TQ3Uns32 *numFaces);
TQ3Status Q3Mesh_GetVertexCoordinates(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3Point3D *coordinates);
TQ3Status Q3Mesh_SetVertexCoordinates(TQ3GeometryObject mesh, TQ3MeshVertex vertex, const TQ3Point3D *coordinates);
/* The vertex's index in creation order (0 first). */
TQ3Status Q3Mesh_GetVertexIndex(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3Uns32 *index);
TQ3Status Q3Mesh_GetVertexAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3AttributeSet *attributeSet);
TQ3Status Q3Mesh_SetVertexAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3AttributeSet attributeSet);
TQ3Status Q3Mesh_GetFaceAttributeSet(TQ3GeometryObject mesh, TQ3MeshFace face, TQ3AttributeSet *attributeSet);
TQ3Status Q3Mesh_SetFaceAttributeSet(TQ3GeometryObject mesh, TQ3MeshFace face, TQ3AttributeSet attributeSet);
/* The attribute set of a vertex as a corner of one face. */
TQ3Status Q3Mesh_GetCornerAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3MeshFace face, TQ3AttributeSet *attributeSet);
TQ3Status Q3Mesh_SetCornerAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3MeshFace face, TQ3AttributeSet attributeSet);
/* Iteration: First answers null when there is nothing; Next null after the
   last. Faces and vertices in creation order; contours in face order; a
   contour's vertices in face-vertex order. */
TQ3MeshFace Q3Mesh_FirstMeshFace(TQ3GeometryObject mesh, TQ3MeshIterator *iterator);
TQ3MeshFace Q3Mesh_NextMeshFace(TQ3MeshIterator *iterator);
TQ3MeshVertex Q3Mesh_FirstMeshVertex(TQ3GeometryObject mesh, TQ3MeshIterator *iterator);
TQ3MeshVertex Q3Mesh_NextMeshVertex(TQ3MeshIterator *iterator);
TQ3MeshContour Q3Mesh_FirstFaceContour(TQ3MeshFace face, TQ3MeshIterator *iterator);
TQ3MeshContour Q3Mesh_NextFaceContour(TQ3MeshIterator *iterator);
TQ3MeshVertex Q3Mesh_FirstContourVertex(TQ3MeshContour contour, TQ3MeshIterator *iterator);
TQ3MeshVertex Q3Mesh_NextContourVertex(TQ3MeshIterator *iterator);

TQ3GeometryObject Q3Box_New(const TQ3BoxData *boxData);
TQ3Status Q3Box_GetData(TQ3GeometryObject box, TQ3BoxData *boxData);
TQ3Status Q3Box_SetData(TQ3GeometryObject box, const TQ3BoxData *boxData);
TQ3Status Q3Box_EmptyData(TQ3BoxData *boxData);

TQ3GeometryObject Q3Cone_New(const TQ3ConeData *coneData);
TQ3Status Q3Cone_GetData(TQ3GeometryObject cone, TQ3ConeData *coneData);
TQ3Status Q3Cone_SetData(TQ3GeometryObject cone, const TQ3ConeData *coneData);
TQ3Status Q3Cone_EmptyData(TQ3ConeData *coneData);

TQ3GeometryObject Q3Ellipsoid_New(const TQ3EllipsoidData *ellipsoidData);
TQ3Status Q3Ellipsoid_GetData(TQ3GeometryObject ellipsoid, TQ3EllipsoidData *ellipsoidData);
TQ3Status Q3Ellipsoid_SetData(TQ3GeometryObject ellipsoid, const TQ3EllipsoidData *ellipsoidData);
TQ3Status Q3Ellipsoid_EmptyData(TQ3EllipsoidData *ellipsoidData);

TQ3GeometryObject Q3Marker_New(const TQ3MarkerData *markerData);
TQ3Status Q3Marker_GetData(TQ3GeometryObject marker, TQ3MarkerData *markerData);
TQ3Status Q3Marker_SetData(TQ3GeometryObject marker, const TQ3MarkerData *markerData);
TQ3Status Q3Marker_EmptyData(TQ3MarkerData *markerData);
TQ3Status Q3Marker_GetPosition(TQ3GeometryObject marker, TQ3Point3D *location);
TQ3Status Q3Marker_SetPosition(TQ3GeometryObject marker, const TQ3Point3D *location);

TQ3GeometryObject Q3NURBCurve_New(const TQ3NURBCurveData *curveData);
TQ3Status Q3NURBCurve_GetData(TQ3GeometryObject curve, TQ3NURBCurveData *nurbCurveData);
TQ3Status Q3NURBCurve_SetData(TQ3GeometryObject curve, const TQ3NURBCurveData *nurbCurveData);
TQ3Status Q3NURBCurve_EmptyData(TQ3NURBCurveData *nurbCurveData);
TQ3Status Q3NURBCurve_GetControlPoint(TQ3GeometryObject curve, TQ3Uns32 pointIndex, TQ3RationalPoint4D *point4D);
TQ3Status Q3NURBCurve_SetControlPoint(TQ3GeometryObject curve, TQ3Uns32 pointIndex, const TQ3RationalPoint4D *point4D);

Q3_EXTERN_C_END

#endif
