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
// The custom textures (records "Num Custom Texture" and "CT 1", "CT 2", ...
// of the same section) and the custom paths (a file of their own, a row of
// checksummed chunks: VKestrelWorkspaceCustom.cpp) are loaded and saved last.
#pragma once

#include "app/persist/CustomPathsMerge.h"
#include "app/persist/WorkspaceRecords.h"
#include "framework/KList.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TextureData;
class VCLight;
class VCustomPathData;
class VPreferences;
class VPreferencesFile;

// What a read of the custom paths file found, and what a save kept.
struct CustomPathsReport {
    bool whole = false;         // every chunk was read and every path built
    bool damaged = false;       // not whole, and not empty or missing
    std::int32_t pathsRead = 0; // the paths before the damage
    std::string why;            // the damage, in words
    std::string keptAs;         // where the save kept the damaged file, or ""
};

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
    // Saves the custom paths file, then (only when it was saved, so that
    // the settings never name a path the file lacks) the preferences file,
    // holding the settings folder's lock (VSettingsLock) from the first
    // read to the last write: the custom paths merge with those another run
    // saved since this one read them; the preferences records are this
    // run's. Answers whether both were saved; SaveFailure tells which was
    // not and why (the lock file, when the lock could not be had),
    // CustomPathsSaved whether the custom paths file was (not when the
    // system held it and dropped it with the failed save).
    bool Save();
    // The file a failed save could not write and the reason.
    const std::pair<std::string, std::string>& SaveFailure() const { return fSaveFailure; }
    bool CustomPathsSaved() const { return fCustomPathsSaved; }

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

    // Custom textures (1-based). The path is cut to 255 characters.
    void AddCustomTexture(std::uint16_t identifier, const char* path);
    // False for an index outside 1 to the count; `path` takes 256 bytes.
    bool GetCustomTexture(std::int32_t index, std::uint16_t& identifier, char* path) const;
    void ClearCustomTextures();
    void SaveCustomTextures(VPreferences& store) const;
    void LoadCustomTextures(const VPreferences& store);

    // Custom paths (1-based): the workspace owns the records it is given.
    void AddCustomPath(VCustomPathData* path);
    VCustomPathData* GetCustomPath(std::int32_t index) const;
    void ClearCustomPaths();
    // The custom paths file. The save reads the file as it lies and writes
    // the workspace's paths merged with it (CustomPathsMerge.h: what another
    // run saved since this workspace's paths were read stays), which become
    // the workspace's paths, the chosen path's number following its path;
    // it answers whether the new file took the old one's place (a failed
    // write leaves the old file). A file that does not read whole is kept
    // beside it first (CustomPaths().keptAs), and when it cannot be kept
    // nothing is saved. The load answers whether every chunk was read and
    // every path can be built. Neither takes the settings folder's lock.
    bool SaveCustomPaths();
    bool LoadCustomPaths();
    // The custom paths file as `loaded` last read or saved it, which this
    // workspace's save merges from (a workspace that never read the file
    // merges from the file as it lies: its paths replace the file's).
    void KeepCustomPathsBase(const VKestrelWorkspace& loaded);
    // What the last load found, or what the last save kept.
    const CustomPathsReport& CustomPaths() const { return fCustomPathsReport; }
    // The custom paths file's full path.
    std::string CustomPathsFilePath() const;

    // One chunk: length, data, the data's byte sum. The reader answers true
    // only for a chunk of exactly `length` bytes whose sum matches.
    static void WriteChunk(VPreferencesFile& file, const void* data, std::uint32_t length);
    static bool ReadChunk(VPreferencesFile& file, void* buffer, std::uint32_t length);
    // The three chunks of a path (header, points, knots).
    // The reader answers false at a damaged chunk or a path that cannot be
    // built, and puts the reason in `why`.
    static void WriteCustomPath(VPreferencesFile& file, const VCustomPathData& path);
    // A path's three chunks' data, one after the other, as the file stores
    // them.
    static std::vector<std::uint8_t> StoredBytes(const VCustomPathData& path);
    static bool ReadCustomPath(VPreferencesFile& file, VCustomPathData& path,
                               std::string* why = nullptr);
    // Every path of the file up to the first it cannot read, into `into`.
    static CustomPathsReport ReadCustomPaths(VPreferencesFile& file, KList& into);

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
    std::pair<std::string, std::string> fSaveFailure;
    bool fCustomPathsSaved = false;
    std::int32_t fCustomPathCount = 0;
    std::int32_t fCustomTextureCount = 0;
    KList fCustomTextures; // TextureData entries
    KList fCustomPaths;    // VCustomPathData entries
    CustomPathsReport fCustomPathsReport;
    // The custom paths file as this workspace last read or saved it.
    StoredPaths fCustomPathsBase;
    bool fCustomPathsBaseKnown = false;
};
