#pragma once

// The look of the skinned controls (buttons, headers, lists, tabs, statics, edits and frames):
// colour roles (taken from the palette), sizes and offsets, and image ids. The dialog frame keeps
// its own in SkinTheme.h.
#include "veneerkit/skin/SkinPalette.h"

#include <QRgb>
#include <QtGlobal>

namespace vk::controls {

// Bitmap resources of the library (":/veneerkit/<id>.png").
constexpr quint32 kImageButtonHover = 1012;
constexpr quint32 kImageButtonPressed = 1013;
constexpr quint32 kImageButtonNormal = 1014;
constexpr quint32 kImageHeaderPressed = 1041;
constexpr quint32 kImageHeaderHot = 1042;
constexpr quint32 kImageHeaderNormal = 1043;

// Nine-slice drawing: corner size, and the width at or below which the whole image is stretched.
constexpr int kNineSliceCorner = 3;
constexpr int kNineSliceMinWidth = 5;

// Push button.
constexpr QRgb kButtonText = palette::kBlack;
constexpr QRgb kButtonDisabledText = palette::kSilver;
constexpr QRgb kButtonDisabledFill = palette::kPaleGrey;
constexpr QRgb kButtonOutline = palette::kSteelGrey;
constexpr QRgb kButtonGrayedFill = palette::kPaleGrey;
constexpr QRgb kButtonGrayedOutline = palette::kSilver;
constexpr QRgb kButtonInnerLight = palette::kSnow;
constexpr int kButtonGrayedRadius = 4;

// Column header.
constexpr QRgb kHeaderText = palette::kBlack;
constexpr int kHeaderTextMargin = 10;
constexpr int kHeaderTextMarginWithCheck = 25;
constexpr int kHeaderFillBeyondRight = 3;
constexpr QRgb kHeaderCheckFill = palette::kWhite;
constexpr QRgb kHeaderCheckFrame = palette::kNavyBlue;
constexpr QRgb kHeaderCheckTick = palette::kLeafGreen;
constexpr int kHeaderCheckLeft = 6;    // box from (6, 2) to (19, 15) of the first item
constexpr int kHeaderCheckTop = 2;
constexpr int kHeaderCheckRight = 19;
constexpr int kHeaderCheckBottom = 15;
constexpr int kHeaderCheckHitLeft = 6;  // a press at 6 <= x <= 18 toggles the box
constexpr int kHeaderCheckHitRight = 18;
constexpr int kHeaderCheckEdgeGuard = 2;
constexpr int kHeaderTickX = 9;         // first tick stroke, relative to the box
constexpr int kHeaderTickY = 3;
constexpr int kHeaderTickStroke = 3;
constexpr int kHeaderDefaultHeight = 24;

// List (owner-drawn rows).
constexpr int kListCellMargin = 5;
constexpr int kListFirstColumnSlack = 5;
constexpr int kListOtherColumnSlack = 10;
constexpr int kListIconSmall = 16;
constexpr int kListStateImage = 16;
constexpr int kListRowExtra = 6;        // row height = font height + this
constexpr QRgb kListGridLine = palette::kLightGrey;
constexpr QRgb kListBackground = palette::kWhite;
constexpr QRgb kListText = palette::kBlack;
constexpr QRgb kListCheckFrame = palette::kNavyBlue;
constexpr QRgb kListCheckTick = palette::kLeafGreen;
constexpr int kListIconSpacingX = 24;   // icon view: gap around each image
constexpr int kListIconTextLines = 2;

// Tab control.
constexpr QRgb kTabDefaultBackground = palette::kIceBlue;
constexpr QRgb kTabFrame = palette::kSlateBlue;
constexpr QRgb kTabPage = palette::kPaper;
constexpr QRgb kTabAccent = palette::kAmber;
constexpr int kTabPageBand = 5;
constexpr int kTabHeight = 21;          // height of a tab; the page frame starts 2 below it
constexpr int kTabPadding = 20;         // text width + this = tab width
constexpr int kTabFirstLeft = 2;        // the first tab starts here, the row 2 pixels down
constexpr int kTabTop = 2;

// Static (status line) and frame (separator).
constexpr QRgb kStaticBorder = palette::kWhite;
constexpr QRgb kFrameRoundLine = palette::kSilver;
constexpr int kFrameLineY = 7;
constexpr int kFrameOwnerDrawTop = 5;
constexpr int kFrameRadius = 5;
constexpr int kFrameBand = 2;
constexpr int kFrameTextX = 10;

// Our stand-ins for the system colours the frame control draws with (inactive border, button face).
constexpr QRgb kSystemInactiveBorder = palette::kAshGrey;
constexpr QRgb kSystemButtonFace = palette::kLightGrey;

} // namespace vk::controls
