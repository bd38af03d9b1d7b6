#pragma once

// Colours, metrics, style bits and image ids of the skinned dialog frame, its message boxes and
// its menus, kept in one place. The controls keep theirs in SkinThemeControls.h (included at the end).
#include <QRgb>
#include <QtGlobal>

namespace SkinTheme {

// ---- Window style bits (the values of the platform's window styles) ----
constexpr quint32 WS_CHILD = 0x40000000;
constexpr quint32 WS_POPUP = 0x80000000;
constexpr quint32 WS_VISIBLE = 0x10000000;
constexpr quint32 WS_CAPTION = 0x00C00000;
constexpr quint32 WS_BORDER = 0x00800000;
constexpr quint32 WS_DLGFRAME = 0x00400000;
constexpr quint32 WS_SYSMENU = 0x00080000;
constexpr quint32 WS_THICKFRAME = 0x00040000;
constexpr quint32 WS_MINIMIZEBOX = 0x00020000;
constexpr quint32 WS_MAXIMIZEBOX = 0x00010000;
constexpr quint32 DS_MODALFRAME = 0x00000080;
constexpr quint32 kStyleBitZero = 0x00000001;   // a style with this bit and no frame has width 0
constexpr quint32 kStyleUnknown = 0xFFFFFFFF;   // saved style before initialisation

// The style of a popup dialog (modal dialogs, message boxes), and of a main window.
constexpr quint32 kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr quint32 kMainWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
                                   | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// A page inside another window: no caption, no frame.
constexpr quint32 kChildPageStyle = WS_CHILD | WS_VISIBLE;

// ---- Hit-test answers (the platform's values) ----
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTMENU = 5;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;

// ---- System commands (the platform's values; the low four bits are masked off) ----
constexpr quint32 SC_SIZE = 0xF000;
constexpr quint32 SC_MOVE = 0xF010;
constexpr quint32 SC_MINIMIZE = 0xF020;
constexpr quint32 SC_MAXIMIZE = 0xF030;
constexpr quint32 SC_CLOSE = 0xF060;
constexpr quint32 SC_RESTORE = 0xF120;
constexpr quint32 kSysCommandMask = 0xFFF0;

// ---- Dialog end codes ----
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---- System metrics (classic look, 96 DPI) ----
constexpr int SM_CXFRAME = 4;
constexpr int SM_CYFRAME = 4;
constexpr int SM_CXDLGFRAME = 3;
constexpr int SM_CYSIZE = 22;
constexpr int SM_CYMENU = 20;
constexpr int SM_CXBORDER = 1;
constexpr int SM_CYBORDER = 1;
constexpr int SM_CXICON = 32;
constexpr int SM_CYICON = 32;
constexpr int kResizeCornerGrip = 16;   // how far along an edge a corner resize zone reaches

// ---- Dialog colours (defaults of the colour dialog) ----
constexpr QRgb kBorderFrameColor = qRgb(121, 121, 121);
constexpr QRgb kBorderColor = qRgb(222, 243, 254);
constexpr QRgb kBackgroundColor = qRgb(222, 243, 254);
constexpr QRgb kTitleSelColor = qRgb(38, 179, 232);
constexpr QRgb kTitleColor = qRgb(132, 211, 242);
constexpr QRgb kEditCtrlColor = qRgb(255, 250, 240);
constexpr QRgb kCaptionTextColor = qRgb(255, 255, 255);   // the system window colour
constexpr QRgb kMenuHighlightColor = qRgb(49, 106, 197);

// Grey dialogs.
constexpr QRgb kGrayBackgroundColor = qRgb(240, 240, 240);
constexpr QRgb kGrayBorderActive = qRgb(62, 176, 231);
constexpr QRgb kGrayBorderInactive = qRgb(132, 211, 242);

// ---- Caption ----
constexpr int kTitleFontPixels = 16;
constexpr int kCaptionTextLeft = 8;
constexpr int kCaptionTextLeftWithIcon = 26;
constexpr int kCaptionIconLeft = 8;
constexpr int kCaptionIconSize = 16;
constexpr int kCaptionTextLift = 13;     // text and icon top = (height - 13) / 2
constexpr int kCaptionCorner = 4;        // corner triangles cut at the two top corners
constexpr int kCaptionDirectOrigin = 9;  // icon and text origin when painting without a cache

// ---- Caption buttons and their hit zones (relative to the window's right edge) ----
constexpr int kCaptionButtonHeight = 18;
constexpr int kCloseButtonWidth = 43;
constexpr int kSmallButtonWidth = 26;
constexpr int kCloseDrawOffset = 51;     // close drawn at width - 51
constexpr int kSmallDrawOffset = 77;     // next button drawn at width - 77
constexpr int kCloseHitLeft = 50;        // right - 50 < x < right - 7
constexpr int kCloseHitRight = 7;
constexpr int kSmallHitLeft = 76;        // then right - 76 < x < right - 76 + 26
constexpr int kButtonRowBottom = 18;     // y > top + 18 is caption, not a button

constexpr quint32 kImageMinNormal = 1003, kImageMinHover = 1006, kImageMinPressed = 1009;
constexpr quint32 kImageMaxNormal = 1004, kImageMaxHover = 1007, kImageMaxPressed = 1010;
constexpr quint32 kImageCloseNormal = 1005, kImageCloseHover = 1008, kImageClosePressed = 1011;
constexpr quint32 kImageRestoreNormal = 1015, kImageRestoreHover = 1016, kImageRestorePressed = 1017;

// ---- Menus ----
constexpr quint32 kImageDropDownBack = 1036;
constexpr quint32 kImageGutter = 1037;
constexpr quint32 kImageHighlightMiddle = 1038;
constexpr quint32 kImageHighlightLeft = 1039;
constexpr quint32 kImageHighlightRight = 1040;
constexpr QRgb kMenuLineColor = qRgb(191, 191, 191);
constexpr QRgb kMenuDisabledText = qRgb(241, 241, 241);
constexpr QRgb kMenuText = qRgb(0, 0, 0);
constexpr QRgb kMenuBarBottomLine = qRgb(255, 255, 255);   // the memory context's default brush
constexpr int kMenuItemSpacing = 6;          // p: bar entries start at p and advance 2p + width
constexpr int kMenuBarTextTop = 2;
constexpr int kMenuBarDirectLeft = 9;        // painting without a cache
constexpr int kMenuBarDirectTop = 3;
constexpr int kMenuBarDirectAdvance = 12;
constexpr int kMenuBarEntryExtraHeight = 2;  // bar entry: text height + 2
constexpr int kDropDownExtraWidth = 40;      // drop-down item: text width + 40
constexpr int kDropDownExtraHeight = 6;      //                 text height + 6
constexpr int kDropDownTextLeft = 32;        // text and separator start at left + 32
constexpr int kDropDownGutterWidth = 30;
constexpr int kMaxMenuText = 1024;
constexpr quint32 kMenuIdSeparator = 0;
constexpr quint32 kMenuIdPopup = 0xFFFFFFFF;
constexpr quint32 kFirstAutoMenuId = 0xE000;  // ids given to commands that come without one

// ---- Message box ----
constexpr quint32 kMessageBoxTemplate = 1007;
constexpr int kMessageTextId = 1000;
constexpr int kMessageIconBits = 0xF0;
constexpr int kMessageButtonBits = 0x0F;
constexpr int kMessageWidthWithIcon = 102;   // window width = text width + 102 (icon) or + 60
constexpr int kMessageWidthPlain = 60;
constexpr int kMessageMinWidth = 250;
constexpr int kMessageMinWidthYesNoCancel = 265;
constexpr int kMessageExtraHeight = 70;      // window height = text height + 70
constexpr int kMessageHeightPad = 10;        // the window gets 2h + 10
constexpr int kMessageTextLeftWithIcon = 62;
constexpr int kMessageTextLeftPlain = 10;
constexpr int kMessageTextTop = 15;
constexpr int kMessageButtonTopGap = 15;     // buttons at text height + 15
constexpr int kMessageButtonHeight = 25;
constexpr int kMessageIconPos = 10;
constexpr int kMessageIconSize = 32;
constexpr int kTextLineExtra = 5;            // the dialog's text extent adds 5 per line

// Dialog font ("MS Shell Dlg" 9 point at 96 DPI).
constexpr int kDialogFontPixels = 12;

} // namespace SkinTheme

#include "veneerkit/skin/SkinThemeControls.h"
