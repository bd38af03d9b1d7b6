#pragma once

// CColorDialogEx: the skinned dialog. A top-level dialog with a caption is a frameless window that
// paints its own caption band, caption buttons, borders and menu bar in its outer band, answers the
// mouse there (HitTest) and moves, resizes, minimises, maximises, restores and closes itself through
// the platform. A dialog without caption or border (a page inside another window) is plain.
//
// Controls go into ClientArea(): it covers the client rectangle (the window less caption, menu bar
// and borders), so their coordinates are client coordinates, and it carries the dialog's background
// and control colours. The dialog's own menu, if any, is built in GetMenu() before the dialog is
// first shown.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/NormMenu.h"
#include "veneerkit/skin/WindowsCodes.h"   // the style bits and control-colour kinds of this interface

#include <QBrush>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRgb>

// 1 while the menu being opened is the system menu; the drop-down skin leaves such menus alone.
extern VENEERKIT_API int g_bSysMenu;

// The language of the message boxes' button captions.
enum DLG_LANGUAGE : int {   // any other value acts as LANGUAGE_DEFAULT
    LANGUAGE_DEFAULT = 0,   // the captions of the dialog template
    LANGUAGE_ENGLISH = 1,
    LANGUAGE_CHINESE = 2,
};

class VENEERKIT_API CColorDialogEx : public QDialog
{
    Q_OBJECT
public:
    CColorDialogEx(quint32 templateId, QWidget *parent = nullptr);
    CColorDialogEx(const QString &templateName, QWidget *parent = nullptr);
    ~CColorDialogEx() override;

    quint32 TemplateId() const { return m_templateId; }
    QString TemplateName() const { return m_templateName; }

    // ---- Window style (vk::theme::WS_*); set it before the dialog is first shown ----
    quint32 GetStyle() const { return m_liveStyle; }
    void SetWindowStyle(quint32 style);
    void ModifyStyle(quint32 remove, quint32 add);
    // The style read at initialisation (all bits set before), and the one every frame computation
    // uses: the saved one, or the live one while nothing is saved yet.
    quint32 SavedStyle() const { return m_savedStyle; }
    quint32 FrameStyle() const;
    bool HasCaption() const;
    bool HasFrame() const;
    int FrameWidth() const;    // fx
    int FrameHeight() const;   // fy

    // ---- Client area ----
    QWidget *ClientArea() const { return m_client; }
    QRect GetClientRect() const;   // in window coordinates
    QRect MapDialogRect(const QRect &dialogUnits) const;
    static QFont DialogFont();

    // ---- Running ----
    // Runs OnInitDialog once (showing the dialog does it too).
    void InitDialog();
    bool IsInitialised() const { return m_initialised; }
    int DoModal();
    void EndDialog(int result);
    // Dialog data exchange: false moves the members into the controls, true reads them back.
    bool UpdateData(bool saveAndValidate = true);
    void accept() override;
    void reject() override;

    // ---- Colours ----
    void SetBorderFrameColor(QRgb color);
    void SetBorderColor(QRgb color);
    void SetTitleSelColor(QRgb color);
    void SetTitleColor(QRgb color);
    void SetBackgroundColor(QRgb color);
    void SetEditCtrlColor(QRgb color);
    void SetColors(QRgb frame, QRgb border, QRgb background, QRgb titleSel, QRgb title, QRgb editCtrl);
    QRgb BorderFrameColor() const { return m_borderFrameColor; }
    QRgb BorderColor() const { return m_borderColor; }
    QRgb BackgroundColor() const { return m_backgroundColor; }
    QRgb TitleSelColor() const { return m_titleSelColor; }
    QRgb TitleColor() const { return m_titleColor; }
    QRgb EditCtrlColor() const { return m_editCtrlColor; }

    void SetWindowTextW(const QString &text);
    CNormMenu *GetMenu() { return &m_menu; }
    bool HasMenu() const;

    // A system command (vk::theme::SC_*, low four bits ignored): restore, minimise, maximise, move
    // and size act on the window, close calls OnSysClose, anything else does nothing. Every entry of
    // the system menu comes here with its command value.
    virtual void OnSysCommand(quint32 command);
    // Appends an entry (or a separator) to the window's system menu, after the platform's entries;
    // choosing it calls OnSysCommand(command). Give values below 0xF000 (the platform's own) with the
    // low four bits clear, since overrides compare the masked value (the About entry is 0x10).
    void AppendSystemMenuItem(quint32 command, const QString &text);
    void AppendSystemMenuSeparator();
    // The brush a control of that kind is painted on.
    virtual QBrush OnCtlColor(QWidget *control, int ctlColor);

