#include "TSplashScreen.h"

#include "core/Links.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int pointSize, bool bold,
                  Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align);
    l->setStyleSheet("color: blue;");
    return l;
}
} // namespace

TSplashScreen::TSplashScreen(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("SplashScreen");
    setWindowTitle("Korvex II - Heatkeeper");
    setFixedSize(500, 300);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    setPalette(pal);
    setModal(false);

    Label15 = makeLabel(this, "Label15", "Korvex II", 28, true, Qt::AlignHCenter);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(QPixmap(":/splash.png"));
    Image1->setScaledContents(true);
    Image1->setFixedSize(300, 90);
    Label12 = makeLabel(this, "Label12", "Heatkeeper", 24, true, Qt::AlignHCenter);
    Label1 = makeLabel(this, "Label1", kVersion, 10, false, Qt::AlignRight);
    Label4 = makeLabel(this, "Label4", blank(), 10, false, Qt::AlignRight);
    Label5 = makeLabel(this, "Label5", blank(), 10, false, Qt::AlignRight);
    Label2 = makeLabel(this, "Label2", "Look for the latest update at", 10, true, Qt::AlignHCenter);
    Label3 = makeLabel(this, "Label3", Links::cdPage(), 10, true, Qt::AlignHCenter);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label15, 0, 0, 1, 3);
    grid->addWidget(Image1, 1, 1, Qt::AlignHCenter);
    auto* side = new QVBoxLayout;
    side->addWidget(Label1);
    side->addWidget(Label4);
    side->addWidget(Label5);
    side->addStretch();
    grid->addLayout(side, 1, 2);
    grid->addWidget(Label12, 2, 0, 1, 3);
    grid->addWidget(Label2, 3, 0, 1, 3);
    grid->addWidget(Label3, 4, 0, 1, 3);
}
