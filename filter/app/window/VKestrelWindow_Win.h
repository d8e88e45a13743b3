// VKestrelWindow_Win: the window object of the main dialog. It is the
// document plus the state of the dialog's controls, and it carries the
// handlers the dialog procedure (FilterProc) calls for every control, menu
// command and key. One exists per opening of the main window: made with the
// 3D child window, destroyed by the dialog procedure before the window
// closes (gWindowObject, MainWindow.h).
//
// The handlers live in files by subject:
//   VKestrelWindow_Win.cpp     construction, the view's change broadcasts,
//                              the view's size and the control layout
//   MainDialogSetup.cpp        filling the controls, tabs, panels
//   VKestrelWindow_Surface.cpp text, font, surface, colours, display switches
//   VKestrelWindow_Render.cpp  renderer choice, preview, final render
//   VKestrelWindow_Workspace.cpp  the workspace into the window and back
//   ToolHandlers.cpp, ValueFields.cpp, PathHandlers.cpp, ViewHandlers.cpp:
//                              tools and keys, numeric fields, paths, views
#pragma once

#include "app/window/VKestrelDocument.h"
#include "model/text/VSolidChar.h"
#include "win32/win32.h"

#include <cstdint>
#include <string>
#include <vector>

class VKestrelWindow_Win : public VKestrelDocument {
public:
    static constexpr std::int32_t kDefaultViewAreaWidth = 515;
    static constexpr std::int32_t kDefaultViewAreaHeight = 324;

    explicit VKestrelWindow_Win(HWND window);
    ~VKestrelWindow_Win() override;

    // Refreshes the controls after a change broadcast of the view.
    void ListenToMessage(std::uint32_t message, void* parameter) override;

    // The dialog: the parent of the view's window.
    HWND GetDialog() const;

    // --- View size and control layout.
    // Sizes the view and hands it the host's buffers before a draw or a
    // render: the image at full size for the final render, else the preview.
    void PrepareViewForHost(bool final);
    void SizeView(std::int32_t width, std::int32_t height, bool reducedPreview);
    // Moves and grows the controls around the view for the preview's size.
    void LayoutControls(HWND dialog);

    // --- Dialog set-up, tabs and panels.
    void InitMainDialog(HWND dialog);
    void LayoutViewArea(HWND dialog);
    // Shows the controls of the selected tab; answers the tab.
    int OnTabChanged(HWND dialog, int tab);
    void InitNumericPanel(HWND panel);
    void OnNumericTabChanged(HWND panel, int tab);
    void SelectNumericTab(HWND panel, int tab, int index);
    HWND ShowNumericPanel(HWND dialog);
    void CloseNumericPanel();
    HWND ShowHelpWindow(HWND dialog);
    // Drops a preview the view shows, before a mouse action in the view.
    void DropPreview();

    // --- Text, font, surface, colours and display switches.
    void OnTextChanged(HWND dialog, bool refresh);
    void FillFontCombo(HWND dialog, int combo, int index);
    void OnFontChanged(HWND dialog, int combo);
    void OnSurfaceChanged(HWND dialog, int combo);
    // Loads a texture file; with an empty path asks for one first and
    // returns it in the buffer (at least 256 bytes).
    bool LoadTexture(char* path);
    void AddCustomTexture(HWND dialog, int combo, const char* path);
    bool PickColor(HWND dialog, VColour16& colour);
    void OnFacesColor(HWND dialog);
    void OnSidesColor(HWND dialog);
    void OnLinkColors(HWND dialog);
    void OnAmbienceColor(HWND dialog, int button);
    void OnShowCheck(HWND dialog, int checkBox);
    void OnOptions(HWND dialog);

    // --- Renderer choice, preview and final render.
    void FillRendererCombo(HWND dialog, int combo);
    void OnRendererChanged(HWND dialog, int combo);
    void SelectRendererByIndex(int index);
    void ConfigureRenderer(HWND dialog);
    void OnPreview();
    // False when nothing was rendered (the window then stays).
    bool OnRender();
    void OnAbout(HWND dialog);
    void OnOpen3DMF();

    // --- The workspace and the window.
    void ApplyWorkspace();
    // Saves the workspace to the settings files; a file that could not be
    // saved is told in an alert naming it and the reason, and both files
    // are left as they were.
    void StoreWorkspace();
    void SyncShowChecks(HWND dialog);
    void ResetToDefaults();

    // --- Tools and keyboard commands.
    void OnDeleteKey();
    bool CheckToolButton(int button);
    void SelectTool(int tool);
    // A tool chosen by its button or a menu command: its button shows
    // pressed and the others not (none for tools 4 to 6, which have no
    // button), and the tool is selected; false when its button is disabled.
    bool ChooseTool(int tool);
    void OnAccelerator(HWND dialog, int command);
    void OnPolygonOptions(HWND dialog);
    void StartPathEditing();
    // False when the command was not handled.
    bool NudgeTextValue(HWND dialog, int command);

