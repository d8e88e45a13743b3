// The numbers of the filter's resources and of the controls in its dialogs.
//
// Dialog KESTREL is the main window; the small dialogs, menus, bitmaps and
// the accelerator table are numbered resources of the filter's module. Menus
// 102 to 112 hold only the entry lists of combo boxes and tab controls.
#pragma once

namespace res {

// Dialogs.
inline constexpr const char* kMainDialog = "KESTREL";
// Windows keeps dialogs, menus and bitmaps as separate resource types, so a number has to be
// unique only among resources of its own type.
inline constexpr int kNameViewDialog = 144;
inline constexpr int kNumericPanelDialog = 146;
inline constexpr int kNamePathDialog = 147;
inline constexpr int kPolygonDialog = 148;
inline constexpr int kDeletePathsDialog = 149;
inline constexpr int kOptionsDialog = 154;
inline constexpr int kHelpDialog = 155;
inline constexpr int kAboutDialog = 156;

// Menus.
inline constexpr int kCommandMenu = 101;
// The menus from here to 112 are not popped up as commands; their entries fill combo boxes and tab
// controls, so the order of the entries becomes the order the user sees there.
inline constexpr int kMainTabsMenu = 102;
inline constexpr int kViewMenu = 103;
inline constexpr int kPathMenu = 104;
inline constexpr int kSurfaceMenu = 105;
inline constexpr int kNumericTabsMenu = 106;
// The range equals the limits of slide and depth in TextSettings.cpp, whose shown factor is 1, so
// each entry is also a value that can be stored unchanged.
inline constexpr int kPercentMenu = 107;       // 0 to 100
inline constexpr int kTurnMenu = 108;          // 0 to 359, roll and orbit X
inline constexpr int kOrbitYMenu = 109;        // 0 to 359
// Matches the shown range of spacing: the stored limit is 2 either way and the panel shows fifty
// times that, so -2 to 2 becomes -100 to 100.
inline constexpr int kSignedPercentMenu = 110; // -100 to 100
inline constexpr int kAngleMenu = 111;         // -180 to 180
// The same limits are applied by NewFieldOfView in TextSettings.cpp; if one range changes, the
// other has to follow, or entries would be clamped to a different angle.
inline constexpr int kFieldOfViewMenu = 112;   // 25 to 175

inline constexpr int kAccelerators = 176;

// Bitmaps.
inline constexpr int kBitmapTextRotate = 120;
// The order of the text bitmaps differs from that of the text tool buttons: rotate, depth, scale,
// move here, but move, rotate, scale, depth in 1003 to 1006. Pair them by name, not by adding an
// offset.
inline constexpr int kBitmapTextDepth = 121;
inline constexpr int kBitmapTextScale = 122;
inline constexpr int kBitmapTextMove = 123;
// From here to kBitmapCameraOrbit the order does match the buttons, each button number being 883
// higher: 1007 goes with 124 and 1010 with 127. The light bitmaps need another offset, 873.
inline constexpr int kBitmapCameraPan = 124;
inline constexpr int kBitmapCameraTruck = 125;
inline constexpr int kBitmapCameraRoll = 126;
inline constexpr int kBitmapCameraOrbit = 127;
inline constexpr int kBitmapLightMove = 128;
inline constexpr int kBitmapLightAdd = 129;
inline constexpr int kBitmapLogo = 130;
inline constexpr int kBitmapHelpPage = 157;
inline constexpr int kBitmapAboutPicture = 158;
// Numbers 9000 to 9003 just below belong to the built-in surface textures, so this run cannot grow
// downwards.
inline constexpr int kBitmapPathDragPoint = 9004;
inline constexpr int kBitmapPathDragHandle = 9005;
// Delete comes before add here, while the path tool buttons have add (1065) before delete (1066).
// The draw, ellipse and polygon bitmaps are also in another order than their buttons, so no single
// offset links the two runs.
inline constexpr int kBitmapPathDeletePoint = 9006;
inline constexpr int kBitmapPathAddPoint = 9007;
inline constexpr int kBitmapPathEllipse = 9008;
inline constexpr int kBitmapPathPolygon = 9009;
inline constexpr int kBitmapPathDraw = 9010;
inline constexpr int kBitmapPathStar = 9011;

} // namespace res

