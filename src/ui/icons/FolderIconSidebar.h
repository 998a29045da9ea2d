#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class FolderChangedList;
class FolderIconModel;
class QLabel;

// One row of the folder icons sidebar: a symbol and a name, filled with the accent colour when
// it is the chosen category.
class FolderIconSidebarRow : public QAbstractButton
{
    Q_OBJECT

public:
    FolderIconSidebarRow(QString name, QString symbol, std::optional<QString> category,
                         QWidget *parent = nullptr);

    const std::optional<QString> &category() const { return m_category; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    std::optional<QString> m_category;
};

// The folder icons window's sidebar: its title, "All" and the library's categories, and at its
// foot the folders already changed, each with a Reset button, drawn only where in view.
class FolderIconSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 210;
    // The changed folders scroll beyond this height.
    static constexpr int changedHeight = 140;

    explicit FolderIconSidebar(FolderIconModel &model, QWidget *parent = nullptr);

    QList<FolderIconSidebarRow *> rows() const { return m_rows; }
    QLabel *changedCaption() const { return m_caption; }
    QWidget *changedSection() const { return m_changed; }
    FolderChangedList *changedList() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void showChanged();

    FolderIconModel &m_model;
    QList<FolderIconSidebarRow *> m_rows;
    QWidget *m_changed;
    QLabel *m_caption;
    FolderChangedList *m_list;
};
