#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;
class SpaceImportModel;
class ToneLabel;

// The Spaces window's content: what a Space is and cannot do, the Space that was read (or an
// invitation to drop or choose one), the model's one sentence of outcome, and "Choose…" and
// "Apply This Space". A file dropped anywhere on it is read, taken as a copy: it stays where it
// was. It shows the model's state and calls the model; nothing more.
class SpaceImportView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 520;
    static constexpr int contentHeight = 460;

    explicit SpaceImportView(SpaceImportModel &model, QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void modelChanged();
    void describePreview();

    SpaceImportModel &m_model;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    ToneLabel *m_outcome;
    QPushButton *m_apply;
};
