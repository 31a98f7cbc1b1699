#pragma once

#include <QWidget>

class TForm1;

// The "Setup" tab of the main window.
class SetupScreen : public QWidget
{
    Q_OBJECT
public:
    SetupScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Setup";

private:
    TForm1& m_form;
};
