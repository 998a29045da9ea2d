#pragma once

#include "model/dock/DockLayout.h"
#include "platform/ColorSchemePreference.h"
#include "ui/shell/ShellCommand.h"
#include "ui/theme/PressFeedback.h"

#include <QList>
#include <QRectF>
#include <QUuid>
#include <QWidget>
#include <optional>

class AppStore;

// What drops down under the status item: a header with the summary and the settings button,
// the layout buttons, the profiles, the widgets that failed to load and the action rows. The
// layout and profile buttons change the store themselves; everything else is asked of the owner
// through perform(). Redraws whenever the store changes. Its drawn controls show tool tips and
// are offered to screen readers as buttons, among its texts; the settings, layout and profile
// buttons shrink while pressed, the rows fill while the pointer is over them.
class MenuBarPanelView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double panelWidth = 312;
    static constexpr double cornerRadius = 14;

    explicit MenuBarPanelView(AppStore &store, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Reduced motion changes how a pressed button comes back up.
    void setReduceMotion(bool reduceMotion) { m_press->setReduceMotion(reduceMotion); }
    // How far a control is shrunk now: 1 at rest.
    double pressScale(int index) const;
    // Where the control that asks for the command was laid out (the gear for the settings, else
    // its row); empty when the panel offers no such control.
    QRectF commandFrame(ShellCommand command) const;
    // Where a layout's button was laid out.
    QRectF layoutFrame(DockLayout layout) const;

    // The drawn controls, in the order they are laid out: for tool tips and screen readers.
    int controlCount() const { return int(m_targets.size()); }
    QRectF controlFrame(int index) const;
    // What the control does, in a few words; empty for an index that names none.
    QString controlName(int index) const;
    // Acts as a click on the control would.
    void pressControl(int index);
    // The control held down by the pointer, -1 for none.
    int pressedControl() const;

    // What a screen reader reads, in the order it is laid out: the texts (title, summary,
    // message, headings, the layout's description, the failed widgets) and the controls.
    struct Readable
    {
        QRectF rect;
        QString name;
        // The control's index, -1 for a text.
        int control = -1;
        // A layout or profile button, checked when it is the current one.
        bool checkable = false;
        bool checked = false;
    };
    int readableCount() const { return int(m_reading.size()); }
    Readable readable(int index) const;

Q_SIGNALS:
    // An action row was pressed: the owner hides the panel.
    void dismiss();
    void perform(ShellCommand command);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Something that takes clicks, found again by its rectangle.
    struct Target
    {
        enum class Kind
        {
            gear,
            layout,
            profile,
            row,
        };
        Kind kind;
        QRectF rect;
        DockLayout layout = DockLayout::fixed;
        QUuid profile {};
        ShellCommand command = ShellCommand::settings;

        // The same control, wherever it was laid out.
        bool sameControl(const Target &other) const
        {
            return kind == other.kind && layout == other.layout && profile == other.profile
                && command == other.command;
        }
    };

    // Lays the panel out from the store; with a painter, also draws it. Returns the height.
    double compose(QPainter *painter);
    // A text a screen reader reads where it is drawn.
    void addText(const QRectF &rect, const QString &text);
    const Target *targetAt(const QPointF &point) const;
    void activate(const Target &target);
    // Adds a control; while it is pressed the painter draws it shrunk about its centre until
    // pressEnd().
    void addTarget(QPainter *painter, const Target &target);
    void pressEnd(QPainter *painter, const Target &target);
    // The name a control's press goes by; none for the rows, which show no pressed state.
    static std::optional<QString> pressKey(const Target &target);
    ColorScheme scheme() const;

    AppStore &m_store;
    QList<Target> m_targets;
    // The texts and controls in reading order: a text's own, or the index of a control.
    struct Reading
    {
        QRectF rect;
        QString text;
        int control = -1;
    };
    QList<Reading> m_reading;
    // The action row under the pointer, -1 for none.
    int m_hoveredRow = -1;
    std::optional<Target> m_pressed;
    PressFeedback *m_press;
};
