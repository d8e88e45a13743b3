// The workspace's custom textures and its custom paths file.
//
// The custom paths file is a row of chunks (length, data, byte sum), all
// little-endian: the magic "PCLE", the path count, then per path a 312-byte
// header (point count P, knot count K, closed flag, a 299-byte name, the
// edit kind, 3 spare bytes), 20 x P bytes of points (4 spare bytes, then
// w x, w y, w z, w as floats) and 8 x K bytes of knots (doubles). A save
// writes the whole file beside the old one and puts it in its place.
//
// The counts come from the file, so they are checked before anything is
// allocated: a path needs at least two points and a degree of one or more
// (K - P - 1 >= 1), and both of its chunks must lie within the file. A path
// read whole must also be one the view can build (VCustomPathData::
// BuildProblem). A path that fails a check, or a chunk, is dropped together
// with every path after it; the ones before it stay. Such a file (any file
// that is not empty and does not read whole) is damaged: the save that
// replaces it keeps it beside the new one as "<name>.damaged<n>", so that
// what could not be read is never lost.
#include "app/persist/LittleEndianBytes.h"
#include "app/persist/TextureData.h"
#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VPreferences.h"
#include "app/persist/VPreferencesFile.h"
#include "framework/FailureCodes.h"
#include "model/pathedit/VCustomPathData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr char kMagic[4] = {'P', 'C', 'L', 'E'};
constexpr std::uint32_t kHeaderSize = 312;
constexpr std::size_t kNameOffset = 9;
constexpr std::size_t kNameField = 299;
constexpr std::size_t kEditKindOffset = 308;
constexpr std::uint32_t kPointSize = 20;
constexpr std::uint32_t kKnotSize = 8;
// A texture record: identifier, then the path in a 256-byte field.
constexpr std::uint32_t kTextureRecordSize = 2 + TextureData::kPathField;
// More texture records than a preferences section could hold: a count
// beyond it is damage, not a list.
constexpr std::int32_t kMostTextureRecords = 1024;
// What a damaged custom paths file's name gets, with a number, when a save
// keeps it.
constexpr const char* kDamagedSuffix = ".damaged";

void TextureKey(char (&key)[24], std::int32_t i) {
    std::snprintf(key, sizeof key, "CT %i", i);
}

void StoreFloat(std::uint8_t* p, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StoreU32(p, bits);
}

