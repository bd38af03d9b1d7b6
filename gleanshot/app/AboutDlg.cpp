/*
 * Builds the About dialog from a table of controls. The constructor has build() create the
 * widgets, then looks up the separator and the OK button by id and connects the button to
 * accept().
 */
#include "gleanshot/app/AboutDlg.h"

#include "veneerkit/skin/MfcFrame.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

using namespace gleanshot::dialog_template;

namespace {

// Matches the Factory signature, so the table's Custom entry can name it and build() calls it with
// the client area as parent.
QWidget *makeSeparator(QWidget *parent)
{
    return new CMfcFrame(false, true, false, false, parent);
}

const Control kControls[] = {
    {kNoId, Kind::Picture, u":/gleanshot/dialogs/310.png", {0, 0, 230, 30}},
    {kNoId, Kind::Static, u"Vantorell V2.0", {14, 38, 200, 8}},
    {kNoId, Kind::Static, u"淘宝店铺宝贝图片下载：整店、分类或单个宝贝，按规则命名保存", {14, 50, 210, 8}},
    {kNoId, Kind::Static, u"Copyright (C) 2026", {14, 62, 200, 8}},
    {CAboutDlg::IDC_SEPARATOR, Kind::Custom, nullptr, {7, 74, 216, 10}, 0, makeSeparator},
    {vk::IDOK, Kind::DefPushButton, u"确定", {173, 88, 50, 14}},
};

const Template kTemplate{CAboutDlg::IDD, u"关于Pelliquin", {230, 108}, kControls};

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : CGrayDialogEx(IDD, parent)
{
    // Must precede build(), which loads the banner image while it creates the controls.
    initDialogImages();
    m_controls = build(this, kTemplate);
    frame = m_controls.get<CMfcFrame>(IDC_SEPARATOR);
    okButton = m_controls.get<CNormButton>(vk::IDOK);
    connect(okButton, &QPushButton::clicked, this, &CAboutDlg::accept);
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    // Set after the base class's initialisation, so that step cannot replace the colour.
    SetBackgroundColor(vk::theme::kGrayBackgroundColor);
    return true;
}