// Controls of the main dialog and its panels.
namespace ctl {

inline constexpr int kMainTabs = 1000;
inline constexpr int kToolLightMove = 1001;
inline constexpr int kToolLightAdd = 1002;
inline constexpr int kToolTextMove = 1003;
inline constexpr int kToolTextRotate = 1004;
inline constexpr int kToolTextScale = 1005;
inline constexpr int kToolTextDepth = 1006;
inline constexpr int kToolCameraPan = 1007;
inline constexpr int kToolCameraTruck = 1008;
inline constexpr int kToolCameraRoll = 1009;
inline constexpr int kToolCameraOrbit = 1010;
inline constexpr int kViewFrame = 1011;
inline constexpr int kViewBorder = 1012;
inline constexpr int kOk = 1017;
// Not the Windows IDCANCEL (2), which the dialog manager sends for Esc; a handler that tests only
// for 1018 does not see that key.
inline constexpr int kCancel = 1018;
inline constexpr int kLogo = 1020;
inline constexpr int kPreview = 1021;
inline constexpr int kOptions = 1022;
inline constexpr int kControls = 1023;
inline constexpr int kHelp = 1024;
inline constexpr int kViewLabel = 1025;
inline constexpr int kViewCombo = 1026;
inline constexpr int kShowPath = 1027;
inline constexpr int kShowImage = 1028;
inline constexpr int kShowLights = 1029;
inline constexpr int kShowText = 1030;
inline constexpr int kShowGrid = 1031;

// Text tab.
inline constexpr int kTextLabel = 1040;
inline constexpr int kTextEdit = 1041;
inline constexpr int kFontLabel = 1042;
inline constexpr int kFontCombo = 1043;

// Path tab.
inline constexpr int kPathLabel = 1050;
inline constexpr int kPathCombo = 1051;
// The label, spin and field of the first value are consecutive, and those of the second value
// repeat them five numbers higher: 1054, 1055, 1056 and 1059, 1060, 1061.
inline constexpr int kPathValue1Label = 1054;
inline constexpr int kPathValue1Spin = 1055;
inline constexpr int kPathValue1 = 1056;
inline constexpr int kPathValue2Label = 1059;
inline constexpr int kPathValue2Spin = 1060;
inline constexpr int kPathValue2 = 1061;
inline constexpr int kConvertPath = 1062;
inline constexpr int kPathToolDragPoint = 1063;
inline constexpr int kPathToolDragHandle = 1064;
inline constexpr int kPathToolAddPoint = 1065;
inline constexpr int kPathToolDeletePoint = 1066;
inline constexpr int kPathToolDraw = 1067;
inline constexpr int kPathToolEllipse = 1068;
inline constexpr int kPathToolPolygon = 1069;
inline constexpr int kPathToolStar = 1070;

// Surface tab.
inline constexpr int kSurfaceLabel = 1081;
inline constexpr int kSurfaceCombo = 1082;
inline constexpr int kFacesLabel = 1083;
inline constexpr int kFacesColor = 1084;
inline constexpr int kSidesLabel = 1085;
inline constexpr int kSidesColor = 1086;
inline constexpr int kLinkColors = 1087;
inline constexpr int kTransparencyLabel = 1088;
inline constexpr int kTransparency = 1089;
// The spin follows its field here, whereas for intensity the spin (1094) comes before the field
// (1095). Code that pairs a field with its spin therefore needs the names, not a fixed step.
inline constexpr int kTransparencySpin = 1090;

// Scene tab.
inline constexpr int kAmbienceLabel = 1091;
inline constexpr int kAmbienceColor = 1092;
inline constexpr int kIntensityLabel = 1093;
inline constexpr int kIntensitySpin = 1094;
inline constexpr int kIntensity = 1095;
inline constexpr int kRendererLabel = 1096;
inline constexpr int kRendererCombo = 1097;
inline constexpr int kRendererOptions = 1098;

// Numeric controls panel.
inline constexpr int kNumericTabs = 1100;
// The named controls of the text tab run from here to kResetText, 1133, below the camera tab's
// first number, 1140, so the two ranges do not overlap. A new control has to keep to its own tab's
// range.
inline constexpr int kFirstTextTabItem = 1101;
// The eight fields from here to kDepth follow the order of the TextSetting enumeration, and the
// rule table in TextSettings.cpp holds the same numbers as literals. Renumbering a field means
// changing both places.
inline constexpr int kSlide = 1109;
inline constexpr int kSpacing = 1110;
inline constexpr int kRotate = 1111;
inline constexpr int kRevolve = 1112;
inline constexpr int kTilt = 1113;
inline constexpr int kWidth = 1114;
inline constexpr int kHeight = 1115;
inline constexpr int kDepth = 1116;
// Each text spin is its field's number plus 8: slide is 1109 and 1117, depth 1116 and 1124.
inline constexpr int kSlideSpin = 1117; // to 1124, in the order of the fields
inline constexpr int kDepthSpin = 1124;
inline constexpr int kTextMovePicture = 1126;
inline constexpr int kTextRotatePicture = 1128;
inline constexpr int kTextScalePicture = 1130;
inline constexpr int kTextDepthPicture = 1132;
inline constexpr int kResetText = 1133;
inline constexpr int kFirstCameraTabItem = 1140;
inline constexpr int kMoveX = 1147;
inline constexpr int kMoveY = 1148;
inline constexpr int kTruck = 1149;
inline constexpr int kAngle = 1150;
inline constexpr int kRoll = 1151;
inline constexpr int kOrbitX = 1152;
inline constexpr int kOrbitY = 1153;
// The camera spins run in the opposite order to their fields, so a field and its spin add up to
// 2307: 1153 + 1154 for orbit Y, 1147 + 1160 for move X. The plus 8 rule of the text tab does not
// hold here.
inline constexpr int kOrbitYSpin = 1154;
inline constexpr int kOrbitXSpin = 1155;
inline constexpr int kRollSpin = 1156;
inline constexpr int kAngleSpin = 1157;
inline constexpr int kTruckSpin = 1158;
inline constexpr int kMoveYSpin = 1159;
inline constexpr int kMoveXSpin = 1160;
inline constexpr int kCameraPanPicture = 1162;
inline constexpr int kCameraTruckPicture = 1164;
inline constexpr int kCameraRollPicture = 1166;
inline constexpr int kCameraOrbitPicture = 1168;
inline constexpr int kResetCamera = 1169;

// Small dialogs.
inline constexpr int kViewName = 1200;
inline constexpr int kPathName = 1201;
inline constexpr int kPolygon = 1210;
inline constexpr int kStar = 1211;
inline constexpr int kSides = 1212;
inline constexpr int kDeleteButton = 1301;
inline constexpr int kDeleteList = 1302;
inline constexpr int kIconSmall = 1310;
inline constexpr int kIconMedium = 1311;
inline constexpr int kIconLarge = 1312;
inline constexpr int kShowToolTips = 1313;
inline constexpr int kResetAll = 1314;
inline constexpr int kHelpPicture = 1315;
inline constexpr int kAboutPicture = 1316;
inline constexpr int kHelpCloseBar = 1317;

// Commands of menu 101 and the accelerators.
inline constexpr int kCommandConfigureRenderer = 0;
inline constexpr int kCommandResetDefaults = 1330;
// Both ends belong to the range, which gives 2022 - 2000 + 1 = 23 commands; a range check has to
// include kLastAccelerator.
inline constexpr int kFirstAccelerator = 2000;
inline constexpr int kLastAccelerator = 2022;
// WM_COMMAND carries the number in 16 bits, which have to be read as unsigned: in a signed 16-bit
// variable 40007 would become -25529 and match nothing.
inline constexpr int kCommandExit = 40007;
inline constexpr int kCommandOpen3DMF = 40015;
inline constexpr int kCommandLoadTexture = 40028;

} // namespace ctl

