/*
 * Builds the fixed-size, non-modal, yellow window with blue labels: a title, a picture, the
 * program version with two timer lines in a column beside the picture, and two bottom lines under
 * the subtitle. The bottom lines Label2 and Label3 are shared. setDataFolder keeps the folder and
 * shows it under a heading, while showAboutFacts writes other text into the same two labels.
 * Calling showDataFolder afterwards puts the kept folder back.
 */
#include "TSplashScreen.h"

#include "CommandLine.h"

#include <QDir>

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// Every label gets the same blue colour; only size, weight and alignment vary per call.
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
    Label1 = makeLabel(this, "Label1", "HK " + CommandLine::version(), 10, false, Qt::AlignRight);
    Label4 = makeLabel(this, "Label4", blank(), 10, false, Qt::AlignRight);
    Label5 = makeLabel(this, "Label5", blank(), 10, false, Qt::AlignRight);
    Label2 = makeLabel(this, "Label2", QString(), 10, true, Qt::AlignHCenter);
    Label3 = makeLabel(this, "Label3", QString(), 9, true, Qt::AlignHCenter);
    Label3->setWordWrap(true);

    // Row 0 holds the title across three columns. Row 1 holds the picture in the middle column,
    // with the version and timer column at its right. Rows 2 to 4 span all three columns.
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

void TSplashScreen::setDataFolder(const QString& path)
{
    // The folder is kept in m_folder so showDataFolder can restore it after About has used the
    // labels.
    m_folder = QDir::toNativeSeparators(path);
    showDataFolder();
}

void TSplashScreen::showDataFolder()
{
    // With an empty folder both lines stay empty, so no heading appears without a folder.
    Label2->setText(m_folder.isEmpty() ? QString() : "Races are kept in");
    Label3->setText(m_folder);
}

void TSplashScreen::showAboutFacts(const QStringList& facts)
{
    // On an empty list value(0) gives an empty heading. For example, {"H", "a", "b"} shows heading
    // "H" and the lines "a" and "b".
    Label2->setText(facts.value(0));
    Label3->setText(facts.mid(1).join('\n'));
}
