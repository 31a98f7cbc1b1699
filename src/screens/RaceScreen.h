#pragma once

#include <QWidget>

class TForm1;

// The "Race" tab of the main window.
class RaceScreen : public QWidget
{
    Q_OBJECT
public:
    RaceScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Race";

private:
    TForm1& m_form;
};
