#pragma once

#include <QWidget>

// A system symbol followed by its text, both in the primary colour and the body size. The symbol's
// ink starts at the leading edge and the text stands the default spacing after that ink.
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
    // The glyph's ink in the box the body size draws it in.
    QRectF ink() const;

    QString m_symbol;
    QString m_text;
};
