/*
 * Shows a fixed help text as a column of one-line labels beside a picture. The constructor turns
 * the table into widgets through build() and connects the OK button, the one control with an id,
 * to accept().
 */
#include "gleanshot/app/AdvanceSetDescDlg.h"

#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

using namespace gleanshot::dialog_template;

namespace {

// The lines start at x 46, y 14 and follow each other 10 dialog units apart, each one line high,
// reaching to the dialog's right edge.
constexpr QRect line(int index)
{
    // The width is what remains from x 46 to the dialog width of 316, that is 270. The last line,
    // index 14, starts at y 154 and ends at 162, above the button at 185. A line added to the
    // table needs the next index, or it lies over another one.
    return QRect(46, 14 + 10 * index, 316 - 46, 8);
}

const Control kControls[] = {
    {kNoId, Kind::Picture, u":/gleanshot/dialogs/144.png", {0, 0, 33, 31}},
    {kNoId, Kind::Static, u"设置前后缀，可以在图片本来的文件名前后加上指定的字符", line(0)},
    {kNoId, Kind::Static, u"如：图片本来的文件名为：lumbrix.jpg,如果前缀为空，后缀为_com", line(1)},
    {kNoId, Kind::Static, u"则最后图片名将变为lumbrix_com.jpg", line(2)},
    {kNoId, Kind::Static, u"如果前缀为www_，后缀为_com", line(3)},
    {kNoId, Kind::Static, u"则最后的图片名将变为www_lumbrix_com.jpg", line(4)},
    {kNoId, Kind::Static, u"相册名那里的前后缀一样", line(5)},
    {kNoId, Kind::Static, u"同时，支持转义字符，当前后缀中含义有转义字符时，程序会将转义字符", line(6)},
    {kNoId, Kind::Static, u"转换为转义字符所表示的字符串", line(7)},
    {kNoId, Kind::Static, u"转义字符如下(问号为英文中的问号，相册名的转义字符只支持?1,?3,?9):", line(8)},
    {kNoId, Kind::Static, u"?1:相册名称", line(9)},
    {kNoId, Kind::Static, u"?2:图片在相册中的序号", line(10)},
    {kNoId, Kind::Static, u"?3:相册在列表中的序号(格式为:1,2,3...)", line(11)},
    {kNoId, Kind::Static, u"?6:选中的相册数", line(12)},
    {kNoId, Kind::Static, u"?7:总共的相册数（选中的+未选中的)", line(13)},
    {kNoId, Kind::Static, u"?9:相册在列表中的序号(格式为:0001,0002,0003...)", line(14)},
    {vk::IDOK, Kind::DefPushButton, u"确定", {259, 185, 50, 14}},
};

const Template kTemplate{CAdvanceSetDescDlg::IDD, u"前后缀说明", {316, 206}, kControls};

} // namespace

CAdvanceSetDescDlg::CAdvanceSetDescDlg(QWidget *parent) : CGrayDialogEx(IDD, parent)
{
    // The picture's pixmap is loaded inside build(), so the images have to be registered before
    // it.
    initDialogImages();
    m_controls = build(this, kTemplate);
    okButton = m_controls.get<CNormButton>(vk::IDOK);
    connect(okButton, &QPushButton::clicked, this, &CAdvanceSetDescDlg::accept);
}

CAdvanceSetDescDlg::~CAdvanceSetDescDlg() = default;
