#pragma once

#include <QWidget>

class TForm1;

// The "Entries" tab of the main window.
class EntriesScreen : public QWidget
{
    Q_OBJECT
public:
    EntriesScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Entries";

    // Leaving the screen (and closing the program): incomplete racers go, all is recalculated.
    void EntriesExit();

private:
    TForm1& m_form;
};
