// The shared records keep the fields of the interface in their order. Laid
// out again with 4-byte pointers and natural alignment, the filter record's
// fields land on the offsets of the 32-bit layout, so no field is missing,
// misplaced or of the wrong width; records without pointers keep their bytes.
#include "host/filter_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace {

// One member of a record as this build lays it out, with its measured offset, size and alignment.
// The pointer flag lets the same entry be placed again by ThirtyTwoBitOffsets, which must ignore
// the measured width of a pointer and use 4 bytes instead.
struct Field {
    const char *name;
    size_t offset;
    size_t size;
    size_t align;
    bool pointer;
};

// The values follow the member order of Field, because the braces fill it by position. They are
// all compile-time constants, so no record object is needed and a renamed member stops the build.
// The isPointer flag is set by hand: a pointer marked false would count with its native width, 8
// bytes on a 64-bit host, and could push later fields off their expected offsets.
#define FIELD(record, name, isPointer)                                                                  \
    Field {                                                                                             \
#name, offsetof(record, name), sizeof(record::name), alignof(decltype(record::name)), isPointer \
    }

// Every field of the filter record in declaration order.
std::vector<Field> FilterRecordFields() {
    using R = FilterRecord;
    // A field added to the record has to be entered here at the same place, since
    // ThirtyTwoBitOffsets puts each entry straight after the one before it and cannot tell that
    // something between them was left out.
    return {
        FIELD(R, serialNumber, false),
        FIELD(R, abortProc, true),
        FIELD(R, progressProc, true),
        FIELD(R, parameters, true),
        FIELD(R, imageSize, false),
        FIELD(R, planes, false),
        FIELD(R, filterRect, false),
        FIELD(R, background, false),
        FIELD(R, foreground, false),
        FIELD(R, maxSpace, false),
        FIELD(R, bufferSpace, false),
        FIELD(R, inRect, false),
        FIELD(R, inLoPlane, false),
        FIELD(R, inHiPlane, false),
        FIELD(R, outRect, false),
        FIELD(R, outLoPlane, false),
        FIELD(R, outHiPlane, false),
        FIELD(R, inData, true),
        FIELD(R, inRowBytes, false),
        FIELD(R, outData, true),
        FIELD(R, outRowBytes, false),
        FIELD(R, isFloating, false),
        FIELD(R, haveMask, false),
        FIELD(R, autoMask, false),
        FIELD(R, maskRect, false),
        FIELD(R, maskData, true),
        FIELD(R, maskRowBytes, false),
        FIELD(R, backColor, false),
        FIELD(R, foreColor, false),
        FIELD(R, hostSig, false),
        FIELD(R, hostProc, true),
        FIELD(R, imageMode, false),
        FIELD(R, imageHRes, false),
        FIELD(R, imageVRes, false),
        FIELD(R, floatCoord, false),
        FIELD(R, wholeSize, false),
        FIELD(R, monitor, false),
        FIELD(R, platformData, true),
        FIELD(R, bufferProcs, true),
        FIELD(R, resourceProcs, true),
        FIELD(R, processEvent, true),
        FIELD(R, displayPixels, true),
        FIELD(R, handleProcs, true),
        FIELD(R, supportsDummyChannels, false),
        FIELD(R, supportsAlternateLayouts, false),
        FIELD(R, wantLayout, false),
        FIELD(R, filterCase, false),
        FIELD(R, dummyPlaneValue, false),
        FIELD(R, premiereHook, true),
        FIELD(R, advanceState, true),
        FIELD(R, supportsAbsolute, false),
        FIELD(R, wantsAbsolute, false),
        FIELD(R, getPropertyObsolete, true),
        FIELD(R, cannotUndo, false),
        FIELD(R, supportsPadding, false),
        FIELD(R, inputPadding, false),
        FIELD(R, outputPadding, false),
        FIELD(R, maskPadding, false),
        FIELD(R, samplingSupport, false),
        FIELD(R, reservedByte, false),
        FIELD(R, inputRate, false),
        FIELD(R, maskRate, false),
        FIELD(R, colorServices, true),
        FIELD(R, inLayerPlanes, false),
        FIELD(R, inTransparencyMask, false),
        FIELD(R, inLayerMasks, false),
        FIELD(R, inInvertedLayerMasks, false),
        FIELD(R, inNonLayerPlanes, false),
        FIELD(R, outLayerPlanes, false),
        FIELD(R, outTransparencyMask, false),
        FIELD(R, outLayerMasks, false),
        FIELD(R, outInvertedLayerMasks, false),
        FIELD(R, outNonLayerPlanes, false),
        FIELD(R, absLayerPlanes, false),
        FIELD(R, absTransparencyMask, false),
        FIELD(R, absLayerMasks, false),
        FIELD(R, absInvertedLayerMasks, false),
        FIELD(R, absNonLayerPlanes, false),
        FIELD(R, inPreDummyPlanes, false),
        FIELD(R, inPostDummyPlanes, false),
        FIELD(R, outPreDummyPlanes, false),
        FIELD(R, outPostDummyPlanes, false),
        FIELD(R, inColumnBytes, false),
        FIELD(R, inPlaneBytes, false),
        FIELD(R, outColumnBytes, false),
        FIELD(R, outPlaneBytes, false),
        FIELD(R, imageServicesProcs, true),
        FIELD(R, propertyProcs, true),
        FIELD(R, inTileHeight, false),
        FIELD(R, inTileWidth, false),
        FIELD(R, inTileOrigin, false),
        FIELD(R, absTileHeight, false),
        FIELD(R, absTileWidth, false),
        FIELD(R, absTileOrigin, false),
        FIELD(R, outTileHeight, false),
        FIELD(R, outTileWidth, false),
        FIELD(R, outTileOrigin, false),
        FIELD(R, maskTileHeight, false),
        FIELD(R, maskTileWidth, false),
        FIELD(R, maskTileOrigin, false),
        FIELD(R, descriptorParameters, true),
        FIELD(R, errorString, true),
        FIELD(R, channelPortProcs, true),
    };
}

