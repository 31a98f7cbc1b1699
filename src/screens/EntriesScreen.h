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

private:
    TForm1& m_form;
};