// Strings of the filter's string table.
namespace str {

inline constexpr int kPolygonTooFew = 16007;
inline constexpr int kPolygonTooMany = 16008;
inline constexpr int kCannotComplete = 16012;
inline constexpr int kConfirmQuit = 17000;
inline constexpr int kLightLimit = 17001;
inline constexpr int kCustomViewLimit = 17002;
inline constexpr int kNothingToRender = 17003;
inline constexpr int kReplaceView = 17004;
inline constexpr int kReplacePath = 17005;
inline constexpr int kTextureLoadFailed = 17007;
inline constexpr int kTryAnotherFile = 17008;
inline constexpr int kNeedPath = 17009;
inline constexpr int kTextCut = 17010;
// The custom paths file and the custom paths: %1, %2, ... stand for the
// texts the alert fills in.
inline constexpr int kCustomPathsDamaged = 17030;
inline constexpr int kCustomPathsKept = 17031;
inline constexpr int kCustomPathsNotSaved = 17032;
inline constexpr int kCustomPathNotBuilt = 17033;
inline constexpr int kSettingsNotSaved = 17034;
inline constexpr int kGlyphsRefused = 17035;
inline constexpr int kCharactersLeftOut = 17036;
inline constexpr int kNoCustomPaths = 17037;
inline constexpr int kFontUnread = 17038;
inline constexpr int kImageTooWide = 17041;
inline constexpr int kValueOutOfRange = 17042;
inline constexpr int kNumericControls = 18000;
inline constexpr int kDeleteCustomPath = 18001;
inline constexpr int kHelpTitle = 18002;
inline constexpr int kFilterTitle = 18003;
inline constexpr int kOptionsTitle = 18004;
inline constexpr int kCustomPathTitle = 18006;
inline constexpr int kCustomViewTitle = 18007;
inline constexpr int kAlertCaption = 18008;
inline constexpr int kOwnRenderer = 18050;
inline constexpr int kDefaultText = 18051;
inline constexpr int kCustomViewPrefix = 18052;
inline constexpr int kCustomPathPrefix = 18053;
inline constexpr int kControlsCaption = 18100;
inline constexpr int kOptionsCaption = 18101;
inline constexpr int kHelpCaption = 18102;
inline constexpr int kPreviewCaption = 18103;
inline constexpr int kCancelCaption = 18104;
inline constexpr int kOkCaption = 18105;
// The two numbers below, 18600 and 18601, are tool tip strings in KestrelTools.h, as are others
// from 18200 to 18503; look there too before giving out a new string number.
inline constexpr int kPolygonTitle = 18602;

} // namespace str
