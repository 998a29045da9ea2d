#pragma once

#include <QWidget>

// A system symbol followed by its text, in the primary colour and the body size.
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_text;
};
