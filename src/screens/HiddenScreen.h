#pragma once

#include <QWidget>

class TForm1;

// The "Hidden" tab of the main window.
class HiddenScreen : public QWidget
{
    Q_OBJECT
public:
    HiddenScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Hidden";

private:
    TForm1& m_form;
};
