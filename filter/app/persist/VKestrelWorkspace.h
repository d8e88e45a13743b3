// VKestrelWorkspace: the main window's state between runs of the filter,
// twelve records kept under their keys in the section "Settings" of the
// preferences file, each stored with a 32-bit sum of its bytes.
//
// Loading is all or nothing: one record whose sum is wrong puts every record
// back to its default. An "App" record whose stored flag is 0 restores only
// the application's own options. The window reads and writes the record
// fields directly and uses the accessors below for the lights, the
// transforms and the text.
//
// The custom textures and the custom paths file are loaded and saved last;
// they join at the marked points of Load and Save when they are built.
#pragma once

#include "app/persist/WorkspaceRecords.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

#include <array>
#include <cstddef>
#include <cstdint>

class VCLight;
class VPreferences;

class VKestrelWorkspace {
public:
    static constexpr const char* kFamily = "Quintara 3D";
    static constexpr const char* kProduct = "EmberlineFilter";
    static constexpr const char* kSection = "Settings";
    static constexpr const char* kDefaultCustomPathsFile = "Quintara 3D Emberline Custom Paths";
    static constexpr std::size_t kFileNameField = 256;

    // Loads the stored workspace, or only sets the defaults.
    explicit VKestrelWorkspace(bool load);
    virtual ~VKestrelWorkspace();
    VKestrelWorkspace(const VKestrelWorkspace&) = delete;
    VKestrelWorkspace& operator=(const VKestrelWorkspace&) = delete;

    void SetDefaults();
    void Load();
    void Save();

    void SetModelTranslation(const KVector3D& v);
    void SetModelMatrix(const KMatrix4x4& m) { fModelPosition.matrix = m; }
    void SetModelScale(const KVector3D& v);
    void SetScaleTransform(const KMatrix4x4& m) { fCamera.scaleTransform = m; }
    const KMatrix4x4& GetScaleTransform() const { return fCamera.scaleTransform; }
    void SetPanTransform(const KMatrix4x4& m) { fCamera.panTransform = m; }
    const KMatrix4x4& GetPanTransform() const { return fCamera.panTransform; }
    void SetOrbitTransform(const KMatrix4x4& m) { fCamera.orbitTransform = m; }
    const KMatrix4x4& GetOrbitTransform() const { return fCamera.orbitTransform; }

    // Lights are stored one after the other: SetLightColor then
    // AddLightPosition fill the next slot; a sixth light is not stored.
    void ClearLights() { fLighting.count = 0; }
    void SetLightColor(const VCLight& light);
    void AddLightPosition(const VCLight& light);
    // Slot i, 0 <= i < 5; another index throws 'asrt'.
    KVector3D GetLightPosition(int i) const;
    std::array<float, 3> GetLightColor(int i) const;

    // The text, cut to 255 characters.
    void SetText(const char* text);
    const char* GetText() const { return fText.text.data(); }

    // The custom paths file's name in the Windows folder, cut to 255
    // characters.
    void SetCustomPathsFileName(const char* name);
    const char* GetCustomPathsFileName() const { return fCustomPathsFile.data(); }
    std::int32_t CustomPathCount() const { return fCustomPathCount; }
    std::int32_t CustomTextureCount() const { return fCustomTextureCount; }

    // The sum of the bytes taken as signed 8-bit values (wrapping), and
    // whether it equals `sum`.
    static std::int32_t ByteSum(const void* bytes, std::size_t count);
    static bool CheckSum(const void* bytes, std::size_t count, std::int32_t sum);

    WorkspaceApp fApp;
    WorkspaceModel fModel;
    WorkspaceModelPosition fModelPosition;
    WorkspaceCamera fCamera;
    WorkspaceLighting fLighting;
    WorkspaceFont fFont;
    WorkspacePaths fPaths;
    WorkspaceText fText;
    WorkspaceTextAlignment fTextAlignment;
    WorkspaceSwitches fSwitches;
    WorkspaceRendering fRendering;
    WorkspaceAnalyticPrefs fAnalyticPrefs;

private:
    // Reads one record with its sum over the current bytes; false when the
    // record is present and its sum is wrong.
    template <class Record>
    bool ReadRecord(const VPreferences& store, const char* key, Record& record);
    template <class Record>
    void WriteRecord(VPreferences& store, const char* key, const Record& record);
    bool ReadStoredRecords(const VPreferences& store);

    std::array<char, kFileNameField> fCustomPathsFile{};
    std::int32_t fCustomPathCount = 0;
    std::int32_t fCustomTextureCount = 0;
};
