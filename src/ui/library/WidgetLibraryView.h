#pragma once

#include <QWidget>

class AppStore;
class QLineEdit;
class QListWidget;

// The widget library: every kind of the catalog, filtered by a search, added to the active
// profile with a double click or the Add button. Draws its whole window, which has no title bar.
class WidgetLibraryView : public QWidget
{
    Q_OBJECT

public:
    explicit WidgetLibraryView(AppStore &store, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void filter(const QString &search);
    void addSelected();

    AppStore &m_store;
    QLineEdit *m_search;
    QListWidget *m_list;
};
