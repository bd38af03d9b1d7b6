#pragma once

// The look of the skinned dialog frame, its message boxes and its menus: colour roles (taken from
// the palette), the skin's own offsets and sizes, and image ids. The platform's codes and system
// metrics are in WindowsCodes.h; the controls' look is in SkinThemeControls.h.
#include "veneerkit/skin/SkinPalette.h"

#include <QRgb>
#include <QtGlobal>

namespace vk::theme {

// ---- Dialog colours (defaults of the colour dialog) ----
constexpr QRgb kBorderFrameColor = palette::kSteelGrey;
constexpr QRgb kBorderColor = palette::kIceBlue;
constexpr QRgb kBackgroundColor = palette::kIceBlue;
constexpr QRgb kTitleSelColor = palette::kSkyBlue;
constexpr QRgb kTitleColor = palette::kMistBlue;
constexpr QRgb kEditCtrlColor = palette::kFloralWhite;
constexpr QRgb kCaptionTextColor = palette::kWhite;   // the system window colour
constexpr QRgb kMenuHighlightColor = palette::kRoyalBlue;

// Grey dialogs.
constexpr QRgb kGrayBackgroundColor = palette::kLightGrey;
constexpr QRgb kGrayBorderActive = palette::kCaptionBlue;
constexpr QRgb kGrayBorderInactive = palette::kMistBlue;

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
constexpr QRgb kMenuLineColor = palette::kSilver;
constexpr QRgb kMenuDisabledText = palette::kMistGrey;
constexpr QRgb kMenuText = palette::kBlack;
constexpr QRgb kMenuBarBottomLine = palette::kWhite;   // the memory context's default brush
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

} // namespace vk::theme
