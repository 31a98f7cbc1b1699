/*
 * Builds the Reports tab and routes its buttons to ReportPreview, each as a ReportKind, while
 * keeping the tab's captions and choices in step with the open race. The constructor makes the
 * five yellow panels first, then lays them out and connects them, since every widget field is null
 * until its build method runs. The session and recount signals refresh the team captions, printer
 * choices, award choices and record lines as they change. The award choices go to the race store
 * and the printer toggles to the session settings, both only while a race is open. Every slot is
 * wrapped by guarded, so an error is told through the dialogs rather than thrown out of Qt's
 * signal delivery.
 */
#include "ReportsScreen.h"

#include "ReportPreview.h"
#include "Shell.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each widget gets an object name so it can be found by name; with the default empty hint the
// label shows no tooltip.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QString& hint = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setToolTip(hint);
    return l;
}

// The minimum width keeps short captions such as "Yes" and the team buttons, empty until the
// category names arrive, from shrinking their buttons.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setMinimumWidth(96);
    return b;
}

// Pixel size rather than point size, so the headings keep the same size in screen pixels on any
// display.
QFont boldFont(const QWidget* w, int pixelSize)
{
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

// A yellow button panel with its heading over it; the heading's hint shows over both.
QFrame* yellowPanel(QWidget* parent, const char* panelName, QLabel*& heading, const char* headingName,
                    const QString& caption, const QString& hint)
{
    // The heading is made with the panel as its parent but is not laid out here: each caller
    // places it in its own grid, through the reference, spanning the buttons' columns.
    auto* f = new QFrame(parent);
    f->setObjectName(panelName);
    f->setFrameShape(QFrame::StyledPanel);
    f->setToolTip(hint);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    f->setPalette(pal);
    // Without filling its background the frame would not paint the yellow Window colour set just
    // above.
    f->setAutoFillBackground(true);
    heading = label(f, headingName, caption, hint);
    heading->setFont(boldFont(heading, 16));
    heading->setAlignment(Qt::AlignHCenter);
    return f;
}

} // namespace

// The constructor's order matters: panels, then layouts, then connections, then the first showing
// of the race's state.
ReportsScreen::ReportsScreen(const ScreenContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("Reports");
    setToolTip(kHint);

    Label6 = label(this, "Label6", "Korvex II");
    Label16 = label(this, "Label16", "Reports");
    for (QLabel* l : {Label6, Label16}) {
        l->setFont(boldFont(l, 28));
        l->setAlignment(Qt::AlignCenter);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(pal);
    }
    Image2 = label(this, "Image2", QString(), "Don't forget to have teams.");
    const QPixmap picture(":/splash.png");
    // A missing resource gives a null pixmap, leaving the label blank, while its minimum size
    // keeps the title row's room unchanged.
    if (!picture.isNull())
        Image2->setPixmap(picture.scaled(160, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image2->setMinimumSize(160, 96);
    HelpReports = button(this, "HelpReports", "Help", "Click for detailed help information..");

    // Each build method sets its panel and widget fields; the layouts and connections below would
    // use null pointers if these ran later.
    buildRacers();
    buildResults();
    buildTeams();
    buildPrinter();
    buildAwards();

    lRecord = label(this, "lRecord", QString(), "Shows the current record time, car # and racer.");
    lLaneAvgA = label(this, "lLaneAvgA", QString());
    lLaneAvgB = label(this, "lLaneAvgB", QString());
    lRecord->setFont(boldFont(lRecord, 18));
    lLaneAvgA->setFont(boldFont(lLaneAvgA, 15));
    for (QLabel* l : {lRecord, lLaneAvgA, lLaneAvgB})
        l->setAlignment(Qt::AlignHCenter);

    auto* titles = new QHBoxLayout;
    titles->addWidget(Label6);
    titles->addWidget(Label16);
    titles->addStretch(1);
    titles->addWidget(Image2);

    // Racers and Race Results on the first row, Team Results and Printer on the second, and Awards
    // across both columns below.
    auto* panels = new QGridLayout;
    panels->setSpacing(16);
    panels->addWidget(Panel4, 0, 0);
    panels->addWidget(Panel5, 0, 1);
    panels->addWidget(Panel3, 1, 0);
    panels->addWidget(Panel2, 1, 1);
    panels->addWidget(PanelAwards, 2, 0, 1, 2);

    auto* help = new QHBoxLayout;
    help->addStretch(1);
    help->addWidget(HelpReports);
    help->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titles);
    layout->addSpacing(8);
    layout->addLayout(panels);
    layout->addSpacing(8);
    layout->addLayout(help);
    layout->addStretch(1);
    layout->addWidget(lRecord);
    layout->addWidget(lLaneAvgA);
    layout->addWidget(lLaneAvgB);

    connect(HelpReports, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::HelpReportsClick));
    // Both racer buttons share Report, which tells them apart by the pointer passed, not by Qt's
    // sender.
    connect(BCarNum, &QPushButton::clicked, this, guarded(m_ctx.dialogs, [this] { Report(BCarNum); }));
    connect(BName, &QPushButton::clicked, this, guarded(m_ctx.dialogs, [this] { Report(BName); }));
    connect(bRePrint, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::bRePrintClick));
    connect(RepSpeed, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepSpeedClick));
    connect(RepDetail, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepDetailClick));
    connect(RepTeam[0], &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepTeam1Click));
    connect(RepTeam[1], &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepTeam2Click));
    connect(RepTeam[2], &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepTeam3Click));
    connect(RepAwards, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepAwardsClick));
    connect(RepCertificates, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::RepCertificatesClick));
    // All three award controls end in the same store, which writes all three values together.
    connect(seAwardPlaces, &QSpinBox::valueChanged, this,
            guarded(m_ctx.dialogs, [this] { awardChoicesChanged(); }));
    connect(cbAwardGrouping, &QComboBox::currentIndexChanged, this,
            guarded(m_ctx.dialogs, [this] { awardChoicesChanged(); }));
    connect(cbOneAwardPerRacer, &QCheckBox::toggled, this,
            guarded(m_ctx.dialogs, [this] { awardChoicesChanged(); }));
    connect(BtPrinter, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::PrinterClick));
    connect(btTeamPage, &QPushButton::clicked, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::btTeamPageClick));

    RaceSession& session = m_ctx.session;
    connect(&session, &RaceSession::categoryNamesChanged, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::showCategoryNames));
    connect(&session, &RaceSession::settingsApplied, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::applyRaceSettings));
    connect(&session, &RaceSession::raceOpened, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::showAwardChoices));
    connect(&m_ctx.recalc, &RaceRecalculation::averageRecordChanged, this,
            guarded(m_ctx.dialogs, this, &ReportsScreen::showAverageRecord));
    // The signals only report later changes, so the state already there when the tab is made is
    // shown once here.
    showCategoryNames(session.categoryNames());
    applyRaceSettings();
    showAwardChoices();
}

