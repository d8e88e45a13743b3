// Loading, saving and the defaults of the workspace records.
#include "app/persist/VKestrelWorkspace.h"

#include "app/persist/LittleEndianBytes.h"
#include "app/persist/VPreferences.h"
#include "app/persist/VPreferencesFile.h"
#include "app/persist/VSettingsLock.h"
#include "framework/FailureCodes.h"
#include "framework/VCLight.h"

#include <cstring>
#include <memory>

namespace {

void CopyCut(char* destination, std::size_t field, const char* text) {
    const std::size_t length = text ? strnlen(text, field - 1) : 0;
    if (length) std::memcpy(destination, text, length);
    std::memset(destination + length, 0, field - length);
}

// The store of section "Settings", or null when it cannot be made.
std::unique_ptr<VPreferences> OpenStore() {
    try {
        return std::make_unique<VPreferences>(
            VKestrelWorkspace::kFamily, VKestrelWorkspace::kProduct, VKestrelWorkspace::kSection);
    } catch (std::int32_t code) {
        if (code != kFailNil) throw;
    } catch (const std::bad_alloc&) {}
    return nullptr;
}

} // namespace

VKestrelWorkspace::VKestrelWorkspace(bool load) {
    if (load)
        Load();
    else
        SetDefaults();
}

VKestrelWorkspace::~VKestrelWorkspace() = default;

void VKestrelWorkspace::SetDefaults() {
    fApp = {};
    fModel = {};
    fModelPosition = {};
    fCamera = {};
    fLighting = {};
    fFont = {};
    fPaths = {};
    fText = {};
    fTextAlignment = {};
    fSwitches = {};
    fRendering = {};
    fAnalyticPrefs = {};
    ClearCustomPaths();
    ClearCustomTextures();
    fCustomPathsReport = {};
    SetCustomPathsFileName(kDefaultCustomPathsFile);
}

std::int32_t VKestrelWorkspace::ByteSum(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const std::int8_t*>(bytes);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(p[i]));
    return static_cast<std::int32_t>(sum);
}

bool VKestrelWorkspace::CheckSum(const void* bytes, std::size_t count, std::int32_t sum) {
    return ByteSum(bytes, count) == sum;
}

template <class Record>
bool VKestrelWorkspace::ReadRecord(const VPreferences& store, const char* key, Record& record) {
    // A shorter value leaves the bytes it lacks at their current contents.
    std::uint8_t bytes[Record::kSize + 4];
    Pack(record, bytes);
    StoreU32(bytes + Record::kSize, static_cast<std::uint32_t>(ByteSum(bytes, Record::kSize)));
    if (store.GetValue(key, bytes, sizeof bytes) == 0) return true;
    if (!CheckSum(bytes, Record::kSize, static_cast<std::int32_t>(LoadU32(bytes + Record::kSize))))
        return false;
    Unpack(record, bytes);
    return true;
}

template <class Record>
void VKestrelWorkspace::WriteRecord(VPreferences& store, const char* key, const Record& record) {
    std::uint8_t bytes[Record::kSize + 4];
    Pack(record, bytes);
    StoreU32(bytes + Record::kSize, static_cast<std::uint32_t>(ByteSum(bytes, Record::kSize)));
    store.SetValue(key, bytes, sizeof bytes);
}

bool VKestrelWorkspace::ReadStoredRecords(const VPreferences& store) {
    return ReadRecord(store, "Model", fModel) &&
           ReadRecord(store, "Model Position", fModelPosition) &&
           ReadRecord(store, "Camera", fCamera) && ReadRecord(store, "Lighting", fLighting) &&
           ReadRecord(store, "Font", fFont) && ReadRecord(store, "Paths", fPaths) &&
           ReadRecord(store, "Switches", fSwitches) && ReadRecord(store, "Rendering", fRendering) &&
           ReadRecord(store, "Text", fText) &&
           ReadRecord(store, "Text Alignment", fTextAlignment) &&
           ReadRecord(store, "Analytic Prefs", fAnalyticPrefs);
}

