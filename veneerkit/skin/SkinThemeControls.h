#pragma once

// Colours, metrics and image ids of the skinned controls (buttons, headers, lists, tabs, statics,
// edits and frames), kept in one place. The dialog frame keeps its own in SkinTheme.h.
#include <QRgb>
#include <QtGlobal>

namespace SkinControls {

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
constexpr QRgb kButtonText = qRgb(0, 0, 0);
constexpr QRgb kButtonDisabledText = qRgb(191, 191, 191);
constexpr QRgb kButtonDisabledFill = qRgb(221, 221, 221);
constexpr QRgb kButtonOutline = qRgb(121, 121, 121);
constexpr QRgb kButtonGrayedFill = qRgb(221, 221, 221);
constexpr QRgb kButtonGrayedOutline = qRgb(191, 191, 191);
constexpr QRgb kButtonInnerLight = qRgb(250, 250, 250);
constexpr int kButtonGrayedRadius = 4;

// Column header.
constexpr QRgb kHeaderText = qRgb(0, 0, 0);
constexpr int kHeaderTextMargin = 10;
constexpr int kHeaderTextMarginWithCheck = 25;
constexpr int kHeaderFillBeyondRight = 3;
constexpr QRgb kHeaderCheckFill = qRgb(255, 255, 255);
constexpr QRgb kHeaderCheckFrame = qRgb(51, 102, 153);
constexpr QRgb kHeaderCheckTick = qRgb(51, 153, 51);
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
constexpr QRgb kListGridLine = qRgb(240, 240, 240);
constexpr QRgb kListBackground = qRgb(255, 255, 255);
constexpr QRgb kListText = qRgb(0, 0, 0);
constexpr QRgb kListCheckFrame = qRgb(51, 102, 153);
constexpr QRgb kListCheckTick = qRgb(51, 153, 51);
constexpr int kListIconSpacingX = 24;   // icon view: gap around each image
constexpr int kListIconTextLines = 2;

// Tab control.
constexpr QRgb kTabDefaultBackground = qRgb(222, 243, 254);
constexpr QRgb kTabFrame = qRgb(128, 155, 183);
constexpr QRgb kTabPage = qRgb(251, 251, 251);
constexpr QRgb kTabAccent = qRgb(255, 202, 104);
constexpr int kTabPageBand = 5;
constexpr int kTabHeight = 21;          // height of a tab; the page frame starts 2 below it
constexpr int kTabPadding = 20;         // text width + this = tab width
constexpr int kTabFirstLeft = 2;        // the first tab starts here, the row 2 pixels down
constexpr int kTabTop = 2;

// Static (status line) and frame (separator).
constexpr QRgb kStaticBorder = qRgb(255, 255, 255);
constexpr QRgb kFrameRoundLine = qRgb(191, 191, 191);
constexpr int kFrameLineY = 7;
constexpr int kFrameOwnerDrawTop = 5;
constexpr int kFrameRadius = 5;
constexpr int kFrameBand = 2;
constexpr int kFrameTextX = 10;

// Our stand-ins for the system colours the frame control draws with (inactive border, button face).
constexpr QRgb kSystemInactiveBorder = qRgb(180, 180, 180);
constexpr QRgb kSystemButtonFace = qRgb(240, 240, 240);

} // namespace SkinControls