void ReportsScreen::buildRacers()
{
    Panel4 = yellowPanel(this, "Panel4", Label14, "Label14", "Racers",
                         "Display/Print the Racers or Print the Schedule");
    BCarNum = button(Panel4, "BCarNum", "Car #", "Shows all racers by Car Number.");
    BName = button(Panel4, "BName", "Name", "Shows all racers in alphabetical order.");
    bRePrint = button(Panel4, "bRePrint", "Schedule", "Creates and/or prints Heat Schedule");
    auto* grid = new QGridLayout(Panel4);
    grid->addWidget(Label14, 0, 0, 1, 3);
    grid->addWidget(BCarNum, 1, 0);
    grid->addWidget(BName, 1, 1);
    grid->addWidget(bRePrint, 1, 2);
}

void ReportsScreen::buildResults()
{
    Panel5 =
        yellowPanel(this, "Panel5", Label22, "Label22", "Race Results", "Display/Print the Race Results");
    RepSpeed = button(Panel5, "RepSpeed", "Speed", "Shows overall results in speed order.");
    RepDetail = button(Panel5, "RepDetail", "Detail", "Shows overall results with heat detail.   ");
    auto* grid = new QGridLayout(Panel5);
    grid->addWidget(Label22, 0, 0, 1, 2);
    grid->addWidget(RepSpeed, 1, 0);
    grid->addWidget(RepDetail, 1, 1);
}

void ReportsScreen::buildTeams()
{
    Panel3 =
        yellowPanel(this, "Panel3", Label37, "Label37", "Team Results", "Display/Print the Team Results.");
    auto* grid = new QGridLayout(Panel3);
    grid->addWidget(Label37, 0, 0, 1, 3);
    for (int k = 0; k < 3; ++k) {
        // Names the buttons RepTeam1 to RepTeam3, so k from 0 to 2 becomes 1 to 3.
        const QByteArray name = "RepTeam" + QByteArray::number(k + 1);
        RepTeam[size_t(k)] =
            button(Panel3, name.constData(), QString(), "Display/Print the results for this Team.");
        grid->addWidget(RepTeam[size_t(k)], 1, k);
    }
}

