// The image editor's filter plug-in interface: the records the editor and a
// filter exchange, the selectors and the result codes.
//
// Fields are declared by name in the order of their offsets in the 32-bit
// layout the interface was defined with. Integers keep their widths; handles,
// pointers and procedures are pointer-sized, so on this 64-bit build a record
// that holds them keeps its fields and their order, not its offsets (the
// 32-bit offset of each field the filter uses is noted beside it). Records
// without pointers (PIRect, VRect, RGBColor, PlugInMonitor) keep their bytes.
#pragma once

#include <cstdint>

extern "C" {

// Rectangles: top, left, bottom, right. PIRect is the 16-bit form of the
// filter record, VRect the 32-bit form of the display record.
struct PIRect {
    int16_t top, left, bottom, right;
};
struct VRect {
    int32_t top, left, bottom, right;
};
// A point, vertical coordinate first.
struct PIPoint {
    int16_t v, h;
};
// 16-bit channels.
struct RGBColor {
    uint16_t red, green, blue;
};
// A colour in the image's own mode, one byte per plane.
struct FilterColor {
    uint8_t planes[4];
};
// The monitor's gamma and chromaticities, 16.16 fixed point.
struct PlugInMonitor {
    int32_t gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
};

// A counted string: a length byte, then at most 255 characters.
typedef uint8_t Str255[256];

// The host's window, handed to the filter for owning its windows; on the
// original platform its first word is a window handle.
struct PlatformData {
    intptr_t hwnd;
};

// What the About selector gets in place of a filter record.
struct AboutRecord {
    void *platformData; // a PlatformData, or null
    void *reserved[8];
};

// An image the filter asks the host to show (version 1 adds the matte,
// the masks and their phase).
struct PSPixelMask {
    PSPixelMask *next;
    void *maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription; // 0: a simple mask, 255 = shown
};
struct PSPixelMap {
    int32_t version;
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void *baseAddr;
    void *mat;          // colour matte; unused, null
    PSPixelMask *masks; // null, or the transparency to show the image through
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

// The host's colour services (36 bytes in the 32-bit layout).
struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;    // 0 choose a colour
    int16_t sourceSpace; // 0 RGB
    int16_t resultSpace; // 0 RGB
    uint8_t resultGamutInfoValid;
    uint8_t resultInGamut;
    void *reservedSourceSpaceInfo;
    void *reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void *reserved;
    void *selectorParameter; // choose a colour: the prompt, a counted string
};

// Procedures the host offers.
typedef uint8_t (*TestAbortProc)(void);
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef void (*HostProc)(int16_t selector, intptr_t *data);
typedef void (*ProcessEventProc)(void *event);
typedef int16_t (*DisplayPixelsProc)(const PSPixelMap *source, const VRect *srcRect, int32_t dstRow, int32_t dstCol,
                                     void *platformContext);
typedef int16_t (*AdvanceStateProc)(void);
typedef int16_t (*ColorServicesProc)(ColorServicesInfo *info);

// Suites of further host services (this host offers none of them). Each
// begins with its version and the number of routines that follow; a host
// may offer fewer routines than the record declares, so a caller tests the
// count before it calls one.
typedef char **HostHandle; // the address of a master pointer to the data
typedef struct HostBuffer *BufferID;
typedef int16_t OSErr;

typedef OSErr (*AllocateBufferProc)(int32_t size, BufferID *buffer);
typedef void *(*LockBufferProc)(BufferID buffer, uint8_t moveHigh);
typedef void (*UnlockBufferProc)(BufferID buffer);
typedef void (*FreeBufferProc)(BufferID buffer);
typedef int32_t (*BufferSpaceProc)(void);
struct BufferProcs {
    int16_t bufferProcsVersion; // 2
    int16_t numBufferProcs;     // 5
    AllocateBufferProc allocateProc;
    LockBufferProc lockProc;
    UnlockBufferProc unlockProc;
    FreeBufferProc freeProc;
    BufferSpaceProc spaceProc;
};

typedef int16_t (*CountResourcesProc)(uint32_t type);
typedef HostHandle (*GetResourceProc)(uint32_t type, int16_t index);
typedef void (*DeleteResourceProc)(uint32_t type, int16_t index);
typedef OSErr (*AddResourceProc)(uint32_t type, HostHandle data);
struct ResourceProcs {
    int16_t resourceProcsVersion; // 3
    int16_t numResourceProcs;     // 4
    CountResourcesProc countProc;
    GetResourceProc getProc;
    DeleteResourceProc deleteProc;
    AddResourceProc addProc;
};

typedef HostHandle (*NewHandleProc)(int32_t size);
typedef void (*DisposeHandleProc)(HostHandle handle);
typedef int32_t (*GetHandleSizeProc)(HostHandle handle);
typedef OSErr (*SetHandleSizeProc)(HostHandle handle, int32_t size);
typedef void *(*LockHandleProc)(HostHandle handle, uint8_t moveHigh);
typedef void (*UnlockHandleProc)(HostHandle handle);
struct HandleProcs {
    int16_t handleProcsVersion; // 1
    int16_t numHandleProcs;     // 6
    NewHandleProc newProc;
    DisposeHandleProc disposeProc;
    GetHandleSizeProc getSizeProc;
    SetHandleSizeProc setSizeProc;
    LockHandleProc lockProc;
    UnlockHandleProc unlockProc;
};

struct FilterRecord {
    int32_t serialNumber;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    void *parameters; // 12: the filter's handle, kept by the host
    PIPoint imageSize;
    int16_t planes;    // 20
    PIRect filterRect; // 22
    RGBColor background;
    RGBColor foreground;
    int32_t maxSpace;    // 44
    int32_t bufferSpace; // 48
    PIRect inRect;       // 52
    int16_t inLoPlane;   // 60
    int16_t inHiPlane;   // 62
    PIRect outRect;      // 64
    int16_t outLoPlane;  // 72
    int16_t outHiPlane;  // 74
    void *inData;        // 76
    int32_t inRowBytes;  // 80
    void *outData;       // 84
    int32_t outRowBytes; // 88
    uint8_t isFloating;
    uint8_t haveMask;
    uint8_t autoMask;
    PIRect maskRect; // 96
    void *maskData;
    int32_t maskRowBytes;
    FilterColor backColor;
    FilterColor foreColor;
    uint32_t hostSig;
    HostProc hostProc;
    int16_t imageMode; // 128
    int32_t imageHRes;
    int32_t imageVRes;
    PIPoint floatCoord;
    PIPoint wholeSize;
    PlugInMonitor monitor;
    void *platformData; // 188: a PlatformData
    BufferProcs *bufferProcs;
    ResourceProcs *resourceProcs;
    ProcessEventProc processEvent;   // 200
    DisplayPixelsProc displayPixels; // 204
    HandleProcs *handleProcs;
    uint8_t supportsDummyChannels;
    uint8_t supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase; // 216
    int16_t dummyPlaneValue;
    void *premiereHook;
    AdvanceStateProc advanceState; // 224
    uint8_t supportsAbsolute;
    uint8_t wantsAbsolute;
    void *getPropertyObsolete;
    uint8_t cannotUndo;
    uint8_t supportsPadding;
    int16_t inputPadding; // 238
    int16_t outputPadding;
    int16_t maskPadding;
    uint8_t samplingSupport;
    uint8_t reservedByte;
    int32_t inputRate; // 248, 16.16
    int32_t maskRate;
    ColorServicesProc colorServices; // 256
    int16_t inLayerPlanes;           // 260
    int16_t inTransparencyMask;      // 262
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;
    int16_t absLayerPlanes;
    int16_t absTransparencyMask;
    int16_t absLayerMasks;
    int16_t absInvertedLayerMasks;
    int16_t absNonLayerPlanes;
    int16_t inPreDummyPlanes;
    int16_t inPostDummyPlanes;
    int16_t outPreDummyPlanes;
    int16_t outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
};

// The filter's entry, exported by the name its property list gives.
typedef void (*FilterEntryProc)(int16_t selector, void *record, intptr_t *data, int16_t *result);

// The filter's property list, exported as a C function of this name: the
// list's bytes and, through `size`, their number.
typedef const uint8_t *(*PropertyListProc)(uint32_t *size);
#define PI_PROPERTY_LIST_FUNCTION "PluginPropertyList"

} // extern "C"