void VKestrelWorkspace::Load() {
    VPreferencesFile::RemoveLeftovers();
    SetDefaults();
    std::unique_ptr<VPreferences> store = OpenStore();
    if (!store) return;
    store->Drop(); // read only: the file is written by Save alone
    if (!ReadRecord(*store, "App", fApp) || (fApp.storedFlag != 0 && !ReadStoredRecords(*store))) {
        // A damaged record: the records and the texture choice fall back to
        // their defaults. The custom paths live in a file of their own, which
        // the damage did not touch: they load as usual, so that the next save
        // writes them back rather than an empty list.
        SetDefaults();
        LoadCustomPaths();
        return;
    }
    LoadCustomTextures(*store);
    LoadCustomPaths();
}

bool VKestrelWorkspace::Save() {
    fSaveFailure = {};
    fCustomPathsSaved = false;
    // A failure drops what the system holds of this save: neither file
    // changes.
    const auto failed = [this] {
        const auto& [file, why] = fSaveFailure;
        if (VPreferencesFile::DropHeldReplacements(file + ": " + why)) fCustomPathsSaved = false;
        return false;
    };
    // Held from the first read to the last write (and, when the system holds
    // the files to put them in place later, until it does).
    const VSettingsLock lock;
    if (!lock.IsHeld()) {
        fSaveFailure = {lock.Path(), lock.Failure()};
        return failed();
    }
    std::unique_ptr<VPreferences> store = OpenStore();
    if (!store) {
        fSaveFailure = {VPreferencesFile::PathOf(
                            (std::string(kFamily) + " " + kProduct + " Preferences").c_str()),
                        "it cannot be read"};
        return failed();
    }
    // The merge may renumber the chosen custom path: the records follow it.
    if (!SaveCustomPaths()) {
        store->Drop();
        return failed();
    }
    fCustomPathsSaved = true;
    WriteRecord(*store, "App", fApp);
    WriteRecord(*store, "Model", fModel);
    WriteRecord(*store, "Model Position", fModelPosition);
    WriteRecord(*store, "Camera", fCamera);
    WriteRecord(*store, "Lighting", fLighting);
    WriteRecord(*store, "Font", fFont);
    WriteRecord(*store, "Paths", fPaths);
    WriteRecord(*store, "Text", fText);
    WriteRecord(*store, "Text Alignment", fTextAlignment);
    WriteRecord(*store, "Switches", fSwitches);
    WriteRecord(*store, "Rendering", fRendering);
    WriteRecord(*store, "Analytic Prefs", fAnalyticPrefs);
    SaveCustomTextures(*store);
    const std::string why = store->Store();
    if (why.empty()) return true;
    fSaveFailure = {VPreferencesFile::PathOf(store->FileName().c_str()), why};
    return failed();
}

void VKestrelWorkspace::SetModelTranslation(const KVector3D& v) {
    fModelPosition.translation = {v.x, v.y, v.z, v.w};
}

void VKestrelWorkspace::SetModelScale(const KVector3D& v) {
    fModelPosition.scale = {v.x, v.y, v.z, v.w};
}

void VKestrelWorkspace::SetLightColor(const VCLight& light) {
    if (fLighting.count >= WorkspaceLighting::kMaxLights) return;
    auto& c = fLighting.colors[static_cast<std::size_t>(fLighting.count)];
    light.GetColor(c[0], c[1], c[2]);
}

void VKestrelWorkspace::AddLightPosition(const VCLight& light) {
    if (fLighting.count >= WorkspaceLighting::kMaxLights) return;
    KVector3D p;
    light.GetTranslation(p);
    fLighting.positions[static_cast<std::size_t>(fLighting.count)] = {p.x, p.y, p.z, p.w};
    ++fLighting.count;
}

KVector3D VKestrelWorkspace::GetLightPosition(int i) const {
    FailUnless(i >= 0 && i < WorkspaceLighting::kMaxLights);
    const auto& p = fLighting.positions[static_cast<std::size_t>(i)];
    return KVector3D(p[0], p[1], p[2], p[3]);
}

std::array<float, 3> VKestrelWorkspace::GetLightColor(int i) const {
    FailUnless(i >= 0 && i < WorkspaceLighting::kMaxLights);
    return fLighting.colors[static_cast<std::size_t>(i)];
}

void VKestrelWorkspace::SetText(const char* text) {
    CopyCut(fText.text.data(), WorkspaceText::kTextField, text);
}

std::string VKestrelWorkspace::CustomPathsFilePath() const {
    return VPreferencesFile::PathOf(GetCustomPathsFileName());
}

void VKestrelWorkspace::SetCustomPathsFileName(const char* name) {
    CopyCut(fCustomPathsFile.data(), kFileNameField, name);
}