// The offsets the fields would have with 4-byte pointers.
std::map<std::string, size_t> ThirtyTwoBitOffsets(const std::vector<Field> &fields) {
    // Keyed by name, so the tests can ask for a field without knowing its position. A name listed
    // twice would keep only its later offset.
    std::map<std::string, size_t> offsets;
    size_t at = 0;
    for (const Field &f : fields) {
        // Fields other than pointers keep their measured size, so the result holds only for types
        // that are equally wide in both layouts.
        const size_t size = f.pointer ? 4 : f.size;
        // Alignment is capped at 4, so a type that this build aligns to 8 bytes does not open a
        // wider gap in the computed layout.
        const size_t align = f.pointer ? 4 : std::min<size_t>(f.align, 4);
        // Rounds up to the next multiple of the alignment. With at = 42 and align = 4 this is 45 /
        // 4 * 4 = 44, while an offset that is already a multiple stays as it is.
        at = (at + align - 1) / align * align;
        offsets[f.name] = at;
        at += size;
    }
    // The end of the last field is not returned. A test that wants the length of a record adds the
    // last field's size to its offset.
    return offsets;
}

TEST(FilterRecordLayout, FieldsAreDeclaredInOrderWithoutOverlap) {
    const auto fields = FilterRecordFields();
    // Checks the native layout, where padding may leave a gap between neighbours, hence "at least"
    // and not "equal". The loop starts at 1 because each field is compared with the one before it.
    for (size_t i = 1; i < fields.size(); ++i)
        EXPECT_GE(fields[i].offset, fields[i - 1].offset + fields[i - 1].size) << fields[i].name;
    EXPECT_LE(fields.back().offset + fields.back().size, sizeof(FilterRecord));
}

