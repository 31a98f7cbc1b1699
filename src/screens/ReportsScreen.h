#pragma once

#include <QWidget>

class TForm1;

// The "Reports" tab of the main window.
class ReportsScreen : public QWidget
{
    Q_OBJECT
public:
    ReportsScreen(TForm1& form, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Reports";

private:
    TForm1& m_form;
};
