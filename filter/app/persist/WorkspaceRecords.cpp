// Packing and unpacking of the workspace records, field by field.
#include "app/persist/WorkspaceRecords.h"

#include "app/persist/LittleEndianBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes row after row with no count or padding, 64 bytes for the 16 floats; GetMatrix must read
// in the same order.
void PutMatrix(ByteWriter& w, const KMatrix4x4& m) {
    for (const auto& row : m.m)
        for (float v : row) w.Float(v);
}

void GetMatrix(ByteReader& r, KMatrix4x4& m) {
    for (auto& row : m.m)
        for (float& v : row) v = r.Float();
}

// The length N is part of the type and is not stored, so changing an array's size in a record
// shifts every field after it.
template <std::size_t N>
void PutFloats(ByteWriter& w, const std::array<float, N>& values) {
    for (float v : values) w.Float(v);
}

template <std::size_t N>
void GetFloats(ByteReader& r, std::array<float, N>& values) {
    for (float& v : values) v = r.Float();
}

template <std::size_t N>
void PutU16s(ByteWriter& w, const std::array<std::uint16_t, N>& values) {
    for (std::uint16_t v : values) w.U16(v);
}

template <std::size_t N>
void GetU16s(ByteReader& r, std::array<std::uint16_t, N>& values) {
    for (std::uint16_t& v : values) v = r.U16();
}

// A camera vector slot: 4 bytes without meaning, then (0, 0, 0, 1).
void PutVectorSlot(ByteWriter& w) {
    w.Zeros(4);
    w.Float(0.0f);
    w.Float(0.0f);
    w.Float(0.0f);
    w.Float(1.0f);
}

// What PutVectorSlot writes: 4 bytes and four floats of 4. Unpacking the camera skips by this
// number, so the two must change together.
constexpr std::size_t kVectorSlot = 20;

} // namespace

// The fields take 2 + 1 + 1 + 4 + 1 bytes, and three zeros fill the record to its 12.
void Pack(const WorkspaceApp& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    w.U16(r.formatWord);
    w.U8(r.storedFlag);
    w.U8(r.linkFlag);
    w.Float(r.lightIconSize);
    w.U8(r.toolTips);
    w.Zeros(3);
}

// The format word is taken as stored, not compared with kFormatWord; the three filler bytes are
// left unread.
void Unpack(WorkspaceApp& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    r.formatWord = b.U16();
    r.storedFlag = b.U8();
    r.linkFlag = b.U8();
    r.lightIconSize = b.Float();
    r.toolTips = b.U8();
}

void Pack(const WorkspaceModel& r, std::uint8_t* bytes) {
    std::memcpy(bytes, r.reserved.data(), WorkspaceModel::kSize);
}

void Unpack(WorkspaceModel& r, const std::uint8_t* bytes) {
    std::memcpy(r.reserved.data(), bytes, WorkspaceModel::kSize);
}

// 16 bytes of translation, 64 of matrix and 16 of scale make the 96 of kSize.
void Pack(const WorkspaceModelPosition& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    PutFloats(w, r.translation);
    PutMatrix(w, r.matrix);
    PutFloats(w, r.scale);
}

void Unpack(WorkspaceModelPosition& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    GetFloats(b, r.translation);
    GetMatrix(b, r.matrix);
    GetFloats(b, r.scale);
}

// Two floats and three matrices take 200 bytes and two slots 40, which puts the view index at
// offset 240; with its 4 bytes and the last two slots the record ends at 284.
void Pack(const WorkspaceCamera& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    w.Float(r.aspectRatio);
    w.Float(r.fieldOfView);
    PutMatrix(w, r.scaleTransform);
    PutMatrix(w, r.panTransform);
    PutMatrix(w, r.orbitTransform);
    PutVectorSlot(w);
    PutVectorSlot(w);
    w.I32(r.viewIndex);
    PutVectorSlot(w);
    PutVectorSlot(w);
}

void Unpack(WorkspaceCamera& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    r.aspectRatio = b.Float();
    r.fieldOfView = b.Float();
    GetMatrix(b, r.scaleTransform);
    GetMatrix(b, r.panTransform);
    GetMatrix(b, r.orbitTransform);
    // Passes the two slots before the view index; the two after it need no skip, as nothing is
    // read behind them.
    b.Skip(2 * kVectorSlot);
    r.viewIndex = b.I32();
}