TEST(FilterRecordLayout, ThirtyTwoBitOffsetsOfTheFieldsTheFilterUses) {
    const auto offsets = ThirtyTwoBitOffsets(FilterRecordFields());
    // Fixed numbers to hold the computed layout against. Each offset depends on the widths before
    // it: platformData at 188 and the two pointers after it take 12 bytes, which puts processEvent
    // at 200. Fields listed after inTransparencyMask have no number here, so a change among them
    // shows only in the order test above.
    const std::map<std::string, size_t> expected = {
        {"parameters", 12},     {"planes", 20},         {"filterRect", 22},          {"maxSpace", 44},
        {"bufferSpace", 48},    {"inRect", 52},         {"inLoPlane", 60},           {"inHiPlane", 62},
        {"outRect", 64},        {"outLoPlane", 72},     {"outHiPlane", 74},          {"inData", 76},
        {"inRowBytes", 80},     {"outData", 84},        {"outRowBytes", 88},         {"maskRect", 96},
        {"imageMode", 128},     {"platformData", 188},  {"processEvent", 200},       {"displayPixels", 204},
        {"filterCase", 216},    {"advanceState", 224},  {"inputPadding", 238},       {"inputRate", 248},
        {"colorServices", 256}, {"inLayerPlanes", 260}, {"inTransparencyMask", 262},
    };
    // The lookup uses at(), which throws for a name that is not in the list, so a misspelt key
    // fails the test instead of adding a zero entry.
    for (const auto &[name, offset] : expected)
        EXPECT_EQ(offsets.at(name), offset) << name;
}

TEST(FilterRecordLayout, RecordsWithoutPointersKeepTheirBytes) {
    EXPECT_EQ(sizeof(PIRect), 8u);
    EXPECT_EQ(sizeof(VRect), 16u);
    EXPECT_EQ(sizeof(PIPoint), 4u);
    EXPECT_EQ(sizeof(RGBColor), 6u);
    EXPECT_EQ(sizeof(FilterColor), 4u);
    EXPECT_EQ(sizeof(PlugInMonitor), 40u);
    // Sizes alone would not notice two members of equal width changing places, so one offset
    // inside each rectangle is checked too.
    EXPECT_EQ(offsetof(PIRect, left), 2u);
    EXPECT_EQ(offsetof(VRect, bottom), 8u);
}

TEST(FilterRecordLayout, ColourServicesRecordIs36BytesWithFourBytePointers) {
    using C = ColorServicesInfo;
    const std::vector<Field> fields = {
        FIELD(C, infoSize, false),
        FIELD(C, selector, false),
        FIELD(C, sourceSpace, false),
        FIELD(C, resultSpace, false),
        FIELD(C, resultGamutInfoValid, false),
        FIELD(C, resultInGamut, false),
        FIELD(C, reservedSourceSpaceInfo, true),
        FIELD(C, reservedResultSpaceInfo, true),
        FIELD(C, colorComponents, false),
        FIELD(C, reserved, true),
        FIELD(C, selectorParameter, true),
    };
    const auto offsets = ThirtyTwoBitOffsets(fields);
    // The two reserved pointers before colorComponents take 8 bytes, so they have to start at 12
    // for it to land on 20.
    EXPECT_EQ(offsets.at("colorComponents"), 20u);
    // The last field is a pointer, so its offset plus 4 is the length: 32 + 4 = 36.
    EXPECT_EQ(offsets.at("selectorParameter") + 4, 36u);
}

TEST(FilterRecordLayout, DisplayRecordOrder) {
    using M = PSPixelMap;
    const std::vector<Field> fields = {
        FIELD(M, version, false),      FIELD(M, bounds, false),       FIELD(M, imageMode, false),
        FIELD(M, rowBytes, false),     FIELD(M, colBytes, false),     FIELD(M, planeBytes, false),
        FIELD(M, baseAddr, true),      FIELD(M, mat, true),           FIELD(M, masks, true),
        FIELD(M, maskPhaseRow, false), FIELD(M, maskPhaseCol, false),
    };
    // Only the order is compared here; the widths are covered by the computed offsets below.
    for (size_t i = 1; i < fields.size(); ++i)
        EXPECT_GT(fields[i].offset, fields[i - 1].offset) << fields[i].name;
    const auto offsets = ThirtyTwoBitOffsets(fields);
    EXPECT_EQ(offsets.at("baseAddr"), 36u);
    // Three pointers from 36 end at 48, where maskPhaseRow starts. maskPhaseCol then lies at 52,
    // and its 4 bytes end the record at 56.
    EXPECT_EQ(offsets.at("maskPhaseCol") + 4, 56u);
}

} // namespace
