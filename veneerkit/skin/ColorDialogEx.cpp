/*
 * Gives a frameless QDialog a caption, borders, buttons and menu bar of its own, all governed by
 * Windows style bits. Input first becomes a hit code: SystemHitTest divides the window by its
 * frame metrics, HitTest lays the caption buttons over that, and the mouse handlers then press,
 * drag, open a menu or issue a system command. Painting and hit testing both read the style
 * through FrameStyle, which keeps them in step. The caption and the menu bar are cached as
 * pixmaps. InitDialog must run before the dialog is used; DoModal and showEvent see to that.
 */
#include "veneerkit/skin/ColorDialogEx.h"
#include "veneerkit/skin/DialogUnits.h"

#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/MessageBox.h"
#include "veneerkit/skin/SkinInit.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"
#include "veneerkit/skin/StringTable.h"
#include "veneerkit/skin/TextExtent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

using namespace vk;
using namespace vk::theme;

// 1 while showSystemMenu has its menu open; 0 once that closes, and set to 0 again when a menu bar
// entry opens.
VENEERKIT_API int g_bSysMenu = 0;

namespace {

// One of these bits is enough for the close button to be drawn and hit, even when the style lacks
// WS_SYSMENU.
constexpr quint32 kCaptionButtonStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Caption button: which pressedButton value it has, and its bitmaps by state.
int buttonNumber(int hit)
{
    switch (hit) {
    case HTCLOSE: return 3;
    case HTMAXBUTTON: return 2;
    case HTMINBUTTON: return 1;
    default: return 0;
    }
}

quint32 buttonImage(const quint32 (&ids)[3], int state)
{
    // State 0 is normal, 1 hover and 2 pressed. Another value yields id 0, which DrawSysButton
    // takes as nothing to draw.
    return state >= 0 && state <= 2 ? ids[state] : 0;
}

// One frame dimension of a style: the sizing frame's, the dialog frame's (the same both ways), or
// a single line (none when style bit 0 is set).
int frameThickness(quint32 style, int sizingFrame)
{
    // Tested first because a style may carry several frame bits at once: WS_THICKFRAME together
    // with WS_DLGFRAME gets the sizing thickness.
    if (style & WS_THICKFRAME)
        return sizingFrame;
    if (style & WS_DLGFRAME)
        return SM_CXDLGFRAME;
    return (style & kStyleBitZero) ? 0 : 1;
}

// Hit codes that are not on the sizing frame give an empty set, and the drag code relies on this:
// no edges means the window is moved, not resized.
Qt::Edges resizeEdges(int hit)
{
    switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

Qt::CursorShape resizeCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left sets both bits and bottom-right sets neither, so the two sides compare equal
        // and the diagonal falls from left to right. Top-right has the top bit without the left
        // one, which gives the rising diagonal.
        const bool falling = bool(edges & Qt::TopEdge) == bool(edges & Qt::LeftEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Moves the dragged edges and leaves the opposite ones fixed, stopping at the minimum size.
// QRect::right() is left + width - 1, hence the ones: a window from 100 to 399 with a minimum
// width of 120 lets its left edge go no further than 399 - 120 + 1 = 280, and 280 to 399 is 120
// pixels.
QRect resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum)
{
    QRect r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(qMin(start.left() + delta.x(), start.right() - minimum.width() + 1));
    if (edges & Qt::RightEdge)
        r.setRight(qMax(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(qMin(start.top() + delta.y(), start.bottom() - minimum.height() + 1));
    if (edges & Qt::BottomEdge)
        r.setBottom(qMax(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return r;
}

} // namespace

// The client rectangle: controls live here, and it paints the dialog's background.
class CColorDialogEx::ClientWidget : public QWidget
{
public:
    explicit ClientWidget(CColorDialogEx *dialog) : QWidget(dialog), m_owner(dialog)
    {
        setObjectName(QStringLiteral("vkClientArea"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter dc(this);
        m_owner->OnPaint(&dc);
    }

private:
    // Not owned: the dialog is also the parent widget and deletes this one.
    CColorDialogEx *m_owner;
};

CColorDialogEx::CColorDialogEx(quint32 id, QWidget *parent) : QDialog(parent), m_templateId(id)
{
    construct();
}

CColorDialogEx::CColorDialogEx(const QString &name, QWidget *parent) : QDialog(parent), m_templateName(name)
{
    construct();
}

CColorDialogEx::~CColorDialogEx() = default;

// The order matters. The client widget must exist before SetColors, which ends in
// applyControlColors and writes to the client's palette. The application object must exist before
// the dialog does, because its state signal is connected here. The saved style starts as unknown,
// so FrameStyle follows the live style until OnInitDialog has run.
void CColorDialogEx::construct()
{
    m_titleFont = QFont(QStringLiteral("Sans Serif"));
    m_titleFont.setStyleHint(QFont::SansSerif);
    m_titleFont.setPixelSize(kTitleFontPixels);
    m_titleFont.setBold(true);
    m_savedStyle = kStyleUnknown;
    m_liveStyle = kDialogStyle;

    setFont(DialogFont());
    // Without tracking, Qt reports moves only while a button is held, and neither the hover images
    // nor the resize cursors would appear.
    setMouseTracking(true);
    m_client = new ClientWidget(this);
    applyWindowFlags();
    SetColors(kBorderFrameColor, kBorderColor, kBackgroundColor, kTitleSelColor, kTitleColor, kEditCtrlColor);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
    connect(&m_menu, &CNormMenu::commandTriggered, this, &CColorDialogEx::OnMenuCommand);
}

QFont CColorDialogEx::DialogFont()
{
    QFont dialogFont(QStringLiteral("Noto Sans CJK SC"));
    dialogFont.setStyleHint(QFont::SansSerif);
    dialogFont.setPixelSize(kDialogFontPixels);
    return dialogFont;
}

// ---- Style and metrics ----

void CColorDialogEx::SetWindowStyle(quint32 style)
{
    m_liveStyle = style;
    applyWindowFlags();
    layoutClient();
}

// Bits are removed before others are added, so a bit named in both arguments ends up set.
void CColorDialogEx::ModifyStyle(quint32 remove, quint32 add)
{
    SetWindowStyle((m_liveStyle & ~remove) | add);
}

// Translates the live style into Qt window flags. A child style turns the dialog into a plain
// embedded widget; otherwise the window is frameless, because the frame is painted here. Qt hides
// a visible widget when its window flags change, so a caller that restyles a shown dialog has to
// show it again.
void CColorDialogEx::applyWindowFlags()
{
    if (m_liveStyle & WS_CHILD) {
        setWindowFlags(Qt::Widget);
        return;
    }
    Qt::WindowFlags flags = (m_liveStyle & WS_MINIMIZEBOX) ? Qt::Window : Qt::Dialog;
    flags |= Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
    if (m_liveStyle & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (m_liveStyle & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

// Once OnInitDialog has taken its snapshot, this no longer follows the live style. A later
// ModifyStyle changes the Qt window flags, while metrics, painting and hit tests keep to the style
// saved at initialisation.
quint32 CColorDialogEx::FrameStyle() const
{
    return m_savedStyle == kStyleUnknown ? m_liveStyle : m_savedStyle;
}

bool CColorDialogEx::HasCaption() const
{
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
    // plain border alone is not a caption.
    return (FrameStyle() & WS_CAPTION) == WS_CAPTION;
}

bool CColorDialogEx::HasFrame() const
{
    return FrameStyle() & (WS_BORDER | WS_DLGFRAME);
}

int CColorDialogEx::FrameWidth() const
{
    return frameThickness(FrameStyle(), SM_CXFRAME);
}

int CColorDialogEx::FrameHeight() const
{
    return frameThickness(FrameStyle(), SM_CYFRAME);
}

// The corners are inclusive points: with a width of 400 and a frame of 3 the right edge is 400 - 3
// - 1 = 396, which leaves columns 397 to 399 to the frame. The caption adds its height and one
// more row at the top, and the menu bar is added below it. A window without a frame is all client
// area.
QRect CColorDialogEx::GetClientRect() const
{
    if (!HasFrame())
        return rect();
    const int fx = FrameWidth(), fy = FrameHeight();
    int top = fy;
    if (HasCaption())
        top = fy + SM_CYSIZE + 1;
    if (HasMenu())
        top += SM_CYMENU;
    return QRect(QPoint(fx, top), QPoint(width() - fx - 1, height() - fy - 1));
}

QRect CColorDialogEx::MapDialogRect(const QRect &dialogUnits) const
{
    return vk::mapDialogRect(font(), dialogUnits);
}

void CColorDialogEx::layoutClient()
{
    if (m_client)
        m_client->setGeometry(GetClientRect());
}

// ---- Running ----

void CColorDialogEx::InitDialog()
{
    if (m_initialised)
        return;
    // Set before OnInitDialog, so that a show event raised from inside it does not start a second
    // initialisation.
    m_initialised = true;
    OnInitDialog();
    layoutClient();
    OnNcPaint();
}

bool CColorDialogEx::UpdateData(bool saveAndValidate)
{
    DoDataExchange(saveAndValidate);
    return true;
}

void CColorDialogEx::DoDataExchange(bool) {}

// Fills the controls first, then readies the menu, and freezes the frame style last. A style
// change made before this last step still reaches the painted frame; one made after it does not.
bool CColorDialogEx::OnInitDialog()
{
    UpdateData(false);
    if (HasMenu()) {
        m_menu.SetFont(font());
        m_menu.ChangeMenuItem(&m_menu);
        applyMenuColors();
    }
    m_savedStyle = m_liveStyle;
    return true;
}

// Initialises before exec(), so the set-up is complete before the window is shown; the InitDialog
// call in showEvent then finds the flag set and returns. The result is the code given to
// EndDialog.
int CColorDialogEx::DoModal()
{
    InitDialog();
    return exec();
}

void CColorDialogEx::EndDialog(int result)
{
    done(result);
}

void CColorDialogEx::accept()
{
    EndDialog(IDOK);
}

// QDialog sends Escape here. The dialog ends with IDCANCEL instead of QDialog's own rejected code,
// so callers of DoModal compare against the Windows codes.
void CColorDialogEx::reject()
{
    EndDialog(IDCANCEL);
}

void CColorDialogEx::OnSysClose()
{
    EndDialog(IDCANCEL);
}

void CColorDialogEx::OnSysCommand(quint32 command)
{
    // What the platform's default processing does with each system command; the low four bits
    // carry how the command was given and are ignored.
    const quint32 style = FrameStyle();
    switch (command & kSysCommandMask) {
    case SC_CLOSE:
        OnSysClose();
        break;
    case SC_RESTORE:
        restoreWindow();
        break;
    case SC_MINIMIZE:
        // The style is checked here as well as in the menu, because a command can also arrive
        // without its menu entry, as the double click on the caption does.
        if (style & WS_MINIMIZEBOX)
            showMinimized();
        break;
    case SC_MAXIMIZE:
        if (style & WS_MAXIMIZEBOX)
            showMaximized();
        break;
    case SC_MOVE:
        beginCommandDrag(HTCAPTION);
        break;
    // Sizing by command takes hold of the bottom right corner, so the top left corner of the
    // window stays where it is.
    case SC_SIZE:
        if (style & WS_THICKFRAME)
            beginCommandDrag(HTBOTTOMRIGHT);
        break;
    default:
        break;   // a command nobody knows does nothing
    }
}

void CColorDialogEx::restoreWindow()
{
    // A minimised window comes back as it was before (maximised or not); a maximised one normal.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    else if (isMaximized())
        showNormal();
}

void CColorDialogEx::AppendSystemMenuItem(quint32 command, const QString &text)
{
    m_systemMenuExtras.append(SystemMenuItem{false, command, text});
}

void CColorDialogEx::AppendSystemMenuSeparator()
{
    m_systemMenuExtras.append(SystemMenuItem{true, 0, QString()});
}

void CColorDialogEx::OnMenuCommand(quint32 id)
{
    emit menuCommand(id);
}

void CColorDialogEx::showEvent(QShowEvent *event)
{
    InitDialog();
    QDialog::showEvent(event);
}

void CColorDialogEx::closeEvent(QCloseEvent *event)
{
    // Closing from outside (the window manager, close()) is the system command "close".
    event->ignore();
    OnSysCommand(SC_CLOSE);
}

void CColorDialogEx::changeEvent(QEvent *event)
{
    // Maximising or restoring swaps the image of the middle caption button, so the frame is
    // repainted along with the new client layout.
    if (event->type() == QEvent::WindowStateChange) {
        layoutClient();
        OnNcPaint();
    }
    QDialog::changeEvent(event);
}

void CColorDialogEx::resizeEvent(QResizeEvent *event)
{
    layoutClient();
    QDialog::resizeEvent(event);
}

// ---- Colours ----

void CColorDialogEx::SetBorderFrameColor(QRgb color) { m_borderFrameColor = color; }
void CColorDialogEx::SetBorderColor(QRgb color) { m_borderColor = color; }
void CColorDialogEx::SetTitleSelColor(QRgb color) { m_titleSelColor = color; }
void CColorDialogEx::SetTitleColor(QRgb color) { m_titleColor = color; }

// The background is baked into the cached menu bar, whose cache key holds the size alone. The
// bitmap is therefore dropped here, and the next paint renders it again in the new colour.
void CColorDialogEx::SetBackgroundColor(QRgb color)
{
    m_backgroundColor = color;
    m_backgroundBrush = QBrush(QColor(color));
    if (HasMenu()) {
        applyMenuColors();
        m_menuBarWidth = 0;
        m_menuBarBitmap = QPixmap();
    }
    applyControlColors();
}

void CColorDialogEx::SetEditCtrlColor(QRgb color)
{
    m_editCtrlColor = color;
    m_editCtrlBrush = QBrush(QColor(color));
    applyControlColors();
}

void CColorDialogEx::SetColors(QRgb frame, QRgb border, QRgb background, QRgb titleSel, QRgb title, QRgb editCtrl)
{
    m_borderFrameColor = frame;
    m_borderColor = border;
    m_backgroundColor = background;
    m_titleSelColor = titleSel;
    m_titleColor = title;
    m_editCtrlColor = editCtrl;
    // A QColor made from a QRgb ignores the alpha byte, so these fills are opaque whatever the top
    // byte holds.
    m_backgroundBrush = QBrush(QColor(background));
    m_editCtrlBrush = QBrush(QColor(editCtrl));
    if (HasMenu())
        applyMenuColors();
    applyControlColors();
}

void CColorDialogEx::applyMenuColors()
{
    m_menu.SetColor(m_backgroundColor, kMenuHighlightColor);
}

// Edits and lists get the edit brush and the other known kinds the background. An unknown kind
// gets a default QBrush, which paints nothing.
QBrush CColorDialogEx::OnCtlColor(QWidget *, int ctlColor)
{
    switch (ctlColor) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_LISTBOX:
        return m_editCtrlBrush;
    case CTLCOLOR_MSGBOX:
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    case CTLCOLOR_SCROLLBAR:
    case CTLCOLOR_STATIC:
        return m_backgroundBrush;
    default:
        return QBrush();
    }
}

void CColorDialogEx::applyControlColors()
{
    // Controls inherit the client's palette: edits and lists draw on Base, the rest on Window.
    QPalette colors = m_client->palette();
    colors.setBrush(QPalette::Window, OnCtlColor(m_client, CTLCOLOR_DLG));
    colors.setBrush(QPalette::Base, OnCtlColor(m_client, CTLCOLOR_EDIT));
    m_client->setPalette(colors);
    m_client->update();
}

void CColorDialogEx::SetWindowTextW(const QString &text)
{
    setWindowTitle(text);
    // A repaint is enough to show the new text: DrawTitle compares the title with the one its
    // bitmap was made for.
    OnNcPaint();
}

// An action with empty text counts here although barActions leaves it out, so such a menu reserves
// a bar without entries.
bool CColorDialogEx::HasMenu() const
{
    return !m_menu.actions().isEmpty();
}

// ---- Painting ----

void CColorDialogEx::paintEvent(QPaintEvent *event)
{
    if (!HasFrame()) {
        QDialog::paintEvent(event);
        return;
    }
    // Later layers cover earlier ones. Highlighted entries go over the cached menu bar, and the
    // caption covers the one row it shares with the side borders. DrawTitle ends by drawing the
    // buttons in their normal state, so hover and pressed images have to follow it.
    QPainter dc(this);
    if (HasMenu()) {
        DrawMenu(&dc, &m_menu, m_backgroundColor);
        drawMenuBarEntries(&dc);
    }
    DrawBorder(&dc, m_borderColor);
    DrawTitle(&dc, m_titleColor, m_titleSelColor);
    if (HasCaption() && (m_closeState || m_maxState || m_minState))
        DrawSysButton(&dc, m_closeState, m_maxState, m_minState);
}

// Schedules a repaint of the frame alone: the client rectangle is cut out of the region, so
// controls do not redraw when the caption changes. Nothing is painted before the event loop
// delivers the paint event.
void CColorDialogEx::OnNcPaint()
{
    if (!HasFrame())
        return;
    update(QRegion(rect()) - QRegion(GetClientRect()));
}

bool CColorDialogEx::OnNcActivate(bool)
{
    OnNcPaint();
    return true;
}

void CColorDialogEx::OnInitMenu(CNormMenu *)
{
    OnNcPaint();
}

void CColorDialogEx::OnActivateApp(bool active)
{
    if (int(active) == m_appActive)
        return;
    m_appActive = int(active);
    // The caption's fill depends on activation, which is not part of the cache key; with the old
    // bitmap kept, the caption would stay in its former colour.
    dropCaptionCache();
    OnNcPaint();
}

void CColorDialogEx::dropCaptionCache()
{
    m_captionWidth = 0;
    m_captionBitmap = QPixmap();
}

void CColorDialogEx::DrawImage(QPainter *dc, quint32 bitmapId, int x, int y)
{
    const QPixmap image = LoadSkinImage(bitmapId);
    if (!image.isNull())
        dc->drawPixmap(x, y, image);
}

// Lays the buttons out from the right edge leftwards. A button missing from the style takes no
// room, so without a maximise box the minimise button moves into its place. HitTest walks the same
// steps with offsets of its own, and a change to the layout has to be made in both.
void CColorDialogEx::DrawSysButton(QPainter *dc, int close, int max, int min)
{
    static const quint32 closeIds[3] = {kImageCloseNormal, kImageCloseHover, kImageClosePressed};
    static const quint32 maxIds[3] = {kImageMaxNormal, kImageMaxHover, kImageMaxPressed};
    static const quint32 restoreIds[3] = {kImageRestoreNormal, kImageRestoreHover, kImageRestorePressed};
    static const quint32 minIds[3] = {kImageMinNormal, kImageMinHover, kImageMinPressed};
    const quint32 style = FrameStyle();
    int x = width() - kCloseDrawOffset;
    auto draw = [&](const quint32 (&ids)[3], int state) {
        if (const quint32 id = buttonImage(ids, state))
            DrawImage(dc, id, x, 0);
    };
    if (style & kCaptionButtonStyles) {
        draw(closeIds, close);
        x = width() - kSmallDrawOffset;
    }
    if (style & WS_MAXIMIZEBOX) {
        draw(isMaximized() ? restoreIds : maxIds, max);
        x -= kSmallButtonWidth;
    }
    if (style & WS_MINIMIZEBOX)
        draw(minIds, min);
}

void CColorDialogEx::DrawBorder(QPainter *dc, QRgb fill)
{
    const int w = width(), h = height(), fx = FrameWidth(), fy = FrameHeight();
    const QColor fillColor(fill);
    const int sideTop = HasCaption() ? fy + SM_CYSIZE : 0;
    dc->fillRect(QRect(0, sideTop, fx, h), fillColor);
    dc->fillRect(QRect(1, h - fy - 1, w, fy + 1), fillColor);
    dc->fillRect(QRect(w - fx, sideTop, fx, h), fillColor);
    dc->save();
    dc->setPen(QColor(m_borderFrameColor));
    dc->setBrush(Qt::NoBrush);
    // An outline one pixel wide covers one pixel more than the size it is given: in a window of
    // 400 by 300, a rectangle of 399 by 299 reaches column 399 and row 299.
    dc->drawRect(0, 0, w - 1, h - 1);
    dc->restore();
}

// Runs from column 1 to width - 2 and leaves the outline free on both sides. The last row is frame
// height + SM_CYSIZE, directly above the menu bar or the client area.
QRect CColorDialogEx::captionRect() const
{
    return QRect(QPoint(1, 1), QPoint(width() - 2, SM_CYSIZE + FrameHeight()));
}

QPixmap CColorDialogEx::GetIcon() const
{
    const QIcon icon = windowIcon();
    return icon.isNull() ? QPixmap() : icon.pixmap(kCaptionIconSize, kCaptionIconSize);
}

void CColorDialogEx::DrawTitle(QPainter *dc, QRgb inactiveFill, QRgb activeFill)
{
    if (!HasCaption())
        return;
    const QRect caption = captionRect();
    const QString text = windowTitle();
    // The bitmap is reused while size and title are the same, so hovering over the buttons does
    // not render the text again. A change of activation is handled by dropCaptionCache, which sets
    // the stored width to 0.
    const bool cacheValid = m_captionWidth == caption.width() && m_captionHeight == caption.height()
                            && m_captionText == text && !m_captionBitmap.isNull();
    if (!cacheValid && !caption.isEmpty()) {
        // A pixmap of a non-empty size can always be made, so there is no direct-drawing path.
        m_captionBitmap = QPixmap(caption.size());
        m_captionText = text;
        m_captionWidth = caption.width();
        m_captionHeight = caption.height();
        QPainter cache(&m_captionBitmap);
        renderCaption(&cache, caption.size(), text, GetIcon(), m_appActive ? activeFill : inactiveFill);
    }
    if (!m_captionBitmap.isNull())
        dc->drawPixmap(caption.topLeft(), m_captionBitmap);
    // The buttons stay out of the cached bitmap because their images change with the mouse.
    DrawSysButton(dc, 0, 0, 0);
}

void CColorDialogEx::renderCaption(QPainter *dc, const QSize &size, const QString &text, const QPixmap &icon,
                                   QRgb fill)
{
    // The icon and the text share this top offset, which centres a strip of kCaptionTextLift
    // pixels in the band.
    const int top = (size.height() - kCaptionTextLift) / 2;
    dc->fillRect(QRect(QPoint(0, 0), size), QColor(fill));
    if (!icon.isNull())
        dc->drawPixmap(QRect(kCaptionIconLeft, top, kCaptionIconSize, kCaptionIconSize), icon);
    const int textX = icon.isNull() ? kCaptionTextLeft : kCaptionTextLeftWithIcon;
    dc->setFont(m_titleFont);
    dc->setPen(QColor(kCaptionTextColor));
    // The text line starts at `top` as a cell of the title font's height (16); the fonts here have
    // taller lines than that cell, so the line is centred on it and does not run out of the band.
    dc->drawText(QRect(textX, top, size.width() - textX, kTitleFontPixels),
                 Qt::AlignLeft | Qt::AlignVCenter, text);
    // The two top corners are cut with triangles of the outline colour; the right one is placed by
    // the window's width, so it sits one pixel further right than the mirror of the left one.
    const int w = width(), c = kCaptionCorner;
    dc->setPen(QColor(m_borderFrameColor));
    dc->setBrush(QColor(m_borderFrameColor));
    const QPoint left[3] = {QPoint(0, 0), QPoint(0, c), QPoint(c, 0)};
    const QPoint right[3] = {QPoint(w - 1, 0), QPoint(w - 1, c), QPoint(w - 1 - c, 0)};
    dc->drawPolygon(left, 3);
    dc->drawPolygon(right, 3);
}

QSize CColorDialogEx::GetTextExtent(const QString &text) const
{
    return MeasureTextLines(QFontMetrics(font()), text, kTextLineExtra);
}

void CColorDialogEx::EraseBkgnd(QPainter *dc, int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive here, as in a Windows RECT, while QRect's corner points are
    // inclusive: (0, 0, 10, 5) becomes the points (0, 0) and (9, 4), an area of 10 by 5.
    EraseBkgnd(dc, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void CColorDialogEx::EraseBkgnd(QPainter *dc, const QRect &area)
{
    dc->fillRect(area, m_backgroundBrush);
}

void CColorDialogEx::OnPaint(QPainter *dc)
{
    EraseBkgnd(dc, m_client->rect());
}

// ---- Menu bar ----

QRect CColorDialogEx::MenuBarRect() const
{
    const int fx = FrameWidth(), fy = FrameHeight();
    const int top = SM_CYSIZE + fy + 1;
    return QRect(fx, top, width() - fy - fx, SM_CYMENU);
}

// Entry numbers index this filtered list, not the menu's own actions. MenuBarEntryRects,
// menuEntryAt and OpenMenuEntry depend on the same numbering, and renderMenuBar applies the same
// filter while drawing.
QList<QAction *> CColorDialogEx::barActions() const
{
    QList<QAction *> entries;
    for (QAction *action : m_menu.actions()) {
        if (!action->text().left(kMaxMenuText).isEmpty())
            entries.append(action);
    }
    return entries;
}

// Cut to the same length as the drawn text, so boxes and text advance by equal steps.
int CColorDialogEx::barTextWidth(const QString &text) const
{
    return QFontMetrics(font()).horizontalAdvance(text.left(kMaxMenuText));
}

// Each box reaches one spacing to either side of its text, so neighbours touch without a gap. With
// a spacing of 8 and a text of 40, for example, the first box takes offsets 0 to 55 and the next
// starts at 56. The step has to match the one in renderMenuBar, or highlights and clicks would
// drift away from the text.
QList<QRect> CColorDialogEx::MenuBarEntryRects() const
{
    QList<QRect> rects;
    const QRect bar = MenuBarRect();
    const int p = kMenuItemSpacing;
    int x = p;
    for (QAction *action : barActions()) {
        const int w = barTextWidth(action->text());
        rects.append(QRect(bar.left() + x - p, bar.top(), w + 2 * p, bar.height()));
        x += 2 * p + w;
    }
    return rects;
}

void CColorDialogEx::DrawMenu(QPainter *dc, CNormMenu *barMenu, QRgb background)
{
    const QRect bar = MenuBarRect();
    if (bar.isEmpty())
        return;
    // Rendered again when the size changes or the bitmap has been dropped. Highlights are not part
    // of it; drawMenuBarEntries paints them on top at every paint.
    if (m_menuBarWidth != bar.width() || m_menuBarHeight != bar.height() || m_menuBarBitmap.isNull()) {
        m_menuBarBitmap = QPixmap(bar.size());
        m_menuBarWidth = bar.width();
        m_menuBarHeight = bar.height();
        QPainter cache(&m_menuBarBitmap);
        renderMenuBar(&cache, bar.size(), barMenu, background);
    }
    dc->drawPixmap(bar.topLeft(), m_menuBarBitmap);
}

// Draws in the bitmap's own coordinates, so x starts at the spacing instead of the bar's left
// edge. The bottom line is filled after the background, which would otherwise cover it.
void CColorDialogEx::renderMenuBar(QPainter *dc, const QSize &size, CNormMenu *barMenu, QRgb background)
{
    const int p = kMenuItemSpacing, y = kMenuBarTextTop;
    dc->fillRect(QRect(QPoint(0, 0), size), QColor(background));
    dc->fillRect(QRect(0, size.height() - 1, size.width(), 1), QColor(kMenuBarBottomLine));
    dc->setFont(font());
    dc->setPen(QColor(kMenuText));
    int x = p;
    for (QAction *action : barMenu->actions()) {
        const QString text = action->text().left(kMaxMenuText);
        if (text.isEmpty())
            continue;
        const int w = barTextWidth(text);
        dc->drawText(QRect(x, y, w, size.height() - 2 * y),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
        x += 2 * p + w;
    }
}

void CColorDialogEx::drawMenuBarEntries(QPainter *dc)
{
    const QList<QAction *> entries = barActions();
    const QList<QRect> rects = MenuBarEntryRects();
    dc->setPen(QColor(kMenuText));
    for (int i = 0; i < entries.size(); ++i) {
        // Ordinary entries are already in the cached bar. An entry that is both open and under the
        // mouse is drawn as selected, not as hot.
        if (i != m_selectedEntry && i != m_hotEntry)
            continue;
        vk::DRAWITEMSTRUCT dis;
        dis.dc = dc;
        dis.rcItem = rects[i];
        dis.itemID = int(CNormMenu::ItemId(entries[i]));
        dis.itemData = CNormMenu::ItemData(entries[i]);
        dis.itemState = i == m_selectedEntry ? vk::ODS_SELECTED : vk::ODS_HOTLIGHT;
        // An entry without item data is left as the cached bar shows it.
        if (dis.itemData)
            OnDrawItem(0, &dis);
    }
}

// Control id 0 stands for a menu in the Windows owner-draw convention; requests with another id
// are left alone.
void CColorDialogEx::OnMeasureItem(int controlId, vk::menu::MEASUREITEMSTRUCT *mis)
{
    if (controlId == 0)
        m_menu.MeasureItem(mis, nullptr);
}

void CColorDialogEx::OnDrawItem(int controlId, vk::DRAWITEMSTRUCT *dis)
{
    if (controlId == 0)
        m_menu.DrawItem(dis, dis->dc);
}

int CColorDialogEx::menuEntryAt(const QPoint &windowPos) const
{
    const QList<QRect> rects = MenuBarEntryRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(windowPos))
            return i;
    }
    return -1;
}

// Returns true only when a drop-down was opened. An entry without one is triggered like a button,
// and an index outside the list, such as the -1 from menuEntryAt, does nothing.
bool CColorDialogEx::OpenMenuEntry(int index)
{
    const QList<QAction *> entries = barActions();
    if (index < 0 || index >= entries.size())
        return false;
    QMenu *popup = entries[index]->menu();
    if (!popup) {
        entries[index]->trigger();
        return false;
    }
    g_bSysMenu = 0;
    // Set before OnInitMenu, whose repaint then shows the entry as selected while its drop-down is
    // open.
    m_selectedEntry = index;
    OnInitMenu(&m_menu);
    // The connection is single-shot because one is made at every opening; lasting ones would pile
    // up on the same popup. popup() returns at once, so the selection has to be cleared by this
    // signal and not after the call.
    connect(popup, &QMenu::aboutToHide, this, [this] {
        m_selectedEntry = -1;
        m_hotEntry = -1;
        OnNcPaint();
    }, Qt::SingleShotConnection);
    const QRect entry = MenuBarEntryRects().at(index);
    popup->popup(mapToGlobal(QPoint(entry.left(), entry.bottom() + 1)));
    return true;
}

// ---- Hit testing ----

QRect CColorDialogEx::screenRect() const
{
    // Mapping the origin also works for a child-style dialog, whose geometry() would be relative
    // to its parent.
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

// Works in screen coordinates and refines the code it is given, and only within the caption band.
// Points above or below the band keep their code; the lower part of the band, under the button
// row, is caption whatever the code was.
int CColorDialogEx::HitTest(int defaultHit, int x, int y) const
{
    const QRect window = screenRect();
    const int top = window.top(), right = window.left() + window.width();
    if (y < top || y > top + FrameHeight() + SM_CYSIZE - 1)
        return defaultHit;
    if (y > top + kButtonRowBottom)
        return HTCAPTION;
    const quint32 style = FrameStyle();
    int e = right - kCloseHitLeft;
    if (style & kCaptionButtonStyles) {
        // Both bounds are exclusive: with limits of 500 and 530, for example, columns 501 to 529
        // hit the button.
        if (e < x && x < right - kCloseHitRight)
            return HTCLOSE;
        e = right - kSmallHitLeft;
    }
    if (style & WS_MAXIMIZEBOX) {
        if (e < x && x < e + kSmallButtonWidth)
            return HTMAXBUTTON;
        e -= kSmallButtonWidth;
    }
    if ((style & WS_MINIMIZEBOX) && e < x && x < e + kSmallButtonWidth)
        return HTMINBUTTON;
    // A button code from the caller that matches no button of this style is turned into caption,
    // so a press there drags the window.
    if (defaultHit == HTCLOSE || defaultHit == HTMAXBUTTON || defaultHit == HTMINBUTTON)
        return HTCAPTION;
    return defaultHit;
}

// Works in window coordinates and knows nothing of the caption buttons. The frame is tested before
// the caption, so the topmost rows resize the window instead of moving it. Without a sizing frame
// the border gives one neutral code, which starts no drag.
int CColorDialogEx::SystemHitTest(const QPoint &p) const
{
    if (!rect().contains(p))
        return HTNOWHERE;
    const int w = width(), h = height(), fx = FrameWidth(), fy = FrameHeight();
    const bool left = p.x() < fx, right = p.x() >= w - fx, top = p.y() < fy, bottom = p.y() >= h - fy;
    if (left || right || top || bottom) {
        if (!(FrameStyle() & WS_THICKFRAME))
            return HTBORDER;
        // The grip lengthens the corners along the frame without making it thicker. With a frame
        // of 4 and a grip of 16, for example, the point (10, 2) is the top left corner, while (10,
        // 10) is no longer on the frame.
        const int grip = kResizeCornerGrip;
        const bool nearLeft = p.x() < grip, nearRight = p.x() >= w - grip;
        const bool nearTop = p.y() < grip, nearBottom = p.y() >= h - grip;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        return left ? HTLEFT : right ? HTRIGHT : top ? HTTOP : HTBOTTOM;
    }
    if (HasCaption() && p.y() <= fy + SM_CYSIZE) {
        const bool iconBox = (FrameStyle() & WS_SYSMENU) && !GetIcon().isNull() && p.x() < fx + SM_CYSIZE;
        return iconBox ? HTSYSMENU : HTCAPTION;
    }
    if (HasMenu() && p.y() < GetClientRect().top())
        return HTMENU;
    return HTCLIENT;
}

// The system code is found first and passed on as the default. HitTest can then put a button over
// the top sizing edge, and where no button lies in the button row the edge still counts.
int CColorDialogEx::hitAt(const QPoint &windowPos) const
{
    const int systemHit = SystemHitTest(windowPos);
    if (!HasCaption())
        return systemHit;
    const QPoint global = mapToGlobal(windowPos);
    return HitTest(systemHit, global.x(), global.y());
}

// ---- Mouse ----

void CColorDialogEx::setButtonStates(int close, int max, int min)
{
    // Mouse moves arrive continually; without this test each of them would repaint the button
    // strip.
    if (close == m_closeState && max == m_maxState && min == m_minState)
        return;
    m_closeState = close;
    m_maxState = max;
    m_minState = min;
    update(QRect(0, 0, width(), kCaptionButtonHeight));
}

// With no button held, the one under the mouse shows hover. With one held, it shows pressed again
// when the mouse comes back to it, and a different button does not react. Away from the buttons
// all three turn normal, but the held one stays remembered for the release.
void CColorDialogEx::trackButtonHover(int hit)
{
    const int number = buttonNumber(hit);
    if (number == 0) {
        setButtonStates(0, 0, 0);
        return;
    }
    int state;
    if (m_pressedButton == 0)
        state = 1;
    else if (m_pressedButton == number)
        state = 2;
    else
        return;
    // Only the button under the mouse is lit; the others show normal.
    setButtonStates(number == 3 ? state : 0, number == 2 ? state : 0, number == 1 ? state : 0);
}

void CColorDialogEx::pressCaptionButton(int hit)
{
    // A press elsewhere stores 0 and so forgets an earlier press whose release did not arrive.
    m_pressedButton = buttonNumber(hit);
    if (m_pressedButton)
        setButtonStates(hit == HTCLOSE ? 2 : m_closeState, hit == HTMAXBUTTON ? 2 : m_maxState,
                        hit == HTMINBUTTON ? 2 : m_minState);
}

// A button acts only when press and release fall on the same one. The pressed number is cleared
// before the action, so the hover update at the end starts from a state with nothing held. That
// update still touches the dialog, so a close handler must not delete it directly.
void CColorDialogEx::releaseCaptionButton(int hit)
{
    const int pressed = m_pressedButton;
    m_pressedButton = 0;
    if (hit == HTCLOSE && pressed == 3)
        OnSysClose();
    else if (hit == HTMAXBUTTON && pressed == 2)
        toggleMaximised();
    else if (hit == HTMINBUTTON && pressed == 1)
        showMinimized();
    trackButtonHover(hit);
}

void CColorDialogEx::toggleMaximised()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CColorDialogEx::mousePressEvent(QMouseEvent *event)
{
    if (!HasFrame()) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The click that ends a move or size by command is used up here and does not also press a
    // button or open a menu.
    if (m_commandDrag) {
        endCommandDrag();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int hit = hitAt(pos);
    if (event->button() == Qt::RightButton) {
        if (hit == HTCAPTION || hit == HTSYSMENU)
            showSystemMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressCaptionButton(hit);
    if (hit == HTSYSMENU)
        showSystemMenu(mapToGlobal(QPoint(FrameWidth(), FrameHeight() + SM_CYSIZE + 1)));
    else if (hit == HTMENU)
        OpenMenuEntry(menuEntryAt(pos));
    else if (hit == HTCAPTION || resizeEdges(hit))
        beginDrag(event, hit);
}

void CColorDialogEx::mouseReleaseEvent(QMouseEvent *event)
{
    if (!HasFrame()) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragHit = 0;
    m_dragging = false;
    const QPoint pos = event->position().toPoint();
    // A release below the caption and menu area abandons the press: hold the close button, let go
    // over the controls, and the dialog stays open.
    if (pos.y() < GetClientRect().top())
        releaseCaptionButton(hitAt(pos));
    else
        m_pressedButton = 0;
}

void CColorDialogEx::mouseMoveEvent(QMouseEvent *event)
{
    if (!HasFrame()) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    // A running drag takes precedence over hover tracking. A drag started by command has no button
    // held, which is why its flag is accepted in place of the left button.
    if (m_dragHit && (m_commandDrag || (event->buttons() & Qt::LeftButton))) {
        continueDrag(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int hit = hitAt(pos);
    trackButtonHover(hit);
    const int entry = hit == HTMENU ? menuEntryAt(pos) : -1;
    // Repaints the bar only when the hot entry changes, not at every move along the same entry.
    if (entry != m_hotEntry) {
        m_hotEntry = entry;
        update(MenuBarRect());
    }
    const Qt::Edges edges = resizeEdges(hit);
    if (edges)
        setCursor(resizeCursor(edges));
    else
        unsetCursor();
}

void CColorDialogEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!HasFrame() || event->button() != Qt::LeftButton) {
        QDialog::mouseDoubleClickEvent(event);
        return;
    }
    const int hit = hitAt(event->position().toPoint());
    // The hit code travels in the low four bits, as Windows sends it: 0xF030 for maximise with
    // caption code 2 gives 0xF032, and OnSysCommand masks it back to 0xF030.
    if (hit == HTCAPTION && (FrameStyle() & WS_MAXIMIZEBOX))
        OnSysCommand((isMaximized() ? SC_RESTORE : SC_MAXIMIZE) | quint32(HTCAPTION));
}

void CColorDialogEx::leaveEvent(QEvent *event)
{
    setButtonStates(0, 0, 0);
    if (m_hotEntry != -1) {
        m_hotEntry = -1;
        update(MenuBarRect());
    }
    QDialog::leaveEvent(event);
}

void CColorDialogEx::keyPressEvent(QKeyEvent *event)
{
    // Handled before everything else, since QDialog would take Escape as a request to cancel.
    // Escape puts the window back where the drag began; Return keeps it where it is.
    if (m_commandDrag && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return)) {
        if (event->key() == Qt::Key_Escape)
            setGeometry(m_dragStartGeometry);
        endCommandDrag();
        return;
    }
    // Alt+Space opens the system menu below the caption's left end; Alt+F4 is the command "close".
    if (HasCaption() && event->modifiers() == Qt::AltModifier) {
        if (event->key() == Qt::Key_Space) {
            showSystemMenu(mapToGlobal(QPoint(FrameWidth(), FrameHeight() + SM_CYSIZE + 1)));
            return;
        }
        if (event->key() == Qt::Key_F4) {
            OnSysCommand(SC_CLOSE);
            return;
        }
    }
    // Alt with an entry's mnemonic letter opens that entry, as the system's menu bar does.
    if (HasMenu() && (event->modifiers() & Qt::AltModifier)) {
        const QList<QAction *> entries = barActions();
        for (int i = 0; i < entries.size(); ++i) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(entries[i]->text());
            // For a text such as "File(&F)" Qt gives the sequence Alt+F, and its key part F is
            // compared with the pressed key. A text without a mnemonic gives an empty sequence and
            // is passed over.
            if (!mnemonic.isEmpty() && (mnemonic[0].key() == Qt::Key(event->key()))) {
                OpenMenuEntry(i);
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

// Records only the starting point; the window does not move yet. Resizing needs the sizing frame,
// and a maximised window is not moved. When either test fails m_dragHit is left alone, and later
// moves count as hovering.
void CColorDialogEx::beginDrag(QMouseEvent *event, int hit)
{
    const bool resizing = resizeEdges(hit) != Qt::Edges();
    if ((resizing && !(FrameStyle() & WS_THICKFRAME)) || (!resizing && isMaximized()))
        return;
    m_dragHit = hit;
    m_dragStartGlobal = event->globalPosition().toPoint();
    m_dragStartGeometry = geometry();
    m_dragging = false;
}

void CColorDialogEx::continueDrag(QMouseEvent *event)
{
    const QPoint delta = event->globalPosition().toPoint() - m_dragStartGlobal;
    const Qt::Edges edges = resizeEdges(m_dragHit);
    if (!m_dragging) {
        // Small movements are ignored, so a click or double click with a slightly unsteady hand
        // does not shift the window.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // The platform moves or resizes the window itself where it can; elsewhere we follow the mouse.
        QWindow *window = isWindow() ? windowHandle() : nullptr;
        if (window && (edges ? window->startSystemResize(edges) : window->startSystemMove())) {
            // The platform has taken over; clearing the code keeps later moves from dragging the
            // window a second time.
            m_dragHit = 0;
            return;
        }
    }
    // Position and size are worked out from the starting geometry and the whole distance, not from
    // the previous move, so rounding and clamping do not add up. The size stops at the minimum
    // hint, or at 120 by 60 where the hint is smaller.
    if (edges)
        setGeometry(resizedGeometry(m_dragStartGeometry, edges, delta, minimumSizeHint().expandedTo(QSize(120, 60))));
    else
        move(m_dragStartGeometry.topLeft() + delta);
}

void CColorDialogEx::showSystemMenu(const QPoint &globalPos)
{
    // The system menu keeps the platform's look: it is marked so the drop-down skin passes it by.
    // Every entry, the window's own appended ones too, is a system command for OnSysCommand.
    const quint32 style = FrameStyle();
    const bool maximised = isMaximized(), minimised = isMinimized();
    QMenu systemMenu(this);
    CVeneerkitApp::MarkSystemMenu(&systemMenu);
    auto add = [&](quint32 command, const QString &text, bool enabled) {
        QAction *entry = systemMenu.addAction(text);
        // The command number rides in the action's data and is read back after exec(), so the
        // entries need no slots of their own.
        entry->setData(command);
        entry->setEnabled(enabled);
    };
    add(SC_RESTORE, QStringLiteral("还原(&R)"), maximised || minimised);
    add(SC_MOVE, QStringLiteral("移动(&M)"), !maximised);
    add(SC_SIZE, QStringLiteral("大小(&S)"), (style & WS_THICKFRAME) && !maximised);
    add(SC_MINIMIZE, QStringLiteral("最小化(&N)"), (style & WS_MINIMIZEBOX) && !minimised);
    add(SC_MAXIMIZE, QStringLiteral("最大化(&X)"), (style & WS_MAXIMIZEBOX) && !maximised);
    systemMenu.addSeparator();
    add(SC_CLOSE, QStringLiteral("关闭(&C)\tAlt+F4"), true);
    for (const SystemMenuItem &extra : m_systemMenuExtras) {
        if (extra.separator)
            systemMenu.addSeparator();
        else
            add(extra.command, extra.text, true);
    }
    g_bSysMenu = 1;
    // Blocks in a nested event loop until an entry is chosen or the menu is dismissed, which gives
    // a null action. The command runs after the flag is back at 0, so work it starts does not see
    // the system menu as open.
    QAction *chosen = systemMenu.exec(globalPos);
    g_bSysMenu = 0;
    if (chosen)
        OnSysCommand(chosen->data().toUInt());
}

// A move or size chosen as a command (system menu, keyboard): the window follows the mouse without
// a button held, and the next click ends it.
void CColorDialogEx::beginCommandDrag(int hit)
{
    if (isMaximized() || isMinimized())
        return;
    m_dragHit = hit;
    // Taking the present cursor position as the start makes the first distance zero, so the window
    // does not jump to the mouse.
    m_dragStartGlobal = QCursor::pos();
    m_dragStartGeometry = geometry();
    // Starting as already dragging skips both the distance threshold and the hand-over to the
    // platform in continueDrag.
    m_dragging = true;
    m_commandDrag = true;
    if (resizeEdges(hit))
        setCursor(resizeCursor(resizeEdges(hit)));
    else
        setCursor(Qt::SizeAllCursor);
    // The grab brings in moves outside the window too, which following the mouse without a held
    // button depends on; endCommandDrag has to release it.
    grabMouse();
}

void CColorDialogEx::endCommandDrag()
{
    m_commandDrag = false;
    m_dragHit = 0;
    m_dragging = false;
    unsetCursor();
    releaseMouse();
}

// ---- Message boxes ----

int CColorDialogEx::MessageBoxW(const QString &text, quint32 captionId, quint32 type, DLG_LANGUAGE language)
{
    // The caption by id, then the box of this dialog's variant.
    return MessageBoxW(text, LoadResourceString(captionId), type, language);
}

int CColorDialogEx::MessageBoxW(const QString &text, const QString &caption, quint32 type, DLG_LANGUAGE language)
{
    // A null caption becomes a null pointer, while an empty but non-null one is passed on as a
    // caption, so the message box code can tell the two apart.
    return RunMessageBox<CMessageBox>(text, caption.isNull() ? nullptr : &caption, type, language);
}
