// The main view's tool table: what each of its 21 tools is, the key that
// selects it in the main window (0: a menu entry only), its tool tip string
// (0: none) and the cursor its manipulator shows (0: the arrow). The index is
// what the window passes to SelectTool.
#pragma once

#include <cstdint>

struct KestrelToolInfo {
    char key;
    std::int32_t tipId;
    std::int32_t cursorId;
};

enum KestrelTool : std::int16_t {
    kToolOrbit = 0,
    kToolPan = 1,
    kToolRoll = 2,
    kToolTruck = 3,
    kToolObjectScale = 4,
    kToolObjectRotate = 5,
    kToolObjectTruck = 6,
    kToolLight = 7,
    kToolSlideText = 8,
    kToolScaleText = 9,
    kToolDepthText = 10,
    kToolRotateText = 11,
    kToolSelect = 12,
    kToolDragPoint = 13,
    kToolDragHandle = 14,
    kToolDrawPath = 15,
    kToolEllipsePath = 16,
    kToolPolygonPath = 17,
    kToolStarPath = 18,
    kToolAddPoint = 19,
    kToolDeletePoint = 20,
};

inline constexpr KestrelToolInfo kKestrelTools[21] = {
    {'O', 18200, 10001}, // orbit camera around scene
    {'M', 18201, 10000}, // move camera parallel to screen
    {'C', 18202, 10002}, // roll camera
    {'T', 18203, 10003}, // move camera perpendicular to screen
    {0, 0, 0},           // scale the selected object
    {0, 0, 0},           // rotate the selected object
    {0, 0, 0},           // truck the selected object
    {'L', 18600, 10004}, // create a point light
    {'W', 18503, 10011}, // move 3D text along path
    {'S', 18502, 10013}, // change 3D text width and height
    {'D', 18500, 10014}, // change 3D text depth
    {'R', 18501, 10012}, // rotate 3D text around path
    {'V', 18601, 0},     // select and move a point light
    {0, 18400, 10018},   // select and drag a control point
    {0, 18401, 10019},   // select and drag a curve handle
    {0, 18404, 10007},   // draw a new path
    {0, 18405, 10010},   // create an elliptical path
    {0, 18406, 10008},   // create a polygonal path
    {0, 0, 10009},       // create a star path
    {0, 18402, 10016},   // add a control point
    {0, 18403, 10017},   // delete a control point
};