// All five light places are written whatever the count, so the ambient fields stay at offset 144:
// 4 + 5 * 16 + 5 * 12.
void Pack(const WorkspaceLighting& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    w.I16(r.count);
    w.Zeros(2);
    for (const auto& p : r.positions) PutFloats(w, p);
    for (const auto& c : r.colors) PutFloats(w, c);
    w.I16(r.ambientIntensity);
    PutU16s(w, r.ambientColor);
}

void Unpack(WorkspaceLighting& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    // A stored 9 becomes 5 and a stored -3 becomes 0, so the count can bound a loop over the
    // arrays. The type is spelled out because kMaxLights is an int and the value is not.
    r.count = std::clamp<std::int16_t>(b.I16(), 0, WorkspaceLighting::kMaxLights);
    b.Skip(2);
    for (auto& p : r.positions) GetFloats(b, p);
    for (auto& c : r.colors) GetFloats(b, c);
    r.ambientIntensity = b.I16();
    GetU16s(b, r.ambientColor);
}

void Pack(const WorkspaceFont& r, std::uint8_t* bytes) {
    ByteWriter(bytes).I32(r.index);
}

void Unpack(WorkspaceFont& r, const std::uint8_t* bytes) {
    r.index = ByteReader(bytes).I32();
}

void Pack(const WorkspacePaths& r, std::uint8_t* bytes) {
    ByteWriter(bytes).I32(r.index);
}

void Unpack(WorkspacePaths& r, const std::uint8_t* bytes) {
    r.index = ByteReader(bytes).I32();
}

// The numbers take 4 + 4 + 6 + 6 = 20 bytes and the text field fills the rest up to 276.
void Pack(const WorkspaceText& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    w.I32(r.transparency);
    w.I32(r.surface);
    PutU16s(w, r.faceColor);
    PutU16s(w, r.sideColor);
    // Copied past the writer, whose offset does not move with it, so the text has to stay the last
    // field.
    std::memcpy(bytes + w.Offset(), r.text.data(), WorkspaceText::kTextField);
}

void Unpack(WorkspaceText& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    r.transparency = b.I32();
    r.surface = b.I32();
    GetU16s(b, r.faceColor);
    GetU16s(b, r.sideColor);
    std::memcpy(r.text.data(), bytes + b.Offset(), WorkspaceText::kTextField);
    // Ends a text that fills all 256 bytes without a NUL, at the cost of its last character.
    r.text.back() = '\0';
}

// The order of this list is the stored layout, and Unpack must name the same fields in the same
// order. Each takes 4 bytes, so tilt, the fourth, lies at offset 12.
void Pack(const WorkspaceTextAlignment& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    for (float v : {r.slide, r.revolve, r.rotate, r.tilt, r.width, r.height, r.spacing, r.depth})
        w.Float(v);
}

void Unpack(WorkspaceTextAlignment& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    // Pointers, so that the loop fills the record's own fields and not copies of them.
    for (float* v :
         {&r.slide, &r.revolve, &r.rotate, &r.tilt, &r.width, &r.height, &r.spacing, &r.depth})
        *v = b.Float();
}

void Pack(const WorkspaceSwitches& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    for (std::uint8_t v : {r.grid, r.backgroundImage, r.lights, r.text, r.path}) w.U8(v);
    w.Zeros(3);
}

// The bytes are kept as stored, so a switch may hold a value other than 0 or 1.
void Unpack(WorkspaceSwitches& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    for (std::uint8_t* v : {&r.grid, &r.backgroundImage, &r.lights, &r.text, &r.path}) *v = b.U8();
}

// The 2-byte value is filled up to the record's 4 bytes; Unpack reads only the first two.
void Pack(const WorkspaceRendering& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    w.I16(r.renderer);
    w.Zeros(2);
}

void Unpack(WorkspaceRendering& r, const std::uint8_t* bytes) {
    r.renderer = ByteReader(bytes).I16();
}

// Pairs follow one another by kind, 8 bytes each, so the pair of kind k starts at 8 * k: Ellipse,
// kind 2, at 16. Kind 0 is stored too, which keeps this rule and gives 9 * 8 = 72 bytes.
void Pack(const WorkspaceAnalyticPrefs& r, std::uint8_t* bytes) {
    ByteWriter w(bytes);
    for (const auto& pair : r.parameters)
        for (std::int32_t v : pair) w.I32(v);
}

void Unpack(WorkspaceAnalyticPrefs& r, const std::uint8_t* bytes) {
    ByteReader b(bytes);
    for (auto& pair : r.parameters)
        for (std::int32_t& v : pair) v = b.I32();
}
