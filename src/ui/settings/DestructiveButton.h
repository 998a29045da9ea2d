#pragma once

#include <QPushButton>

// A push button whose action cannot be taken back by pressing another, such as removing a
// picture: its text in the red of the scheme it is shown in.
class DestructiveButton : public QPushButton
{
    Q_OBJECT

public:
    explicit DestructiveButton(const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyRed();
};
