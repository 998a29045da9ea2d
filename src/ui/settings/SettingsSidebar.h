#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QPushButton;
class SectionButton;

// The settings window's sidebar, always as wide as SettingsMetrics gives: the application's icon
// and name, one row per section (the selected one filled with the accent colour), the "Add
// Widgets…" button at the bottom, and the version under it. Too short for all of it, its rows
// close up, and then it scrolls.
class SettingsSidebar : public QWidget
{
    Q_OBJECT

public:
    SettingsSidebar(const QString &version, QWidget *parent = nullptr);

    // Highlights the row of exactly this title; no row for a title the list does not hold.
    void setSelection(const QString &title);
    // The title of the highlighted row; empty when none is.
    QString highlighted() const;
    QAbstractButton *row(const QString &title) const;
    QPushButton *addWidgetsButton() const { return m_addWidgets; }

Q_SIGNALS:
    void sectionChosen(const QString &title);
    void addWidgetsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SectionButton *> m_rows;
    QPushButton *m_addWidgets;
};