    // --- Numeric value fields.
    void OnValueDelta(HWND dialog, int spin, NMUPDOWN* notification);
    void OnValuePick(HWND dialog, int field);
    void OnValueEdit(HWND dialog, int field, bool final);
    void RefreshTextFields(HWND panel, int field);
    void RefreshCameraFields(HWND panel);
    void ResetTextValues();
    void ResetCameraValues();
    void SetFieldValue(int field, float value, bool refresh);
    void SetCameraValue(int field, float value);
    void RestoreFieldValue(HWND dialog, int field);
    // A typed entry the field does not take: the value before the typing is
    // applied and shown again, with a beep, and an out-of-range number is
    // told in an alert naming the field's range.
    void RefuseTypedValue(HWND dialog, int field, bool outOfRange, int typed);
    void KeepTextValues();

    // --- Paths.
    // True when the view holds a path model; otherwise the alert that a path
    // is needed, and false.
    bool HasPathModel();
    // Whether the text typed draws any letter (a text of blanks draws none).
    bool HasTextToDraw() const;
    // Tells, in alerts owned by dialog, the characters the text does not
    // draw as typed: glyphs of the font refused as past the work a glyph may
    // cost (a box stands in for each), and characters the path has no room
    // for. Nothing when every character draws.
    void NoteUndrawnCharacters(HWND dialog) const;
    void OnPathChanged(HWND dialog, int combo);
    void OnPathValueDelta(HWND dialog, int spin, NMUPDOWN* notification, int which);
    void OnPathValuePick(HWND dialog, int field, int which);
    void OnPathValueEdit(HWND dialog, int field, int which, bool final);
    void OnConvertPath(HWND dialog);
    void UpdatePathControls(HWND dialog, int combo);
    int CurrentPathKind(HWND dialog);
    void ShowAnalyticPathControls(HWND dialog, int kind);
    void ShowPathEditTools(HWND dialog, bool drawing);
    void SetPathParameter(HWND dialog, int which, float value, bool refresh);
    void OnNewPath(HWND dialog, int combo);
    void OnDeleteCustomPaths(HWND dialog, int combo);
    bool AddCustomPathEntry(HWND dialog, int combo, const char* name);
    // name: a buffer of 256 characters.
    bool ConfirmCustomPathName(HWND dialog, int combo, char* name);
    // Lays the text on custom path `number`; a path that cannot be built is
    // refused with an alert giving the reason, and the path stays.
    bool SelectCustomPath(HWND dialog, int number);
    void StoreCurrentCustomPath(HWND dialog, int combo, int number);

    // --- Standard and custom views.
    void SetCustomViewEntry(HWND dialog, int combo, bool separator);
    void OnViewChanged(HWND dialog, int combo);
    void NewCustomView(HWND dialog, int combo);
    // name: a buffer of 256 characters.
    void MakeCustomViewName(HWND dialog, int combo, char* name);

    // Window state read by the handlers and tests.
    std::int32_t GetViewAreaWidth() const { return fViewAreaWidth; }
    std::int32_t GetViewAreaHeight() const { return fViewAreaHeight; }
    std::int32_t GetViewSelection() const { return fViewSelection; }
    std::int32_t GetSurfaceSelection() const { return fSurfaceSelection; }
    std::int32_t GetPathSelection() const { return fPathSelection; }

protected:
    std::int32_t fViewAreaWidth = kDefaultViewAreaWidth;
    std::int32_t fViewAreaHeight = kDefaultViewAreaHeight;
    std::int32_t fViewSelection = 0;
    std::int32_t fSurfaceSelection = 0;
    std::int32_t fPathSelection = 0;
    std::int32_t fCustomPathNumber = 0;
    std::uint8_t fCustomPathFromNew = 0;
    VColour16 fKeptSideColour{};
    std::int32_t fCustomViewCount = 0;
    std::uint8_t fPolygonNotStar = 1;
    // Full paths of the texture files added in this run.
    std::vector<std::string> fTextureFiles;
    std::uint8_t fApplyingTextValue = 0;
    std::uint8_t fApplyingCameraValue = 0;
    // The value field being typed into (0: none) and its value before the
    // typing began, which a refused entry puts back.
    int fTypedField = 0;
    int fValueBeforeTyping = 0;
    std::uint8_t fApplyingStandardView = 0;
    // The workspace had no stored camera: the view lays out, then frames.
    std::uint8_t fFrameAtLayout = 0;
    std::int32_t fCustomViewCounter = 1;
    float fOrbitX = 0.0f;
    float fOrbitY = 0.0f;
    float fRoll = 0.0f;
};