// Selectors.
inline constexpr int16_t kFilterSelectorAbout = 0;
inline constexpr int16_t kFilterSelectorParameters = 1;
inline constexpr int16_t kFilterSelectorPrepare = 2;
inline constexpr int16_t kFilterSelectorStart = 3;
inline constexpr int16_t kFilterSelectorContinue = 4;
inline constexpr int16_t kFilterSelectorFinish = 5;

// Results.
inline constexpr int16_t kResultNoErr = 0;
inline constexpr int16_t kResultReported = 1; // failure already reported, or cancelled
inline constexpr int16_t kResultParamErr = -50;
inline constexpr int16_t kResultMemFullErr = -108;
inline constexpr int16_t kResultUserCanceled = -128;
inline constexpr int16_t kResultBadParameters = -30100;
inline constexpr int16_t kResultBadMode = -30101;
inline constexpr int16_t kResultException = -1;

// Image modes.
inline constexpr int16_t kImageModeRGB = 3;
inline constexpr int16_t kImageModeCMYK = 4;

// Filter cases.
inline constexpr int16_t kFilterCaseUnsupported = 0;
inline constexpr int16_t kFilterCaseFlatImageNoSelection = 1;
inline constexpr int16_t kFilterCaseFlatImageWithSelection = 2;
inline constexpr int16_t kFilterCaseFloatingSelection = 3;
inline constexpr int16_t kFilterCaseEditableTransparencyNoSelection = 4;
inline constexpr int16_t kFilterCaseEditableTransparencyWithSelection = 5;
inline constexpr int16_t kFilterCaseProtectedTransparencyNoSelection = 6;
inline constexpr int16_t kFilterCaseProtectedTransparencyWithSelection = 7;

// Input padding values other than a byte value.
inline constexpr int16_t kPaddingReplicateEdge = -1;
inline constexpr int16_t kPaddingDoesNotMatter = -2;
inline constexpr int16_t kPaddingErrorOutside = -3;

// The colour-services selector for choosing a colour.
inline constexpr int16_t kColorServicesChooseColor = 0;