    // ---- Overridable frame operations ----
    virtual bool IsActive() const { return m_appActive != 0; }
    virtual void DrawSysButton(QPainter *dc, int closeState, int maxState, int minState);
    virtual void DrawBorder(QPainter *dc, QRgb fill);
    virtual void DrawTitle(QPainter *dc, QRgb inactiveFill, QRgb activeFill);
    virtual void DrawMenu(QPainter *dc, CNormMenu *barMenu, QRgb background);
    virtual void DrawImage(QPainter *dc, quint32 bitmapId, int x, int y);
    virtual QPixmap GetIcon() const;
    virtual QSize GetTextExtent(const QString &text) const;
    virtual void EraseBkgnd(QPainter *dc, int left, int top, int right, int bottom);
    virtual void EraseBkgnd(QPainter *dc, const QRect &rect);
    virtual void OnNcPaint();
    virtual bool OnNcActivate(bool active);
    virtual void OnInitMenu(CNormMenu *initMenu);
    virtual void OnActivateApp(bool active);
    virtual void OnMeasureItem(int controlId, vk::menu::MEASUREITEMSTRUCT *mis);
    virtual void OnDrawItem(int controlId, vk::DRAWITEMSTRUCT *dis);
    virtual int MessageBoxW(const QString &text, quint32 captionId, quint32 type = 0,
                            DLG_LANGUAGE language = LANGUAGE_DEFAULT);
    virtual int MessageBoxW(const QString &text, const QString &caption, quint32 type = 0,
                            DLG_LANGUAGE language = LANGUAGE_DEFAULT);
    virtual void OnSysClose();
    // A command of the dialog's menu was chosen; emits menuCommand.
    virtual void OnMenuCommand(quint32 id);

    // The pictures a caption button shows now: 0 normal, 1 hover, 2 pressed.
    int CloseState() const { return m_closeState; }
    int MaxState() const { return m_maxState; }
    int MinState() const { return m_minState; }
    int PressedButton() const { return m_pressedButton; }
    // The bar entries' rectangles (window coordinates), in menu order; empty texts get none.
    QList<QRect> MenuBarEntryRects() const;
    QRect MenuBarRect() const;
    int SelectedMenuEntry() const { return m_selectedEntry; }
    // Opens the drop-down of a bar entry (as a click on it does); false when it has none.
    bool OpenMenuEntry(int index);

signals:
    void menuCommand(quint32 id);

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(bool saveAndValidate);
    // Paints the client area; the default erases it.
    virtual void OnPaint(QPainter *dc);
    // Which frame part is at a screen point, given what the system's own layout says (defaultHit).
    int HitTest(int defaultHit, int x, int y) const;
    // The system's answer for a point in window coordinates.
    int SystemHitTest(const QPoint &windowPos) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The caption cache, kept across paintings while size, text and activation stay.
    QPixmap m_captionBitmap;
    QString m_captionText;
    int m_captionWidth = 0;
    int m_captionHeight = 0;
    QPixmap m_menuBarBitmap;
    int m_menuBarWidth = 0;
    int m_menuBarHeight = 0;

private:
    class ClientWidget;
    friend class ClientWidget;

    void construct();
    void applyWindowFlags();
    void layoutClient();
    void applyControlColors();
    void applyMenuColors();
    void dropCaptionCache();
    QRect captionRect() const;
    void renderCaption(QPainter *dc, const QSize &size, const QString &text, const QPixmap &icon,
                       QRgb fill);
    void renderMenuBar(QPainter *dc, const QSize &size, CNormMenu *barMenu, QRgb background);
    QList<QAction *> barActions() const;
    int barTextWidth(const QString &text) const;
    int menuEntryAt(const QPoint &windowPos) const;
    QRect screenRect() const;
    void drawMenuBarEntries(QPainter *dc);
    void setButtonStates(int close, int max, int min);
    void trackButtonHover(int hit);
    void pressCaptionButton(int hit);
    void releaseCaptionButton(int hit);
    void beginDrag(QMouseEvent *event, int hit);
    void continueDrag(QMouseEvent *event);
    void showSystemMenu(const QPoint &globalPos);
    void restoreWindow();
    void beginCommandDrag(int hit);
    void endCommandDrag();
    void toggleMaximised();
    int hitAt(const QPoint &windowPos) const;

    quint32 m_templateId = 0;
    QString m_templateName;

    QRgb m_borderFrameColor;
    QRgb m_borderColor;
    QRgb m_backgroundColor;
    QRgb m_titleSelColor;
    QRgb m_titleColor;
    QRgb m_editCtrlColor;
    QBrush m_backgroundBrush;
    QBrush m_editCtrlBrush;
    QFont m_titleFont;
    quint32 m_savedStyle;
    int m_appActive = 1;
    int m_pressedButton = 0;
    CNormMenu m_menu;

    quint32 m_liveStyle;
    bool m_initialised = false;
    QWidget *m_client = nullptr;
    int m_closeState = 0, m_maxState = 0, m_minState = 0;
    int m_hotEntry = -1;
    int m_selectedEntry = -1;
    // A press on the caption or a border: moving the mouse then moves or resizes the window.
    int m_dragHit = 0;
    QPoint m_dragStartGlobal;
    QRect m_dragStartGeometry;
    bool m_dragging = false;
    // A move or size given as a system command: the window follows the mouse until a click.
    bool m_commandDrag = false;
    struct SystemMenuItem {
        bool separator;
        quint32 command;
        QString text;
    };
    QList<SystemMenuItem> m_systemMenuExtras;
};
