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

// Suites of further host services (the stand-in host offers none of them). Each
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

// Host properties: values the host keeps under a four-character key, an
// index for the keys that hold lists. A property is simple (a number in
// `simpleProperty`) or complex (a handle the caller then owns).
typedef OSErr (*GetPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t *simpleProperty,
                                 HostHandle *complexProperty);
typedef OSErr (*SetPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t simpleProperty,
                                 HostHandle complexProperty);
struct PropertyProcs {
    int16_t propertyProcsVersion; // 1
    int16_t numPropertyProcs;     // 2
    GetPropertyProc getPropertyProc;
    SetPropertyProc setPropertyProc;
};

// Channel ports: pixels of a channel read at a scale, or written at full
// size; a write port's read port reads back what was written.
typedef struct HostChannelPort *ChannelReadPort;
typedef struct HostChannelPort *ChannelWritePort;
struct PSScaling {
    VRect sourceRect;
    VRect destinationRect;
};
// Memory the pixels go to or come from; sizes in bits.
struct PixelMemoryDesc {
    void *data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;
};
typedef OSErr (*ReadPixelsProc)(ChannelReadPort port, const PSScaling *scaling, const VRect *writeRect,
                                const PixelMemoryDesc *destination, VRect *wroteRect);
typedef OSErr (*WriteBasePixelsProc)(ChannelWritePort port, const VRect *writeRect, const PixelMemoryDesc *source);
typedef OSErr (*ReadPortForWritePortProc)(ChannelReadPort *readPort, ChannelWritePort writePort);
struct ChannelPortProcs {
    int16_t channelPortProcsVersion; // 1
    int16_t numChannelPortProcs;     // 3
    ReadPixelsProc readPixelsProc;
    WriteBasePixelsProc writeBasePixelsProc;
    ReadPortForWritePortProc readPortForWritePortProc;
};

// Descriptors: the filter's settings as keyed values in a host handle, read
// when the host plays an action back and written for the host to record.
// A reader walks the keys of a descriptor; a writer collects keys and
// gives the new descriptor when it is closed.
typedef HostHandle PIDescriptorHandle;
typedef struct HostDescriptorReader *PIReadDescriptor;
typedef struct HostDescriptorWriter *PIWriteDescriptor;
typedef uint32_t DescriptorKeyID;
typedef uint32_t DescType;
typedef uint32_t DescUnitID;
typedef uint32_t DescEnum;
// A reference to an object of the host: its class, and how the key names
// it (by name, index, identifier or enumerated value).
struct PIDescriptorSimpleReference {
    DescType desiredClass;
    DescType keyForm;
    struct {
        Str255 name;
        int32_t index;
        DescType type;
        DescType value;
    } keyData;
};

typedef PIReadDescriptor (*OpenReadDescriptorProc)(PIDescriptorHandle descriptor, const DescriptorKeyID *keys);
typedef OSErr (*CloseReadDescriptorProc)(PIReadDescriptor reader);
typedef uint8_t (*GetKeyProc)(PIReadDescriptor reader, DescriptorKeyID *key, DescType *type, int32_t *flags);
typedef OSErr (*GetIntegerProc)(PIReadDescriptor reader, int32_t *value);
typedef OSErr (*GetFloatProc)(PIReadDescriptor reader, double *value);
typedef OSErr (*GetUnitFloatProc)(PIReadDescriptor reader, DescUnitID *unit, double *value);
typedef OSErr (*GetBooleanProc)(PIReadDescriptor reader, uint8_t *value);
typedef OSErr (*GetTextProc)(PIReadDescriptor reader, HostHandle *value);
typedef OSErr (*GetAliasProc)(PIReadDescriptor reader, HostHandle *value);
typedef OSErr (*GetEnumeratedProc)(PIReadDescriptor reader, DescEnum *value);
typedef OSErr (*GetClassProc)(PIReadDescriptor reader, DescType *value);
typedef OSErr (*GetSimpleReferenceProc)(PIReadDescriptor reader, PIDescriptorSimpleReference *value);
typedef OSErr (*GetObjectProc)(PIReadDescriptor reader, DescType *type, PIDescriptorHandle *value);
typedef OSErr (*GetCountProc)(PIReadDescriptor reader, uint32_t *count);
typedef OSErr (*GetStringProc)(PIReadDescriptor reader, Str255 *value);
typedef OSErr (*GetPinnedIntegerProc)(PIReadDescriptor reader, int32_t minimum, int32_t maximum, int32_t *value);
typedef OSErr (*GetPinnedFloatProc)(PIReadDescriptor reader, const double *minimum, const double *maximum,
                                    double *value);
typedef OSErr (*GetPinnedUnitFloatProc)(PIReadDescriptor reader, const double *minimum, const double *maximum,
                                        DescUnitID *unit, double *value);
