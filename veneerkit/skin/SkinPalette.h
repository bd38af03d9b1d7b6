#pragma once

// The skin's base colours. Every colour role of the frame (SkinTheme.h) and of the controls
// (SkinThemeControls.h) is one of these; a role says where a colour is used, the palette says
// which colour it is.
#include <QRgb>

namespace vk::palette {

// Neutrals, dark to light.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kSteelGrey = qRgb(121, 121, 121);
constexpr QRgb kAshGrey = qRgb(180, 180, 180);
constexpr QRgb kSilver = qRgb(191, 191, 191);
constexpr QRgb kPaleGrey = qRgb(221, 221, 221);
constexpr QRgb kLightGrey = qRgb(240, 240, 240);
constexpr QRgb kMistGrey = qRgb(241, 241, 241);
constexpr QRgb kSnow = qRgb(250, 250, 250);
constexpr QRgb kPaper = qRgb(251, 251, 251);
constexpr QRgb kFloralWhite = qRgb(255, 250, 240);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// Blues of the caption and borders, the frame's ice blue, the menu highlight and the tab frame.
constexpr QRgb kSkyBlue = qRgb(38, 179, 232);
constexpr QRgb kCaptionBlue = qRgb(62, 176, 231);
constexpr QRgb kMistBlue = qRgb(132, 211, 242);
constexpr QRgb kIceBlue = qRgb(222, 243, 254);
constexpr QRgb kRoyalBlue = qRgb(49, 106, 197);
constexpr QRgb kSlateBlue = qRgb(128, 155, 183);
constexpr QRgb kNavyBlue = qRgb(51, 102, 153);

// Accents: check-box ticks and the selected tab.
constexpr QRgb kLeafGreen = qRgb(51, 153, 51);
constexpr QRgb kAmber = qRgb(255, 202, 104);

} // namespace vk::palette
