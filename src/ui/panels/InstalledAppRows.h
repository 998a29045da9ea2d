#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class InstalledApps;

// The list of installed applications to pick from: one row per app with its icon and name.
// Clicking a row hands the app's desktop entry path to the open callback; to a screen reader each
// row is a button. Showing the list starts the scan and the watching of the application folders.
class InstalledAppRows : public QWidget
{
    Q_OBJECT

public:
    using OpenCallback = std::function<void(const QString &path)>;

    static constexpr int iconSize = 28;
    static constexpr int rowInset = 4;
    static constexpr int rowSpacing = 7;
    static constexpr int labelSpacing = 8;
    static constexpr int rowHeight = iconSize + 2 * rowInset;

    InstalledAppRows(InstalledApps &apps, OpenCallback open, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The row under a point of the widget, or -1 between and below the rows.
    int rowAt(const QPoint &point) const;
    // The rows as a screen reader reads them: how many, each one's place and name, and its press.
    int rowCount() const;
    QRect rowRect(int row) const;
    QString rowName(int row) const;
    void openRow(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void appsChanged();
    // Measures the next names for the widest; a list of thousands is measured a piece at a time,
    // with pauses between, so that it never holds the main thread for long.
    void measureNames();

    InstalledApps &m_apps;
    OpenCallback m_open;
    int m_pressedRow = -1;
    int m_widestName = 0;
    // The names before this one have been measured.
    qsizetype m_measured = 0;
    QTimer m_measuring;
};