struct ReadDescriptorProcs {
    int16_t readDescriptorProcsVersion; // 0
    int16_t numReadDescriptorProcs;     // 18
    OpenReadDescriptorProc openReadDescriptorProc;
    CloseReadDescriptorProc closeReadDescriptorProc;
    GetKeyProc getKeyProc;
    GetIntegerProc getIntegerProc;
    GetFloatProc getFloatProc;
    GetUnitFloatProc getUnitFloatProc;
    GetBooleanProc getBooleanProc;
    GetTextProc getTextProc;
    GetAliasProc getAliasProc;
    GetEnumeratedProc getEnumeratedProc;
    GetClassProc getClassProc;
    GetSimpleReferenceProc getSimpleReferenceProc;
    GetObjectProc getObjectProc;
    GetCountProc getCountProc;
    GetStringProc getStringProc;
    GetPinnedIntegerProc getPinnedIntegerProc;
    GetPinnedFloatProc getPinnedFloatProc;
    GetPinnedUnitFloatProc getPinnedUnitFloatProc;
};

typedef PIWriteDescriptor (*OpenWriteDescriptorProc)(void);
// Gives the descriptor written, which the caller then owns.
typedef OSErr (*CloseWriteDescriptorProc)(PIWriteDescriptor writer, PIDescriptorHandle *descriptor);
typedef OSErr (*PutIntegerProc)(PIWriteDescriptor writer, DescriptorKeyID key, int32_t value);
typedef OSErr (*PutFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key, const double *value);
typedef OSErr (*PutUnitFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescUnitID unit, const double *value);
typedef OSErr (*PutBooleanProc)(PIWriteDescriptor writer, DescriptorKeyID key, uint8_t value);
typedef OSErr (*PutTextProc)(PIWriteDescriptor writer, DescriptorKeyID key, HostHandle value);
typedef OSErr (*PutAliasProc)(PIWriteDescriptor writer, DescriptorKeyID key, HostHandle value);
typedef OSErr (*PutEnumeratedProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescType type, DescEnum value);
typedef OSErr (*PutClassProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescType value);
typedef OSErr (*PutSimpleReferenceProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                                        const PIDescriptorSimpleReference *value);
typedef OSErr (*PutObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescType type, PIDescriptorHandle value);
typedef OSErr (*PutCountProc)(PIWriteDescriptor writer, DescriptorKeyID key, uint32_t count);
typedef OSErr (*PutStringProc)(PIWriteDescriptor writer, DescriptorKeyID key, const uint8_t *value);
typedef OSErr (*PutScopedClassProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescType value);
typedef OSErr (*PutScopedObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescType type,
                                     PIDescriptorHandle *value);
struct WriteDescriptorProcs {
    int16_t writeDescriptorProcsVersion; // 0
    int16_t numWriteDescriptorProcs;     // 16
    OpenWriteDescriptorProc openWriteDescriptorProc;
    CloseWriteDescriptorProc closeWriteDescriptorProc;
    PutIntegerProc putIntegerProc;
    PutFloatProc putFloatProc;
    PutUnitFloatProc putUnitFloatProc;
    PutBooleanProc putBooleanProc;
    PutTextProc putTextProc;
    PutAliasProc putAliasProc;
    PutEnumeratedProc putEnumeratedProc;
    PutClassProc putClassProc;
    PutSimpleReferenceProc putSimpleReferenceProc;
    PutObjectProc putObjectProc;
    PutCountProc putCountProc;
    PutStringProc putStringProc;
    PutScopedClassProc putScopedClassProc;
    PutScopedObjectProc putScopedObjectProc;
};

// What the host plays back and wants recorded: the descriptor it hands in
// (the filter owns it once given) and the suites to read and write one.
struct PIDescriptorParameters {
    int16_t descriptorParametersVersion; // 0
    int16_t playInfo;                    // 0 dialog optional, 1 required, 2 silent
    int16_t recordInfo;                  // 0 dialog optional, 1 required, 2 silent
    PIDescriptorHandle descriptor;
    WriteDescriptorProcs *writeDescriptorProcs;
    ReadDescriptorProcs *readDescriptorProcs;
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
    void *imageServicesProcs; // interpolation services; not offered, not used
    PropertyProcs *propertyProcs;
    // Tiles the host keeps its planes in, and their origins.
    int16_t inTileHeight;
    int16_t inTileWidth;
    PIPoint inTileOrigin;
    int16_t absTileHeight;
    int16_t absTileWidth;
    PIPoint absTileOrigin;
    int16_t outTileHeight;
    int16_t outTileWidth;
    PIPoint outTileOrigin;
    int16_t maskTileHeight;
    int16_t maskTileWidth;
    PIPoint maskTileOrigin;
    PIDescriptorParameters *descriptorParameters;
    Str255 *errorString; // the text the host shows for a failure the filter describes
    ChannelPortProcs *channelPortProcs;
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

// The signature (hostSig) of the host this project builds, 'EmHs'. Its
// hostProc takes one selector, kHostProcStatusText: `*data` holds the
// address of a NUL-terminated line about the work under way (a renderer's
// routine note), which the host shows with the progress of that work until
// the next line or the work's end. hostProc's selectors are the host's own,
// so a filter calls it only when hostSig is this host's.
inline constexpr uint32_t kEmberlineHostSignature = 0x456D4873u;
inline constexpr int16_t kHostProcStatusText = 1;
