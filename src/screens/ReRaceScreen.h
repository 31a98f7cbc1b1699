#pragma once

#include <QWidget>

class TForm1;

// The "Re-Race" tab of the main window.
class ReRaceScreen : public QWidget
{
    Q_OBJECT
public:
    ReRaceScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Re-Race";

private:
    TForm1& m_form;
};