float LoadFloat(const std::uint8_t* p) {
    const std::uint32_t bits = LoadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void StoreDouble(std::uint8_t* p, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StoreU32(p, static_cast<std::uint32_t>(bits));
    StoreU32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

double LoadDouble(const std::uint8_t* p) {
    const std::uint64_t bits = LoadU32(p) | (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whether the file holds `bytes` more bytes after its current position.
bool FileHolds(const VPreferencesFile& file, std::uint64_t bytes) {
    std::uint32_t position = 0, size = 0;
    if (!file.Tell(position) || !file.Size(size) || position > size) return false;
    return bytes <= static_cast<std::uint64_t>(size - position);
}

// A buffer that throws 'nilP' when it cannot be had.
std::vector<std::uint8_t> Buffer(std::uint64_t bytes) {
    try {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        ThrowFailure(kFailNil);
    }
}

} // namespace

// --- Custom textures ---------------------------------------------------------

void VKestrelWorkspace::AddCustomTexture(std::uint16_t identifier, const char* path) {
    fCustomTextures.Append(new TextureData(identifier, path));
    fCustomTextureCount = static_cast<std::int32_t>(fCustomTextures.GetCount());
}

bool VKestrelWorkspace::GetCustomTexture(std::int32_t index, std::uint16_t& identifier,
                                         char* path) const {
    if (index < 1) return false;
    auto* entry =
        static_cast<TextureData*>(fCustomTextures.GetAt(static_cast<std::uint32_t>(index)));
    if (entry == nullptr) return false;
    identifier = entry->identifier;
    if (path != nullptr) std::memcpy(path, entry->path, TextureData::kPathField);
    return true;
}

void VKestrelWorkspace::ClearCustomTextures() {
    fCustomTextures.DeleteAll();
    fCustomTextureCount = 0;
}

void VKestrelWorkspace::SaveCustomTextures(VPreferences& store) const {
    std::int32_t count = fCustomTextureCount;
    store.SetLong("Num Custom Texture", &count);
    for (std::int32_t i = 1; i <= count; ++i) {
        auto* entry =
            static_cast<TextureData*>(fCustomTextures.GetAt(static_cast<std::uint32_t>(i)));
        std::uint8_t record[kTextureRecordSize] = {};
        StoreU16(record, entry->identifier);
        std::memcpy(record + 2, entry->path, TextureData::kPathField);
        char key[24];
        TextureKey(key, i);
        store.SetValue(key, record, sizeof record);
    }
}

void VKestrelWorkspace::LoadCustomTextures(const VPreferences& store) {
    std::int32_t count = fCustomTextureCount;
    store.GetLong("Num Custom Texture", &count);
    if (count < 0 || count > kMostTextureRecords) count = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        // A record counted but missing gives an empty path, which the
        // texture loader refuses.
        std::uint8_t record[kTextureRecordSize] = {};
        char key[24];
        TextureKey(key, i);
        store.GetValue(key, record, sizeof record);
        record[kTextureRecordSize - 1] = 0;
        AddCustomTexture(LoadU16(record), reinterpret_cast<const char*>(record + 2));
    }
}

// --- Custom paths ------------------------------------------------------------

void VKestrelWorkspace::AddCustomPath(VCustomPathData* path) {
    FailIfNil(path);
    fCustomPaths.Append(path);
    fCustomPathCount = static_cast<std::int32_t>(fCustomPaths.GetCount());
}

VCustomPathData* VKestrelWorkspace::GetCustomPath(std::int32_t index) const {
    if (index < 1) return nullptr;
    return static_cast<VCustomPathData*>(fCustomPaths.GetAt(static_cast<std::uint32_t>(index)));
}

void VKestrelWorkspace::ClearCustomPaths() {
    fCustomPaths.DeleteAll();
    fCustomPathCount = 0;
}

void VKestrelWorkspace::WriteChunk(VPreferencesFile& file, const void* data, std::uint32_t length) {
    std::uint8_t word[4];
    StoreU32(word, length);
    file.Write(4, word);
    file.Write(length, data);
    StoreU32(word, static_cast<std::uint32_t>(ByteSum(data, length)));
    file.Write(4, word);
}

bool VKestrelWorkspace::ReadChunk(VPreferencesFile& file, void* buffer, std::uint32_t length) {
    std::uint8_t word[4];
    if (!file.Read(4, word) || LoadU32(word) != length) return false;
    if (!file.Read(length, buffer) || !file.Read(4, word)) return false;
    return CheckSum(buffer, length, static_cast<std::int32_t>(LoadU32(word)));
}

std::vector<std::uint8_t> VKestrelWorkspace::StoredBytes(const VCustomPathData& path) {
    const auto points = static_cast<std::uint32_t>(path.pointCount > 0 ? path.pointCount : 0);
    const auto knots = static_cast<std::uint32_t>(path.knotCount > 0 ? path.knotCount : 0);
    std::vector<std::uint8_t> bytes =
        Buffer(kHeaderSize + std::uint64_t{points} * kPointSize + std::uint64_t{knots} * kKnotSize);
    std::uint8_t* header = bytes.data();
    StoreU32(header, static_cast<std::uint32_t>(path.pointCount));
    StoreU32(header + 4, static_cast<std::uint32_t>(path.knotCount));
    header[8] = path.closed ? 1 : 0;
    std::memcpy(header + kNameOffset, path.name, strnlen(path.name, kNameField - 1));
    header[kEditKindOffset] = path.editKind;

    std::uint8_t* const pointBytes = header + kHeaderSize;
    for (std::uint32_t i = 0; i < points; ++i) {
        std::uint8_t* p = pointBytes + i * kPointSize;
        const KVector3D& v = path.points[i];
        StoreFloat(p + 4, v.x);
        StoreFloat(p + 8, v.y);
        StoreFloat(p + 12, v.z);
        StoreFloat(p + 16, v.w);
    }
    std::uint8_t* const knotBytes = pointBytes + points * kPointSize;
    for (std::uint32_t i = 0; i < knots; ++i) StoreDouble(knotBytes + i * kKnotSize, path.knots[i]);
    return bytes;
}

void VKestrelWorkspace::WriteCustomPath(VPreferencesFile& file, const VCustomPathData& path) {
    const std::vector<std::uint8_t> bytes = StoredBytes(path);
    const auto points = static_cast<std::uint32_t>(path.pointCount > 0 ? path.pointCount : 0);
    const std::uint32_t pointBytes = points * kPointSize;
    WriteChunk(file, bytes.data(), kHeaderSize);
    WriteChunk(file, bytes.data() + kHeaderSize, pointBytes);
    WriteChunk(file, bytes.data() + kHeaderSize + pointBytes,
               static_cast<std::uint32_t>(bytes.size() - kHeaderSize - pointBytes));
}

bool VKestrelWorkspace::ReadCustomPath(VPreferencesFile& file, VCustomPathData& path,
                                       std::string* why) {
    if (why) *why = "a chunk of it is damaged";
    std::uint8_t header[kHeaderSize];
    if (!ReadChunk(file, header, kHeaderSize)) return false;
    const auto pointCount = static_cast<std::int32_t>(LoadU32(header));
    const auto knotCount = static_cast<std::int32_t>(LoadU32(header + 4));
    // Counts from the file: a curve of degree one or more over at least two
    // points, and both chunks (length, data, sum) within what is left.
    if (pointCount < 2 || knotCount < 0 || std::int64_t{knotCount} - pointCount - 1 < 1)
        return false;
    const std::uint64_t pointBytes = std::uint64_t(pointCount) * kPointSize;
    const std::uint64_t knotBytes = std::uint64_t(knotCount) * kKnotSize;
    if (pointBytes > UINT32_MAX || knotBytes > UINT32_MAX ||
        !FileHolds(file, pointBytes + knotBytes + 16))
        return false;

    std::vector<std::uint8_t> bytes = Buffer(pointBytes);
    if (!ReadChunk(file, bytes.data(), static_cast<std::uint32_t>(pointBytes))) return false;
    std::unique_ptr<KVector3D[]> points(new (std::nothrow)
                                            KVector3D[static_cast<std::size_t>(pointCount)]);
    FailIfNil(points.get());
    for (std::int32_t i = 0; i < pointCount; ++i) {
        const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(i) * kPointSize;
        points[static_cast<std::size_t>(i)] =
            KVector3D(LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12), LoadFloat(p + 16));
    }

    bytes = Buffer(knotBytes);
    if (!ReadChunk(file, bytes.data(), static_cast<std::uint32_t>(knotBytes))) return false;
    std::unique_ptr<double[]> knots(new (std::nothrow) double[static_cast<std::size_t>(knotCount)]);
    FailIfNil(knots.get());
    for (std::int32_t i = 0; i < knotCount; ++i)
        knots[static_cast<std::size_t>(i)] =
            LoadDouble(bytes.data() + static_cast<std::size_t>(i) * kKnotSize);

    // The file holds no start frame.
    const KVector3D none(0.0f, 0.0f, 0.0f, 1.0f);
    if (!path.Set(pointCount, points.get(), knotCount, knots.get(), header[8] != 0, none, none))
        ThrowFailure(kFailNil);
    header[kNameOffset + kNameField - 1] = 0;
    const std::size_t nameLength = std::min<std::size_t>(
        strnlen(reinterpret_cast<const char*>(header + kNameOffset), kNameField),
        VCustomPathData::kNameSize - 1);
    std::memcpy(path.name, header + kNameOffset, nameLength);
    path.name[nameLength] = '\0';
    path.editKind = header[kEditKindOffset];
    if (const char* problem = path.BuildProblem()) {
        if (why) *why = std::string("it cannot be built: ") + problem;
        return false;
    }
    return true;
}

CustomPathsReport VKestrelWorkspace::ReadCustomPaths(VPreferencesFile& file, KList& into) {
    CustomPathsReport report;
    std::uint32_t size = 0;
    if (!file.Size(size) || size == 0) return report; // missing or empty: no paths
    report.damaged = true;
    report.why = "its first chunks are damaged";
    // Only the magic chunk's length and sum are tested, not its bytes.
    std::uint8_t magic[4];
    if (!ReadChunk(file, magic, sizeof magic)) return report;
    std::uint8_t word[4];
    if (!ReadChunk(file, word, sizeof word)) return report;
    const auto count = static_cast<std::int32_t>(LoadU32(word));
    for (std::int32_t i = 1; i <= count; ++i) {
        auto path = std::make_unique<VCustomPathData>();
        std::string why;
        if (!ReadCustomPath(file, *path, &why)) {
            report.why = "path " + std::to_string(i) + " of " + std::to_string(count) + ": " + why;
            return report;
        }
        into.Append(path.release());
        ++report.pathsRead;
    }
    report.damaged = false;
    report.whole = true;
    report.why.clear();
    return report;
}

bool VKestrelWorkspace::SaveCustomPaths() {
    // The file as it lies now, merged with; one that does not read whole is
    // kept.
    CustomPathsReport before;
    {
        VPreferencesFile old(GetCustomPathsFileName(), VPreferencesFile::Access::kRead);
        KList paths;
        before = ReadCustomPaths(old, paths);
        // Only a file read whole says what another run kept or deleted; a
        // missing, empty or damaged one says nothing, and this run's list
        // stands (merged against the file itself, every path of it is ours).
        const bool told = before.whole && fCustomPathsBaseKnown;
        const std::vector<std::int32_t> numbers =
            MergeCustomPaths(fCustomPaths, told ? fCustomPathsBase : StoredPathsOf(paths), paths);
        fCustomPathCount = static_cast<std::int32_t>(fCustomPaths.GetCount());
        // The chosen custom path keeps its path; one that went gives Line.
        const std::int32_t chosen = fPaths.index - WorkspacePaths::kCustomPathBase;
        if (chosen >= 1 && static_cast<std::size_t>(chosen) <= numbers.size()) {
            const std::int32_t number = numbers[static_cast<std::size_t>(chosen - 1)];
            fPaths.index = number > 0 ? WorkspacePaths::kCustomPathBase + number : 1;
        }
    }
    VPreferencesFile file(GetCustomPathsFileName(), VPreferencesFile::Access::kReplace);
    const auto failed = [&] {
        fSaveFailure = {CustomPathsFilePath(),
                        file.Failure().empty() ? "it could not be written" : file.Failure()};
        return false;
    };
    if (!file.IsOpen()) return failed();
    WriteChunk(file, kMagic, sizeof kMagic);
    std::uint8_t count[4];
    StoreU32(count, static_cast<std::uint32_t>(fCustomPathCount));
    WriteChunk(file, count, sizeof count);
    for (std::int32_t i = 1; i <= fCustomPathCount; ++i) {
        const VCustomPathData* path = GetCustomPath(i);
        if (path != nullptr) WriteCustomPath(file, *path);
    }
    fCustomPathsReport = before;
    if (before.damaged ? file.CommitKeeping(kDamagedSuffix, fCustomPathsReport.keptAs)
                       : file.Commit()) {
        fCustomPathsBase = StoredPathsOf(fCustomPaths);
        fCustomPathsBaseKnown = true;
        return true;
    }
    return failed();
}

void VKestrelWorkspace::KeepCustomPathsBase(const VKestrelWorkspace& loaded) {
    fCustomPathsBase = loaded.fCustomPathsBase;
    fCustomPathsBaseKnown = loaded.fCustomPathsBaseKnown;
}

bool VKestrelWorkspace::LoadCustomPaths() {
    ClearCustomPaths();
    VPreferencesFile file(GetCustomPathsFileName(), VPreferencesFile::Access::kRead);
    fCustomPathsReport = ReadCustomPaths(file, fCustomPaths);
    fCustomPathCount = static_cast<std::int32_t>(fCustomPaths.GetCount());
    fCustomPathsBase = StoredPathsOf(fCustomPaths);
    fCustomPathsBaseKnown = true;
    return fCustomPathsReport.whole;
}
