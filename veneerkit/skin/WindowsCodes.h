#pragma once

// The platform's codes that the skinned frame, its message boxes and its menus speak: window style
// bits, hit-test answers, system commands, dialog end codes, control-colour kinds and the system
// metrics (classic look, 96 DPI). The controls' own codes (LVS_*, HDF_*, TCIF_*, ODS_*) stay with
// their controls. Colours and the skin's own geometry are in SkinTheme.h.
#include <QtGlobal>

namespace vk {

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
// Not a system metric: how far along an edge a corner resize zone of the stand-in frame reaches.
constexpr int kResizeCornerGrip = 16;

// ---- Kinds of control asked about in CColorDialogEx::OnCtlColor ----
constexpr int CTLCOLOR_MSGBOX = 0;
constexpr int CTLCOLOR_EDIT = 1;
constexpr int CTLCOLOR_LISTBOX = 2;
constexpr int CTLCOLOR_BTN = 3;
constexpr int CTLCOLOR_DLG = 4;
constexpr int CTLCOLOR_SCROLLBAR = 5;
constexpr int CTLCOLOR_STATIC = 6;

} // namespace vk