void ReportsScreen::buildPrinter()
{
    Panel2 = yellowPanel(this, "Panel2", Label36, "Label36", "Printer", "Set some printer choices.");
    Label8 = label(Panel2, "Label8", "Style", kPrinterHint);
    BtPrinter = button(Panel2, "BtPrinter", "Fast Printer", kPrinterHint);
    Label35 = label(Panel2, "Label35", "Team per Page", kTeamPageHint);
    btTeamPage = button(Panel2, "btTeamPage", "Yes", kTeamPageHint);
    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(Label36, 0, 0, 1, 2);
    grid->addWidget(Label8, 1, 0, Qt::AlignRight);
    grid->addWidget(BtPrinter, 1, 1);
    grid->addWidget(Label35, 2, 0, Qt::AlignRight);
    grid->addWidget(btTeamPage, 2, 1);
}

void ReportsScreen::buildAwards()
{
    PanelAwards = yellowPanel(this, "PanelAwards", LabelAwards, "LabelAwards", "Awards", kAwardsHint);
    RepAwards = button(PanelAwards, "RepAwards", "Awards",
                       "Shows every award: overall, in each team and for teamwork.");
    RepCertificates = button(PanelAwards, "RepCertificates", "Certificates",
                             "Prints a certificate for every award winner.");
    lAwardPlaces = label(PanelAwards, "lAwardPlaces", "Places", kAwardPlacesHint);
    seAwardPlaces = new QSpinBox(PanelAwards);
    seAwardPlaces->setObjectName("seAwardPlaces");
    seAwardPlaces->setToolTip(kAwardPlacesHint);
    // A stored count outside 1 to kMaxPlaces is clamped by the spin box when shown.
    seAwardPlaces->setRange(1, AwardSettings::kMaxPlaces);
    lAwardGrouping = label(PanelAwards, "lAwardGrouping", "Team places", kAwardGroupingHint);
    cbAwardGrouping = new QComboBox(PanelAwards);
    cbAwardGrouping->setObjectName("cbAwardGrouping");
    cbAwardGrouping->setToolTip(kAwardGroupingHint);
    // Index 0 is "None" and indexes 1 to 3 take the three category names; the index itself is what
    // gets stored as the grouping.
    cbAwardGrouping->addItems({"None", QString(), QString(), QString()});
    cbOneAwardPerRacer = new QCheckBox("One award per racer", PanelAwards);
    cbOneAwardPerRacer->setObjectName("cbOneAwardPerRacer");
    cbOneAwardPerRacer->setToolTip(kOneAwardHint);
    // The two buttons, then the choices on one line beside them.
    auto* choices = new QHBoxLayout;
    choices->addWidget(lAwardPlaces);
    choices->addWidget(seAwardPlaces);
    choices->addSpacing(16);
    choices->addWidget(lAwardGrouping);
    choices->addWidget(cbAwardGrouping);
    choices->addSpacing(16);
    choices->addWidget(cbOneAwardPerRacer);
    choices->addStretch(1);
    auto* grid = new QGridLayout(PanelAwards);
    grid->addWidget(LabelAwards, 0, 0, 1, 3);
    grid->addWidget(RepAwards, 1, 0);
    grid->addWidget(RepCertificates, 1, 1);
    // The choices sit in the third column, which alone stretches, so the two buttons keep their
    // width.
    grid->addLayout(choices, 1, 2);
    grid->setColumnStretch(2, 1);
}

void ReportsScreen::Report(QObject* sender)
{
    // Any sender other than BCarNum gives the Name report.
    ReportPreview::preview(m_ctx, sender == BCarNum ? ReportKind::CarNumber : ReportKind::Name);
}

void ReportsScreen::bRePrintClick()
{
    // False when the schedule was previewed or the operator declined to create heats; only true
    // goes on to the race page.
    if (!ReportPreview::previewScheduleOrOffer(m_ctx))
        return;
    // Heats are created on the race page, which previews the schedule itself.
    m_ctx.shell.showPage(Page::Race);
    emit createHeatOrderRequested();
}

void ReportsScreen::RepSpeedClick()
{
    ReportPreview::preview(m_ctx, ReportKind::Speed);
}

void ReportsScreen::RepDetailClick()
{
    ReportPreview::preview(m_ctx, ReportKind::Detail);
}

void ReportsScreen::RepTeamClick(QObject* sender)
{
    // A sender that is neither of the first two buttons falls through to Team3.
    const ReportKind kind = sender == RepTeam[0]   ? ReportKind::Team1
                            : sender == RepTeam[1] ? ReportKind::Team2
                                                   : ReportKind::Team3;
    ReportPreview::preview(m_ctx, kind);
}

void ReportsScreen::RepTeam1Click()
{
    RepTeamClick(RepTeam[0]);
}

void ReportsScreen::RepTeam2Click()
{
    RepTeamClick(RepTeam[1]);
}

void ReportsScreen::RepTeam3Click()
{
    RepTeamClick(RepTeam[2]);
}

void ReportsScreen::RepAwardsClick()
{
    ReportPreview::preview(m_ctx, ReportKind::Awards);
}

