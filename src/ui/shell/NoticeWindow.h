#pragma once

#include <QWidget>

class QLabel;
class SymbolButton;

// A message in the program's own window by the dock, for a desktop without a notification
// service (or a status area) to show it: a warning sign, the sentence and a button that
// dismisses it. Like a pop-over it takes the keyboard when it opens, and closes on Escape, on a
// click on it and once the user turns to another window; each of those dismisses the message.
class NoticeWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int preferredWidth = 360;
    // Between the notice and the dock it stands by.
    static constexpr int gap = 8;

    explicit NoticeWindow(QWidget *parent = nullptr);

    // The message shown; empty while hidden.
    QString text() const;
    SymbolButton *dismissButton() const { return m_dismiss; }

    // Shows the message centred over `anchor` (Qt's global coordinates), or under it when
    // `below`, inside the available area of the screen there, and takes the keyboard.
    void present(const QString &message, const QRect &anchor, bool below);
    // Moves the notice there, as present() places it.
    void place(const QRect &anchor, bool below);
    // Replaces the message shown, in place.
    void setText(const QString &message);

Q_SIGNALS:
    // The user closed the notice.
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void dismiss();

    QLabel *m_text;
    SymbolButton *m_dismiss;
};
