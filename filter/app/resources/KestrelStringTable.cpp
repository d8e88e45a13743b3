/*
 * Holds the texts the filter shows that are kept apart from the dialog templates: alerts, window
 * titles, button captions, default names and tool tips. Each is stored under a number, and
 * KestrelResourceModule registers the table with the other resources, so the rest of the program
 * asks for a text by id. Many texts are not complete by themselves: some have places marked %1 to
 * %4 for values, and others are pieces that a name is put after or between. Their wording, spaces
 * and line breaks are therefore part of how they are used.
 */
#include "app/resources/KestrelResourceTables.h"
#include "app/resources/ResourceIds.h"

namespace {

// The marks are numbered, so a text may use them in any order or repeat one, as the damaged-file
// message does with %1; rewording must keep each number's meaning. Trailing spaces count as well:
// "Custom View " and the "Do you want to replace" questions end in one so that what is added
// stands apart. Limits such as 3 to 20 sides, 5 lights, 4 views and 126 bytes are plain text here
// and must be changed together with the code that applies them. The letters in brackets in the
// tool tips are the keys of the accelerator table.
const W32StringResource kStrings[] = {
    {str::kPolygonTooFew, "You must specify a value of at least 3."},
    {str::kPolygonTooMany, "You can't specify a value larger than 20."},
    {str::kCannotComplete,
     "Quintara 3D EmberlineFilter can't complete your request.  Try relaunching your "
     "application."},
    {str::kConfirmQuit, "Are you sure you want to quit Quintara 3D EmberlineFilter?"},
    {str::kLightLimit,
     "You can add up to 5 lights to your scene.\nDelete one of your existing\n"
     "lights if you want to add a new one.."},
    {str::kCustomViewLimit,
     "Warning\nYou can set a maximum of 4 custom views.\nSetting a  new "
     "view will delete your earliest view."},
    {str::kNothingToRender, "Warning!\nNothing to render!"},
    {str::kReplaceView, "Do you want to replace the existing camera view: "},
    {str::kReplacePath, "Do you want to replace the existing path: "},
    {str::kTextureLoadFailed, "Quintara 3D EmberlineFilter cannot load texture file: \n"},
    {str::kTryAnotherFile, "\nTry choosing another file."},
    {str::kNeedPath, "You must create a new path before you can perform this task."},
    {str::kTextCut,
     "The text holds at most 126 bytes (a letter past ASCII takes 2 to 4 of them): what went "
     "past that was left out."},
    {str::kCustomPathsDamaged,
     "The custom paths file \"%1\" is damaged (%2); paths read from it: %3. It stays as "
     "it is until the settings are saved, and is then kept beside them as \"%1.damaged\" with a "
     "number."},
    {str::kCustomPathsKept,
     "The custom paths file \"%1\" was damaged (%2): the %3 paths read from it are saved, and "
     "the damaged file is kept as \"%4\"."},
    {str::kCustomPathsNotSaved,
     "The custom paths file \"%1\" is damaged (%2) and could not be kept beside a new one: the "
     "custom paths were not saved, and the file is left as it was."},
    {str::kSettingsNotSaved,
     "The settings could not be saved: \"%1\" (%2). That file is left as it was."},
    {str::kCustomPathNotBuilt,
     "The custom path \"%1\" cannot be built (%2); the path stays as it was."},
    {str::kGlyphsRefused,
     "The font's glyphs of %1 have too many points or crossing edges to be drawn: a box stands "
     "in for each."},
    {str::kCharactersLeftOut, "The path has no room for %1: left out of the picture."},
    {str::kNoCustomPaths, "There are no custom paths to delete."},
    {str::kFontUnread,
     "The font \"%1\" can no longer be read (its file is gone, empty or damaged): a box stands "
     "in for %2. Choose another font."},
    {str::kImageTooWide,
     "The image is %1 pixels wide: the filter takes images at most %2 pixels wide. Crop or "
     "reduce the image, or apply the filter to a selection at most that wide."},
    {str::kValueOutOfRange, "%1 is a whole number from %2 to %3: %4 is not taken."},
    {str::kNumericControls, "Numeric Controls"},
    {str::kDeleteCustomPath, "Delete Custom Path"},
    {str::kHelpTitle, "Quintara 3D EmberlineFilter Help"},
    {str::kFilterTitle, "Quintara 3D EmberlineFilter"},
    {str::kOptionsTitle, "Options"},
    {str::kCustomPathTitle, "Custom Path"},
    {str::kCustomViewTitle, "Custom View"},
    {str::kAlertCaption, "Emberline Alert"},
    {str::kOwnRenderer, "Corvane Brisa for Emberline"},
    {str::kDefaultText, "Quintara 3D"},
    {str::kCustomViewPrefix, "Custom View "},
    {str::kCustomPathPrefix, "Custom Path "},
    {str::kControlsCaption, "Controls..."},
    {str::kOptionsCaption, "Options..."},
    {str::kHelpCaption, "Help..."},
    {str::kPreviewCaption, "Preview"},
    {str::kCancelCaption, "Cancel"},
    {str::kOkCaption, "OK"},
    // Tool tips of the tool buttons.
    {18200, "Orbit camera around scene (O)"},
    {18201, "Move camera parallel to screen (M)"},
    {18202, "Roll camera (C)"},
    {18203, "Move camera perpendicular to screen (T)"},
    {18400, "Select and drag a control point"},
    {18401, "Select and drag a curve handle"},
    {18402, "Add a control point"},
    {18403, "Delete a control point"},
    {18404, "Draw a new path"},
    {18405, "Create an elliptical path"},
    {18406, "Create a polygonal path"},
    {18500, "Change 3D text depth (D)"},
    {18501, "Rotate 3D text around path (R)"},
    {18502, "Change 3D text width and height (S)"},
    {18503, "Move 3D text along path  (W)"},
    {18600, "Create a point light (L)"},
    {18601, "Select and move a point light (V)"},
    {str::kPolygonTitle, "Polygon Options"},
};

} // namespace

// Returns a view of the table without copying; the array and its literals last for the whole
// process, so the pointer may be kept.
std::span<const W32StringResource> KestrelStringTable() {
    return kStrings;
}