void ReportsScreen::RepCertificatesClick()
{
    ReportPreview::preview(m_ctx, ReportKind::Certificates);
}

void ReportsScreen::awardChoicesChanged()
{
    // With no race open nothing is stored, and the controls keep whatever the operator chose.
    if (!m_ctx.session.store().isOpen())
        return;
    AwardSettings s;
    s.places = seAwardPlaces->value();
    s.grouping = cbAwardGrouping->currentIndex();
    s.oneAwardPerRacer = cbOneAwardPerRacer->isChecked();
    m_ctx.session.store().storeAwardSettings(s);
}

void ReportsScreen::showAwardChoices()
{
    // With no race open the defaults of AwardSettings are shown.
    const AwardSettings s =
        m_ctx.session.store().isOpen() ? m_ctx.session.store().awardSettings() : AwardSettings{};
    // Shown, not chosen: nothing is stored until the operator changes a choice.
    const QSignalBlocker places(seAwardPlaces), grouping(cbAwardGrouping), one(cbOneAwardPerRacer);
    // Without the blockers each setter would fire awardChoicesChanged and store a mix: setting
    // places first would store the new places with the old grouping and flag.
    seAwardPlaces->setValue(s.places);
    cbAwardGrouping->setCurrentIndex(s.grouping);
    cbOneAwardPerRacer->setChecked(s.oneAwardPerRacer);
}

QString ReportsScreen::printerCaption(bool fastPrinter)
{
    return fastPrinter ? "Fast Printer" : "Slow Printer";
}

QString ReportsScreen::teamPageCaption(bool teamPerPage)
{
    return teamPerPage ? "Yes" : "No";
}

void ReportsScreen::PrinterClick()
{
    RaceSettings& s = m_ctx.session.settings();
    // Flips the choice in the session's settings in place, so Fast becomes Slow and back; the
    // caption follows, then the settings are stored.
    s.fastPrinter = !s.fastPrinter;
    BtPrinter->setText(printerCaption(s.fastPrinter));
    storeSettings();
}

void ReportsScreen::btTeamPageClick()
{
    RaceSettings& s = m_ctx.session.settings();
    s.teamPerPage = !s.teamPerPage;
    btTeamPage->setText(teamPageCaption(s.teamPerPage));
    storeSettings();
}

void ReportsScreen::HelpReportsClick()
{
    m_ctx.dialogs.noticePlain(kHelpText);
}

void ReportsScreen::showScheduleButton(const QString& caption, bool enabled)
{
    bRePrint->setText(caption);
    bRePrint->setEnabled(enabled);
}

void ReportsScreen::showAverageRecord(const AverageRecord& record)
{
    // The text is set before fitLaneLine, since the fitting measures the label's current text.
    lRecord->setText(record.recordLine);
    lLaneAvgA->setText(record.laneHeading);
    lLaneAvgB->setText(record.laneLine);
    fitLaneLine();
}

void ReportsScreen::showCategoryNames(const QStringList& names)
{
    for (int k = 0; k < 3; ++k) {
        // names.value gives an empty string when fewer than three names come, blanking both that
        // team button and its grouping item.
        RepTeam[size_t(k)]->setText(names.value(k));
        // Item k + 1, since item 0 stays "None".
        cbAwardGrouping->setItemText(k + 1, names.value(k));
    }
}

void ReportsScreen::applyRaceSettings()
{
    const RaceSettings& s = m_ctx.session.settings();
    BtPrinter->setText(printerCaption(s.fastPrinter));
    btTeamPage->setText(teamPageCaption(s.teamPerPage));
}

void ReportsScreen::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so width() already gives the new size when the line is fitted.
    QWidget::resizeEvent(event);
    // The lane averages line is fitted to the screen's width as it is worked out.
    guardSlot(m_ctx.dialogs, [this] {
        // With no race open there is no record to work out, and the current text is fitted at
        // once.
        if (m_ctx.session.store().isOpen())
            m_ctx.recalc.refreshRecord();
        else
            fitLaneLine();
    });
}

void ReportsScreen::fitLaneLine()
{
    QFont f = lLaneAvgB->font();
    f.setBold(true);
    int points = kLaneLinePoints;
    f.setPointSize(points);
    // The room is the whole tab's width, not the label's, which the layout may already have
    // clipped.
    const int room = width();
    // At 6 points the loop stops even if the text is still too wide.
    while (points > kLaneLineMinPoints && QFontMetrics(f).horizontalAdvance(lLaneAvgB->text()) > room)
        f.setPointSize(--points);
    lLaneAvgB->setFont(f);
}

void ReportsScreen::storeSettings()
{
    // Stored at once, so the choice survives even an abrupt end of the program.
    if (m_ctx.session.store().isOpen())
        m_ctx.session.StoreUserSettings();
}
