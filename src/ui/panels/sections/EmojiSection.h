#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class WidgetPanel;

// A grid of 28 emoji: a click copies one and keeps it in the widget's "emoji" option, which
// the tile shows.
class EmojiSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columns = 7;

    explicit EmojiSection(WidgetPanel &panel, QWidget *parent = nullptr);

    static const QStringList &emoji();
    QList<QAbstractButton *> buttons() const { return m_buttons; }

    void choose(const QString &emoji);

private:
    WidgetPanel &m_panel;
    QList<QAbstractButton *> m_buttons;
};
