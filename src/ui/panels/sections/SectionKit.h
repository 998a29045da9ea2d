#pragma once

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QTextEdit>

// The small building blocks the panel's sections share: labels in a colour of the design
// system, the accent-filled button, buttons that show one symbol, and copying text.

// Plain text in a colour of the design system, resolved for the scheme of the window it is in.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    ToneLabel(const QString &text, const ThemeColor &color, QWidget *parent = nullptr);

    void setTone(const ThemeColor &color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    ThemeColor m_color;
};

// Plain text in the muted colour of secondary lines; a display length of it (DisplayText).
QLabel *mutedLabel(const QString &text, QWidget *parent);
// A muted note in the caption style that wraps between words.
QLabel *captionLabel(const QString &text, QWidget *parent);
// Plain text in a size, weight and face of the type scale; a display length of it.
QLabel *textLabel(const QString &text, Theme::TextSize size, Theme::TextWeight weight, Theme::TextFace face,
                  QWidget *parent);
// Plain text in one of the desktop's named styles, at the style's own weight or at the one given.
QLabel *textLabel(const QString &text, Theme::NamedStyle style, QWidget *parent);
QLabel *textLabel(const QString &text, Theme::NamedStyle style, Theme::TextWeight weight, QWidget *parent);

// Plain text that wraps between words with room added between its lines, which a label cannot
// give; in the colour of labels, optionally selectable. As tall as its text at any width.
class SpacedText : public QTextEdit
{
    Q_OBJECT

public:
    SpacedText(const QFont &font, double lineSpacing, bool selectable, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    double lineSpacing() const { return m_lineSpacing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The text never scrolls: the wheel scrolls what holds it.
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyPalette();

    QString m_text;
    double m_lineSpacing;
};

// The prominent button: white text on the accent colour.
class ProminentButton : public QPushButton
{
    Q_OBJECT

public:
    // The control size: large stands 3 points more above and below its title, and 4 more beside it.
    enum class Size
    {
        regular,
        large,
    };

    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);
    ProminentButton(const QString &text, Size size, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Size m_size = Size::regular;
};

// A button without chrome that shows one system symbol in a colour of the design system.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    SymbolButton(const QString &symbol, const ThemeColor &color, double side, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol, const ThemeColor &color);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    ThemeColor m_color;
    double m_side;
};

// A standard push button whose label is one system symbol in the button's text colour.
class SymbolPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SymbolPushButton(const QString &symbol, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// A vertical scroll area without a frame that is as tall as its content, up to a limit.
class BoundedScroll : public QScrollArea
{
    Q_OBJECT

public:
    BoundedScroll(QWidget *content, int limit, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_limit;
};

// A hairline between parts of a panel, faint in either scheme.
class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A thin progress bar from 0 to 1 in a colour of the design system.
class ProgressBar : public QWidget
{
    Q_OBJECT

public:
    ProgressBar(const ThemeColor &color, QWidget *parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColor m_color;
    double m_value = 0;
};

class QLayout;
class QVBoxLayout;

namespace SectionKit {

// The two faces of a section that lists what access to a desktop service allows: the gate (the
// service's hint, wrapped, and a button that asks for access) and the list (a line for when it is
// empty, then the rows in a scroll up to a height). Both go into the section's layout; the
// section shows one of them.
struct GatedList
{
    QWidget *gate = nullptr;
    QLabel *message = nullptr;
    QPushButton *enable = nullptr;
    QWidget *listed = nullptr;
    // The list's own layout, for what a section adds below the rows.
    QVBoxLayout *list = nullptr;
    QLabel *empty = nullptr;
    QWidget *rowsHolder = nullptr;
    QVBoxLayout *rows = nullptr;
    BoundedScroll *scroll = nullptr;

    // The gate without access, the list with it.
    void showAccess(bool access) const;
    // The rows were replaced: their holder takes its new size and the scroll follows.
    void rowsReplaced() const;
};
// Builds both faces into the section's layout, the list's scroll at most `listLimit` high.
GatedList gatedList(QWidget &section, QVBoxLayout &layout, const QString &enableText,
                    const QString &emptyText, int listLimit);

// Whether the widget is drawn in the dark scheme, judged by its window colour.
bool isDark(const QWidget &widget);
ColorScheme scheme(const QWidget &widget);

// Takes every row out of the layout; the row widgets go once control returns to the event loop,
// since the click that asked for the change may still run inside one of them.
void clearRows(QLayout &rows);

// A tool tip that shows the text exactly as it is, also where it looks like markup.
QString plainToolTip(const QString &text);

// Empties the clipboard and puts the text on it as plain text only.
void copy(const QString &text);

// The user's locale for dates and day names; the C locale has no names, so English stands in.
QLocale displayLocale();
// The instant in this computer's time zone as the user's locale writes an abbreviated date and a
// short time ("Sep 10, 2026, 4:09 PM" in English).
QString abbreviatedDateTime(const QDateTime &instant);
// The day as the user's locale writes an abbreviated date ("Sep 10, 2026" in English).
QString abbreviatedDate(const QDate &day);

// A whole number as text: the value truncated toward zero, held within the 64-bit range.
QString whole(double value);
// The value held within the 64-bit range and truncated toward zero; 0 for not-a-number.
qint64 truncated(double value);

} // namespace SectionKit
