// The dialog templates: the main window KESTREL and the small dialogs and
// panels it opens. Sizes are dialog units of the 8-point dialog font (1.5
// pixels across, 1.625 down).
//
// The main window: a tab control across the top holds the controls of the
// Text, Path, Surface and Scene tabs; the 3D view sits in frame 1011
// (515 x 324 pixels inside it) with the tool buttons to its left, the
// display check boxes to its right and the command buttons below it. When
// the view area grows the window grows with it, the buttons below keep their
// distance to the bottom edge and the check boxes theirs to the bottom-right
// corner.
#include "app/resources/KestrelResourceTables.h"
#include "app/resources/ResourceIds.h"
#include "win32/win32.h"

namespace {

// For controls that are seen but that the Tab key passes over, such as the view's frames.
constexpr DWORD kVisible = WS_VISIBLE;
// The base of the controls that take part in keyboard use: the Tab key stops at each in the order
// in which the items are listed.
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// BS_PUSHBUTTON is zero, as is SS_LEFT in kLabel; both are written out only to say which kind of
// control is meant.
constexpr DWORD kPush = kTab | BS_PUSHBUTTON;
// Enter presses this button when no other push button has the focus. Give it to one button of a
// dialog at most; the lists below use it for OK.
constexpr DWORD kDefault = kTab | BS_DEFPUSHBUTTON;
// The control flips its own check mark when clicked, so the dialog only has to read the state.
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
// BS_CHECKBOX without AUTO leaves the check mark to the dialog, so a click alone does not press
// the button in: the dialog must check the chosen tool and uncheck the others. BS_PUSHLIKE shows a
// checked button as held down, BS_BITMAP makes it show a picture instead of text, and BS_NOTIFY
// adds the focus and double-click notifications.
constexpr DWORD kToolButton = kTab | BS_CHECKBOX | BS_PUSHLIKE | BS_BITMAP | BS_NOTIFY;
// A plain push button that shows a bitmap. The template names no picture, so the dialog has to
// hand it one at run time.
constexpr DWORD kSwatch = kTab | BS_PUSHBUTTON | BS_BITMAP;
// A list to pick from, without typing. In a combo box item the height covers the opened list as
// well, which is why these items are 120 units high on a row of about 12.
constexpr DWORD kList = kTab | WS_VSCROLL | CBS_DROPDOWNLIST;
// CBS_DROPDOWN, unlike the list above, also lets the user type a value that is not in the list, so
// whatever reads the field must parse and check the text.
constexpr DWORD kValue = kTab | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
// ES_AUTOHSCROLL lets the text run on past the width of the field instead of stopping at its edge.
constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
// Neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT is set, so the style ties the arrows to no field; they
// only stand beside one. The first value field of the Path tab starts at 176 and is 36 wide, so
// its arrows are placed at 212. UDS_ARROWKEYS makes the up and down keys work them too.
constexpr DWORD kSpin = WS_VISIBLE | UDS_ARROWKEYS;
// The turns step round from one end of their range to the other.
constexpr DWORD kTurnSpin = kSpin | UDS_WRAP;
// With SS_BITMAP the item's text names a bitmap resource: "#157" in the help dialog means number
// 157. Where the text is empty, the picture has to be set by the dialog.
constexpr DWORD kPicture = WS_VISIBLE | SS_BITMAP;
// The WORD form of -1, the usual id of a control that is never looked up. Give a label an id of
// its own before any code tries to find, hide or change it.
constexpr WORD kNoId = 0xFFFF;

// Controls of a tab start hidden; the tab switch shows them.
constexpr DWORD Hidden(DWORD style) {
    // Only the visible bit is cleared. The tab stop and the other bits stay, so showing the window
    // later is enough to make the control work in full, and until then the dialog manager skips it
    // when Tab is pressed. A style without the bit comes back unchanged.
    return style & ~WS_VISIBLE;
}

using Item = W32DialogItemTemplate;

// After the style come x, y, width and height in dialog units. The controls of the four tabs share
// one row and overlap, so only one tab's set may be visible at a time; the template starts with
// the Text tab's. Frame 1011 is 346 x 202 units, or 519 x 328 pixels, which less 2 pixels on each
// side gives the 515 x 324 of the view. The tool buttons are 22 x 10 units, or 33 x 16 pixels, the
// size of their bitmaps, so neither can be resized alone.
const Item kMainItems[] = {
    {WC_STATICA, "", ctl::kLogo, kPicture | SS_NOTIFY, 2, 2, 22, 42, 0},
    {WC_TABCONTROLA, "", ctl::kMainTabs, kTab, 27, 2, 346, 44, 0},
    // Text tab.
    {WC_STATICA, "Text:", ctl::kTextLabel, kLabel, 32, 22, 20, 9, 0},
    {WC_EDITA, "", ctl::kTextEdit, kEdit | W32ES_LINEBREAKS, 54, 20, 160, 12, 0},
    {WC_STATICA, "Font:", ctl::kFontLabel, kLabel, 220, 22, 20, 9, 0},
    {WC_COMBOBOXA, "", ctl::kFontCombo, kList, 242, 20, 126, 120, 0},
    // Path tab.
    {WC_STATICA, "Path:", ctl::kPathLabel, Hidden(kLabel), 32, 22, 20, 9, 0},
    {WC_COMBOBOXA, "", ctl::kPathCombo, Hidden(kList), 54, 20, 80, 120, 0},
    // The parameters' labels are wide enough for the longest ("Wavelength:").
    {WC_STATICA, "Value 1:", ctl::kPathValue1Label, Hidden(kLabel), 138, 22, 38, 9, 0},
    {WC_COMBOBOXA, "", ctl::kPathValue1, Hidden(kValue), 176, 20, 36, 100, 0},
    {UPDOWN_CLASSA, "", ctl::kPathValue1Spin, Hidden(kSpin), 212, 20, 10, 12, 0},
    {WC_STATICA, "Value 2:", ctl::kPathValue2Label, Hidden(kLabel), 226, 22, 44, 9, 0},
    {WC_COMBOBOXA, "", ctl::kPathValue2, Hidden(kValue), 270, 20, 36, 100, 0},
    {UPDOWN_CLASSA, "", ctl::kPathValue2Spin, Hidden(kSpin), 306, 20, 10, 12, 0},
    {WC_BUTTONA, "Convert...", ctl::kConvertPath, Hidden(kPush), 320, 19, 48, 14, 0},
    // Surface tab.
    {WC_STATICA, "Surface:", ctl::kSurfaceLabel, Hidden(kLabel), 32, 22, 28, 9, 0},
    {WC_COMBOBOXA, "", ctl::kSurfaceCombo, Hidden(kList), 60, 20, 80, 120, 0},
    {WC_STATICA, "Faces:", ctl::kFacesLabel, Hidden(kLabel), 146, 22, 22, 9, 0},
    {WC_BUTTONA, "", ctl::kFacesColor, Hidden(kSwatch), 168, 19, 20, 14, 0},
    {WC_STATICA, "Sides:", ctl::kSidesLabel, Hidden(kLabel), 194, 22, 22, 9, 0},
    {WC_BUTTONA, "", ctl::kSidesColor, Hidden(kSwatch), 216, 19, 20, 14, 0},
    {WC_BUTTONA, "Link", ctl::kLinkColors, Hidden(kCheck), 242, 21, 28, 10, 0},
    {WC_STATICA, "Transparency:", ctl::kTransparencyLabel, Hidden(kLabel), 274, 22, 46, 9, 0},
    {WC_COMBOBOXA, "", ctl::kTransparency, Hidden(kValue), 320, 20, 36, 100, 0},
    {UPDOWN_CLASSA, "", ctl::kTransparencySpin, Hidden(kSpin), 356, 20, 10, 12, 0},
    // Scene tab.
    {WC_STATICA, "Ambient:", ctl::kAmbienceLabel, Hidden(kLabel), 32, 22, 30, 9, 0},
    {WC_BUTTONA, "", ctl::kAmbienceColor, Hidden(kSwatch), 62, 19, 20, 14, 0},
    {WC_STATICA, "Intensity:", ctl::kIntensityLabel, Hidden(kLabel), 88, 22, 34, 9, 0},
    {WC_COMBOBOXA, "", ctl::kIntensity, Hidden(kValue), 122, 20, 36, 100, 0},
    {UPDOWN_CLASSA, "", ctl::kIntensitySpin, Hidden(kSpin), 158, 20, 10, 12, 0},
    {WC_STATICA, "Renderer:", ctl::kRendererLabel, Hidden(kLabel), 174, 22, 34, 9, 0},
    {WC_COMBOBOXA, "", ctl::kRendererCombo, Hidden(kList), 208, 20, 110, 120, 0},
    {WC_BUTTONA, "Options...", ctl::kRendererOptions, Hidden(kPush), 322, 19, 46, 14, 0},
    // The view's frames: 1011 holds the view with 2 pixels either side.
    {WC_STATICA, "", ctl::kViewBorder, kVisible, 25, 47, 350, 206, 0},
    {WC_BUTTONA, "", ctl::kViewFrame, kVisible | BS_GROUPBOX, 27, 48, 346, 202, 0},
    // Tool buttons.
    {WC_BUTTONA, "", ctl::kToolLightMove, kToolButton, 2, 48, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolLightAdd, kToolButton, 2, 59, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolTextMove, kToolButton, 2, 70, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolTextRotate, kToolButton, 2, 81, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolTextScale, kToolButton, 2, 92, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolTextDepth, kToolButton, 2, 103, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolCameraPan, kToolButton, 2, 114, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolCameraTruck, kToolButton, 2, 125, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolCameraRoll, kToolButton, 2, 136, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kToolCameraOrbit, kToolButton, 2, 147, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolDragPoint, Hidden(kToolButton), 2, 162, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolDragHandle, Hidden(kToolButton), 2, 173, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolAddPoint, Hidden(kToolButton), 2, 184, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolDeletePoint, Hidden(kToolButton), 2, 195, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolDraw, Hidden(kToolButton), 2, 206, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolEllipse, Hidden(kToolButton), 2, 217, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolPolygon, Hidden(kToolButton), 2, 228, 22, 10, 0},
    {WC_BUTTONA, "", ctl::kPathToolStar, Hidden(kToolButton), 2, 239, 22, 10, 0},
    // Display switches, right of the view.
    {WC_BUTTONA, "Path", ctl::kShowPath, kCheck, 377, 200, 34, 10, 0},
    {WC_BUTTONA, "Image", ctl::kShowImage, kCheck, 377, 211, 34, 10, 0},
    {WC_BUTTONA, "Lights", ctl::kShowLights, kCheck, 377, 222, 34, 10, 0},
    {WC_BUTTONA, "Text", ctl::kShowText, kCheck, 377, 233, 34, 10, 0},
    {WC_BUTTONA, "Grid", ctl::kShowGrid, kCheck, 377, 244, 34, 10, 0},
    // Commands below the view.
    {WC_BUTTONA, "Preview", ctl::kPreview, kPush, 2, 254, 40, 14, 0},
    {WC_BUTTONA, "Options...", ctl::kOptions, kPush, 44, 254, 40, 14, 0},
    {WC_BUTTONA, "Controls...", ctl::kControls, kPush, 86, 254, 44, 14, 0},
    {WC_BUTTONA, "Help...", ctl::kHelp, kPush, 132, 254, 36, 14, 0},
    {WC_STATICA, "View:", ctl::kViewLabel, kLabel, 172, 257, 20, 9, 0},
    {WC_COMBOBOXA, "", ctl::kViewCombo, kList, 192, 255, 70, 100, 0},
    {WC_BUTTONA, "Cancel", ctl::kCancel, kPush, 266, 254, 40, 14, 0},
    {WC_BUTTONA, "OK", ctl::kOk, kDefault, 308, 254, 40, 14, 0},
};

// The numeric controls panel: one value field with its arrows per setting,
// in two tabs.
const Item kNumericItems[] = {
    {WC_TABCONTROLA, "", ctl::kNumericTabs, kTab, 4, 4, 172, 150, 0},
    // Text tab.
    {WC_STATICA, "Slide:", 1101, kLabel, 10, 24, 36, 9, 0},
    {WC_STATICA, "Spacing:", 1102, kLabel, 10, 38, 36, 9, 0},
    {WC_STATICA, "Rotate:", 1103, kLabel, 10, 52, 36, 9, 0},
    {WC_STATICA, "Revolve:", 1104, kLabel, 10, 66, 36, 9, 0},
    {WC_STATICA, "Tilt:", 1105, kLabel, 10, 80, 36, 9, 0},
    {WC_STATICA, "Width:", 1106, kLabel, 10, 94, 36, 9, 0},
    {WC_STATICA, "Height:", 1107, kLabel, 10, 108, 36, 9, 0},
    {WC_STATICA, "Depth:", 1108, kLabel, 10, 122, 36, 9, 0},
    {WC_COMBOBOXA, "", ctl::kSlide, kValue, 48, 22, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kSpacing, kValue, 48, 36, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kRotate, kValue, 48, 50, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kRevolve, kValue, 48, 64, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kTilt, kValue, 48, 78, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kWidth, kValue, 48, 92, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kHeight, kValue, 48, 106, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kDepth, kValue, 48, 120, 40, 100, 0},
    {UPDOWN_CLASSA, "", 1117, kSpin, 88, 22, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1118, kSpin, 88, 36, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1119, kTurnSpin, 88, 50, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1120, kTurnSpin, 88, 64, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1121, kTurnSpin, 88, 78, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1122, kSpin, 88, 92, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1123, kSpin, 88, 106, 10, 12, 0},
    {UPDOWN_CLASSA, "", 1124, kSpin, 88, 120, 10, 12, 0},
    {WC_STATICA, "", ctl::kTextMovePicture, kPicture, 110, 22, 22, 10, 0},
    {WC_STATICA, "", ctl::kTextRotatePicture, kPicture, 110, 50, 22, 10, 0},
    {WC_STATICA, "", ctl::kTextScalePicture, kPicture, 110, 92, 22, 10, 0},
    {WC_STATICA, "", ctl::kTextDepthPicture, kPicture, 110, 120, 22, 10, 0},
    {WC_BUTTONA, "Reset All", ctl::kResetText, kPush, 110, 136, 56, 14, 0},
    // Camera tab.
    {WC_STATICA, "Move X:", 1140, Hidden(kLabel), 10, 24, 36, 9, 0},
    {WC_STATICA, "Move Y:", 1141, Hidden(kLabel), 10, 38, 36, 9, 0},
    {WC_STATICA, "Truck:", 1142, Hidden(kLabel), 10, 52, 36, 9, 0},
    {WC_STATICA, "Angle:", 1143, Hidden(kLabel), 10, 66, 36, 9, 0},
    {WC_STATICA, "Roll:", 1144, Hidden(kLabel), 10, 80, 36, 9, 0},
    {WC_STATICA, "Orbit X:", 1145, Hidden(kLabel), 10, 94, 36, 9, 0},
    {WC_STATICA, "Orbit Y:", 1146, Hidden(kLabel), 10, 108, 36, 9, 0},
    {WC_COMBOBOXA, "", ctl::kMoveX, Hidden(kValue), 48, 22, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kMoveY, Hidden(kValue), 48, 36, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kTruck, Hidden(kValue), 48, 50, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kAngle, Hidden(kValue), 48, 64, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kRoll, Hidden(kValue), 48, 78, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kOrbitX, Hidden(kValue), 48, 92, 40, 100, 0},
    {WC_COMBOBOXA, "", ctl::kOrbitY, Hidden(kValue), 48, 106, 40, 100, 0},
    {UPDOWN_CLASSA, "", ctl::kOrbitYSpin, Hidden(kTurnSpin), 88, 106, 10, 12, 0},
    {UPDOWN_CLASSA, "", ctl::kOrbitXSpin, Hidden(kTurnSpin), 88, 92, 10, 12, 0},
    {UPDOWN_CLASSA, "", ctl::kRollSpin, Hidden(kTurnSpin), 88, 78, 10, 12, 0},
    {UPDOWN_CLASSA, "", ctl::kAngleSpin, Hidden(kSpin), 88, 64, 10, 12, 0},
    {UPDOWN_CLASSA, "", ctl::kTruckSpin, Hidden(kSpin), 88, 50, 10, 12, 0},
    {UPDOWN_CLASSA, "", ctl::kMoveYSpin, Hidden(kSpin), 88, 36, 10, 12, 0},
    {UPDOWN_CLASSA, "", ctl::kMoveXSpin, Hidden(kSpin), 88, 22, 10, 12, 0},
    {WC_STATICA, "", ctl::kCameraPanPicture, Hidden(kPicture), 110, 22, 22, 10, 0},
    {WC_STATICA, "", ctl::kCameraTruckPicture, Hidden(kPicture), 110, 50, 22, 10, 0},
    {WC_STATICA, "", ctl::kCameraRollPicture, Hidden(kPicture), 110, 78, 22, 10, 0},
    {WC_STATICA, "", ctl::kCameraOrbitPicture, Hidden(kPicture), 110, 92, 22, 10, 0},
    {WC_BUTTONA, "Reset All", ctl::kResetCamera, Hidden(kPush), 110, 136, 56, 14, 0},
    {WC_BUTTONA, "Close", IDOK, kPush, 126, 160, 50, 14, 0},
};

// The buttons use the system's IDOK and IDCANCEL because the dialog manager sends these itself:
// IDCANCEL for Escape and IDOK for Enter, through the default button. The edit field is the first
// item with a tab stop, so it gets the focus on opening unless the dialog procedure sets it
// elsewhere.
const Item kNameViewItems[] = {
    {WC_STATICA, "Name:", kNoId, kLabel, 6, 9, 24, 9, 0},
    {WC_EDITA, "", ctl::kViewName, kEdit, 32, 7, 122, 12, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kPush, 58, 26, 46, 14, 0},
    {WC_BUTTONA, "OK", IDOK, kDefault, 108, 26, 46, 14, 0},
};

// The same places and sizes as in kNameViewItems; only the id of the edit field differs, so each
// dialog procedure must read its own field.
const Item kNamePathItems[] = {
    {WC_STATICA, "Name:", kNoId, kLabel, 6, 9, 24, 9, 0},
    {WC_EDITA, "", ctl::kPathName, kEdit, 32, 7, 122, 12, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kPush, 58, 26, 46, 14, 0},
    {WC_BUTTONA, "OK", IDOK, kDefault, 108, 26, 46, 14, 0},
};

// WS_GROUP on the first radio button opens the group, and on the edit field it closes it. Between
// the two, checking one button clears the other and the arrow keys move from one to the other.
// That is also why Star has no tab stop: Tab enters the group once. A further radio button must be
// listed before the edit field.
const Item kPolygonItems[] = {
    {WC_BUTTONA, "Polygon", ctl::kPolygon, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 8, 6, 50, 10, 0},
    {WC_BUTTONA, "Star", ctl::kStar, WS_VISIBLE | BS_AUTORADIOBUTTON, 8, 18, 50, 10, 0},
    {WC_STATICA, "Sides:", kNoId, kLabel, 8, 34, 24, 9, 0},
    {WC_EDITA, "", ctl::kSides, kEdit | WS_GROUP, 34, 32, 30, 12, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kPush, 16, 52, 46, 14, 0},
    {WC_BUTTONA, "OK", IDOK, kDefault, 66, 52, 46, 14, 0},
};

// LBS_MULTIPLESEL makes each click switch one line on or off, so several paths can be marked for
// one press of Delete. The list has no LBS_SORT, so lines stay in the order in which they are
// added. Delete has an id of its own, apart from IDOK and IDCANCEL, so that pressing it can be
// told from closing the dialog.
const Item kDeletePathsItems[] = {
    {WC_LISTBOXA, "", ctl::kDeleteList,
     kTab | WS_BORDER | WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_HASSTRINGS, 6, 6, 110, 80,
     0},
    {WC_BUTTONA, "Delete", ctl::kDeleteButton, kPush, 122, 6, 46, 14, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kPush, 122, 54, 46, 14, 0},
    {WC_BUTTONA, "OK", IDOK, kDefault, 122, 72, 46, 14, 0},
};

// The three sizes form one radio group, opened by WS_GROUP on Small and ended by WS_GROUP on the
// check box. Without the second one the group would run on into the controls that follow. Medium
// and Large have no tab stop of their own, as the arrow keys reach them.
const Item kOptionsItems[] = {
    {WC_STATICA, "Light icons:", kNoId, kLabel, 8, 6, 60, 9, 0},
    {WC_BUTTONA, "Small", ctl::kIconSmall, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 18, 50, 10, 0},
    {WC_BUTTONA, "Medium", ctl::kIconMedium, WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 30, 50, 10, 0},
    {WC_BUTTONA, "Large", ctl::kIconLarge, WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 42, 50, 10, 0},
    {WC_BUTTONA, "Show Tooltips", ctl::kShowToolTips, kCheck | WS_GROUP, 8, 58, 70, 10, 0},
    {WC_BUTTONA, "Reset", ctl::kResetAll, kPush, 8, 76, 46, 14, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, kPush, 66, 76, 46, 14, 0},
    {WC_BUTTONA, "OK", IDOK, kDefault, 116, 76, 46, 14, 0},
};

// The help page is taller than the window and scrolls inside it, above a
// bar along the window's bottom that holds Close at its right: the page
// never shows under the bar.
const Item kHelpItems[] = {
    {WC_STATICA, "#157", ctl::kHelpPicture, kPicture, 0, 0, 332, 1154, 0},
    {WC_STATICA, "", ctl::kHelpCloseBar, WS_VISIBLE | SS_ETCHEDHORZ, 0, 278, 340, 22, 0},
    {WC_BUTTONA, "Close", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON, 288, 282, 40, 14, 0},
};

// One picture fills the whole dialog: 200 x 120 units are 300 x 195 pixels, the size of the about
// bitmap. The dialog, this item and the bitmap have to change together.
const Item kAboutItems[] = {
    {WC_STATICA, "", ctl::kAboutPicture, WS_VISIBLE, 0, 0, 200, 120, 0},
};

// WS_SYSMENU brings the close box, which the dialog manager reports as IDCANCEL, the same as the
// Cancel button. The position is left out here; each use adds DS_CENTER, since the templates give
// 0, 0.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The item count comes from sizeof, so items must be the array itself; a pointer would compile and
// give a wrong count. All dialogs share one font on purpose: dialog units are measured from it, so
// another face or size would rescale every control and break the match with the bitmaps, whose
// sizes are fixed in pixels.
#define DIALOG(name, style, caption, cx, cy, items)                                       \
    {                                                                                     \
        name, style, 0, caption, kDialogFontName, kDialogFontPoints, 0, 0, cx, cy, items, \
            sizeof items / sizeof items[0]                                                \
    }

// The main dialog is found by its name, the others by number through MAKEINTRESOURCEA, and callers
// must ask in the same form. The captions are empty, so a title has to be set once the window
// exists; the titles are in the string table. No style here has WS_VISIBLE: a modal dialog is
// shown anyway, but one created modeless stays hidden until it is shown explicitly. At 340 x 300
// units the help window is about 510 x 487 pixels, against a page 1875 high, hence its scroll
// bars.
const W32DialogTemplate kDialogs[] = {
    DIALOG(res::kMainDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, "", 414, 270,
           kMainItems),
    DIALOG(MAKEINTRESOURCEA(res::kNameViewDialog), kModal | DS_CENTER, "", 160, 46, kNameViewItems),
    DIALOG(MAKEINTRESOURCEA(res::kNumericPanelDialog), WS_POPUP | WS_CAPTION | WS_SYSMENU, "", 180,
           180, kNumericItems),
    DIALOG(MAKEINTRESOURCEA(res::kNamePathDialog), kModal | DS_CENTER, "", 160, 46, kNamePathItems),
    DIALOG(MAKEINTRESOURCEA(res::kPolygonDialog), kModal | DS_CENTER, "", 120, 72, kPolygonItems),
    DIALOG(MAKEINTRESOURCEA(res::kDeletePathsDialog), kModal | DS_CENTER, "", 174, 92,
           kDeletePathsItems),
    DIALOG(MAKEINTRESOURCEA(res::kOptionsDialog), kModal | DS_CENTER, "", 168, 96, kOptionsItems),
    DIALOG(MAKEINTRESOURCEA(res::kHelpDialog),
           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL, "", 340,
           300, kHelpItems),
    DIALOG(MAKEINTRESOURCEA(res::kAboutDialog), WS_POPUP | WS_BORDER, "", 200, 120, kAboutItems),
};

#undef DIALOG

} // namespace

// The caller gets a view of the constant table, not a copy. Each entry in turn points to its item
// array, so all of these have to be static data, as they are here.
std::span<const W32DialogTemplate> KestrelDialogTemplates() {
    return kDialogs;
}
