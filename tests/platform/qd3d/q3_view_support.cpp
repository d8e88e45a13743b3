/*
 * Builds what the view tests share: a rig joining a camera, a pixmap draw context and a light
 * group to one view, and helpers that make boxes, attribute sets and filled groups. The draw
 * context writes into the rig's own pixel vector, so that vector must not be resized while the rig
 * lives.
 */
#include "q3_view_support.h"

// The non-zero fill tells a pixel that was never cleared from one cleared to transparent black.
ViewRig::ViewRig(int w, int h, float e) : width(w), height(h), pixels(size_t(w) * size_t(h), 0xDEADBEEFu) {
    TQ3OrthographicCameraData cam{};
    cam.cameraData.placement = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};
    cam.cameraData.range = {1, 100};
    cam.cameraData.viewPort = {{-1, 1}, 2, 2};
    cam.left = -e;
    cam.right = e;
    cam.top = e;
    cam.bottom = -e;
    camera = Q3OrthographicCamera_New(&cam);
    TQ3PixmapDrawContextData dc{};
    dc.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
    dc.drawContextData.clearImageColor = {0, 0, 0, 0};
    dc.drawContextData.doubleBufferState = kQ3True;
    // A row is w * 4 bytes with no padding, which is what Pixel's y * width + x indexing expects.
    dc.pixmap = {pixels.data(), TQ3Uns32(w), TQ3Uns32(h), TQ3Uns32(w * 4), 32, kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
    drawContext = Q3PixmapDrawContext_New(&dc);
    lights = Q3LightGroup_New();
    view = Q3View_New();
    EXPECT_NE(camera, nullptr);
    EXPECT_NE(drawContext, nullptr);
    EXPECT_NE(view, nullptr);
    Q3View_SetCamera(view, camera);
    Q3View_SetDrawContext(view, drawContext);
    Q3View_SetLightGroup(view, lights);
}

ViewRig::~ViewRig() {
    for (TQ3Object o : {view, camera, drawContext, lights})
        if (o)
            Q3Object_Dispose(o);
}

TQ3GeometryObject MakeBox(TQ3Point3D origin, float sx, float sy, float sz) {
    TQ3BoxData d{};
    d.origin = origin;
    d.orientation = {0, sy, 0};
    d.majorAxis = {0, 0, sz};
    d.minorAxis = {sx, 0, 0};
    return Q3Box_New(&d);
}

TQ3AttributeSet SetWith(TQ3AttributeType type, const void *value) {
    TQ3AttributeSet set = Q3AttributeSet_New();
    Q3AttributeSet_Add(set, type, value);
    return set;
}

void AddAll(TQ3GroupObject group, std::initializer_list<TQ3Object> objects) {
    // The caller's reference goes once the group has its own, so objects can be made inside the
    // list.
    for (TQ3Object o : objects) {
        EXPECT_NE(Q3Group_AddObject(group, o), nullptr);
        Q3Object_Dispose(o);
    }
}
