/*
 * Builds the Re-Race page and passes its boxes and buttons to a ReRacing object, which checks
 * entries and changes the stored results. The car and lane boxes are checked by checkEntry, which
 * gives a notice for each refusal, and then shown by showEntry, which fills in the racer's name,
 * groups and lane/time lines and empties any refused box. "ReRace Car" checks the boxes again,
 * asks for confirmation and calls reRace. The lane box that sits on the "Clear All Lane Results"
 * button drives lane removal. An event filter runs these checks when the operator leaves a box,
 * and m_refocusing keeps the screen's own focus moves and dialogs from starting the check again.
 */
#include "ReRaceScreen.h"

#include "ReportPreview.h"
#include "Shell.h"
#include "SlotGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceSession.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Scheduling gives the cars a cleared lane left short their make-up heats before anyone runs ahead.
QString makeUpNote(int behind)
{
    // No car is behind, so the deletion notice ends without a note.
    if (behind == 0)
        return {};
    if (behind == 1)
        return "\n1 car now has fewer heats than the others; the next \"Create Race Order\" gives it "
               "make-up heats first.";
    // The note starts with a newline so it sits on its own line below the deletion count; with
    // behind = 3 it reads "3 cars now have fewer heats than the others; ...".
    return "\n" + QString::number(behind) +
           " cars now have fewer heats than the others; the next \"Create Race Order\" gives them "
           "make-up heats first.";
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    // Parenting to the page means Qt deletes the widget with the page.
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& pattern, int maxLength, const QString& hint)
{
    // The validator is parented to the box, so Qt deletes it with the box; the pattern limits what
    // can be typed, not what a program can set.
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
}

QFont boldFont(const QWidget* w, int pixelSize)
{
    // Starts from the widget's own font so the family is kept; the size is in pixels, not points.
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    return f;
}

const QString kCarHint = "Enter the car number to re-race.";
const QString kLaneHint = "Enter the bad lane.";

// An empty box or one holding no number names nothing.
std::optional<int> number(const QString& text)
{
    // Empty text and text that is not a whole number both fail toInt, so "12" gives 12 while "" or
    // "1a" gives nullopt.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

ReRaceScreen::ReRaceScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_reRacing(context.recalc)
{
    // The object name is the page's Qt name.
    setObjectName("ReRace");

    Label30 = label(this, "Label30", "Korvex II");
    Label31 = label(this, "Label31", "Re-Race");
    for (QLabel* l : {Label30, Label31}) {
        l->setFont(boldFont(l, 28));
        l->setAlignment(Qt::AlignCenter);
    }
    Label32 = label(this, "Label32", "Car Number");
    Label32->setToolTip(kCarHint);
    Label33 = label(this, "Label33", "Lane");
    Label33->setToolTip(kLaneHint);
    for (QLabel* l : {Label32, Label33})
        l->setFont(boldFont(l, 16));

    // Nine digits at most keeps every typed car number within int (999,999,999 is below
    // 2,147,483,647), so toInt cannot overflow.
    eCarNum = edit(this, "eCarNum", "[0-9]*", 9, kCarHint);
    eCarNum->setFixedWidth(90);
    // Lanes are a single digit, so at most nine can be typed; the checks in ReRacing decide which
    // of them are real lanes.
    eLaneNum = edit(this, "eLaneNum", "[0-9]", 1, kLaneHint);
    eLaneNum->setFixedWidth(40);
    for (QLineEdit* e : {eCarNum, eLaneNum})
        e->setFont(boldFont(e, 18));

    lReRaceName = label(this, "lReRaceName", QString());
    lReRaceName->setFont(boldFont(lReRaceName, 18));
    lReRaceGroup = label(this, "lReRaceGroup", QString());
    lReRaceGroup->hide();
    lReRaceLanes = label(this, "lReRaceLanes", QString());
    lReRaceLanes->setFont(boldFont(lReRaceLanes, 14));
    lReRaceLanes->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    bNewRun = button(this, "bNewRun", kNewRunCaption, kNewRunHint);
    bNewRun->setMinimumWidth(180);
    bRRClearResult = button(this, "bRRClearResult", kClearResultCaption, kClearResultHint);
    // Wide enough that the gap of the caption falls where the lane box sits.
    const QFontMetrics metrics(bRRClearResult->font());
    const QString caption = kClearResultCaption;
    // Width of the caption up to its run of spaces.
    const int before = metrics.horizontalAdvance(caption.left(caption.indexOf("  ")));
    // Width of the eight spaces that form the gap.
    const int gap = metrics.horizontalAdvance(caption.mid(caption.indexOf("  "), 8));
    constexpr int kBoxWidth = 24;
    // The caption is centred, so its start is (W - total) / 2 and the gap's middle is that start +
    // before + gap / 2; setting this equal to the box centre 144 + 12 = 156 gives W. With before =
    // 100, gap = 40 and total = 260, W = 2 * (156 - 120) + 260 = 332, and the gap's centre lands
    // at 36 + 100 + 20 = 156.
    bRRClearResult->setFixedSize(
        2 * (kLaneRemoveLeft + kBoxWidth / 2 - before - gap / 2) + metrics.horizontalAdvance(caption), 36);
    // Created after its button, so it lies on top of it.
    eLaneRemove = edit(this, "eLaneRemove", "[0-9]", 1, kLaneHint);
    eLaneRemove->setFixedSize(kBoxWidth, 24);
    eLaneRemove->setAlignment(Qt::AlignCenter);

    bShowHeats = button(this, "bShowHeats", "Show All Heats", "Shows/prints a new heat schedule.");
    HelpReRace = button(this, "HelpReRace", "Help", "Click for detailed help information..");
    Image5 = label(this, "Image5", QString());
    Image5->setToolTip("Oops...oh well, no one is perfect.");
    const QPixmap picture(":/splash.png");
    // If the picture cannot be loaded, the label stays empty but keeps its minimum size, so the
    // layout does not change.
    if (!picture.isNull())
        Image5->setPixmap(picture.scaled(200, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image5->setMinimumSize(200, 120);
    Image5->setAlignment(Qt::AlignCenter);

    auto* entry = new QGridLayout;
    entry->addWidget(Label32, 0, 0);
    entry->addWidget(Label33, 0, 1);
    entry->addWidget(eCarNum, 1, 0);
    entry->addWidget(eLaneNum, 1, 1);
    entry->addWidget(bNewRun, 1, 2);
    // The stretch on the empty fourth column holds the entry row against the left edge.
    entry->setColumnStretch(3, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(Label30);
    left->addWidget(Label31);
    left->addSpacing(12);
    left->addLayout(entry);
    left->addSpacing(8);
    left->addWidget(lReRaceName);
    left->addWidget(lReRaceGroup);
    left->addWidget(lReRaceLanes, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(Image5, 0, Qt::AlignHCenter);
    right->addSpacing(24);
    right->addWidget(bRRClearResult, 0, Qt::AlignHCenter);
    right->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->addWidget(bShowHeats);
    row->addWidget(HelpReRace);
    right->addLayout(row);
    right->addStretch(1);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 3);
    page->addSpacing(24);
    // The left column gets three parts of the spare width and the right column two.
    page->addLayout(right, 2);

    // Tab goes car box, lane box, ReRace button, then the lane-removal box on the other side of
    // the page.
    setTabOrder(eCarNum, eLaneNum);
    setTabOrder(eLaneNum, bNewRun);
    setTabOrder(bNewRun, eLaneRemove);
    // The boxes are watched for focus leaving them, and the button for its moves and resizes,
    // which carry the lane box along.
    for (QLineEdit* e : {eCarNum, eLaneNum, eLaneRemove})
        e->installEventFilter(this);
    bRRClearResult->installEventFilter(this);

    Dialogs& d = m_ctx.dialogs;
    // Each button's click goes through guarded with the page's dialogs, rather than calling the
    // handler directly.
    connect(bNewRun, &QPushButton::clicked, this, guarded(d, this, &ReRaceScreen::bRRAddHeatClick));
    connect(bRRClearResult, &QPushButton::clicked, this,
            guarded(d, this, &ReRaceScreen::bRRClearResultClick));
    connect(bShowHeats, &QPushButton::clicked, this, guarded(d, this, &ReRaceScreen::bShowHeatsClick));
    connect(HelpReRace, &QPushButton::clicked, this, guarded(d, this, &ReRaceScreen::HelpReRaceClick));
}

ReRaceScreen::~ReRaceScreen()
{
    // Focus leaves the boxes while the window is taken down: nothing is to be checked then.
    for (QWidget* w : {static_cast<QWidget*>(eCarNum), static_cast<QWidget*>(eLaneNum),
                       static_cast<QWidget*>(eLaneRemove), static_cast<QWidget*>(bRRClearResult)})
        w->removeEventFilter(this);
}

void ReRaceScreen::ReRaceShow()
{
    // Racer details from an earlier visit are cleared; the typed boxes are left as they were.
    lReRaceName->clear();
    lReRaceGroup->clear();
    lReRaceLanes->clear();
    // begin() returning false means nothing has run yet; the operator is told, but the page still
    // opens.
    if (!m_reRacing.begin())
        m_ctx.dialogs.notice(kNoHeatsText);
    eCarNum->setFocus(Qt::OtherFocusReason);
}

ReRaceScreen::Entry ReRaceScreen::checkEntry() const
{
    Entry e;
    // Spaces around the text are dropped before the number is read and before it appears in any
    // message.
    e.car = eCarNum->text().trimmed();
    e.lane = eLaneNum->text().trimmed();
    const std::optional<int> car = number(e.car);
    const std::optional<int> lane = number(e.lane);
    // An empty box becomes nullopt, which check treats as not entered rather than refused.
    e.check = m_reRacing.check(car, lane);
    // A box holding something that is not a number names nothing that has run.
    if (!e.car.isEmpty() && !car)
        e.check.car = ReRacing::Entry::NoHeats;
    if (!e.lane.isEmpty() && !lane)
        e.check.lane = ReRacing::Entry::NoHeats;
    // This is a const method, but it still shows the notices, once for each refusal.
    const QStringList texts = refusalTexts(e);
    for (const QString& text : texts)
        m_ctx.dialogs.notice(text);
    return e;
}

QStringList ReRaceScreen::refusalTexts(const Entry& e)
{
    using E = ReRacing::Entry;
    QStringList out;
    // The car and lane refusals are checked separately, so one entry can give two notices, the
    // car's first.
    if (e.check.car == E::NoHeats)
        out << "Car " + e.car + " has not run any heats.";
    else if (e.check.car == E::NotRunning)
        out << "Car " + e.car + " is not running. Only a running car can be re-raced.";
    if (e.check.lane == E::NoHeats)
        out << "Lane " + e.lane + " has not had any heats.";
    else if (e.check.lane == E::NotInLane)
        out << "Car " + e.car + " has not run in " + "Lane " + e.lane + ".";
    return out;
}

bool ReRaceScreen::SetRRCaption()
{
    // The bool return value is used only by callers that need validity; SetRRCaptions ignores it.
    const Entry e = checkEntry();
    showEntry(e);
    return e.check.valid();
}

void ReRaceScreen::showEntry(const Entry& e)
{
    using E = ReRacing::Entry;
    // While this runs, clearing and focusing boxes must not make the focus-out filter check a box
    // again.
    const QScopedValueRollback busy(m_refocusing, true);
    QString name;
    QString groups;
    QString lanes;
    QString caption = kNewRunCaption;
    if (e.check.racer) {
        const RacerRow& racer = *e.check.racer;
        name = racer.FIRST + " " + racer.LAST;
        const QStringList& categories = m_ctx.session.categoryNames();
        QStringList lines;
        // Groups 1 to 3 are listed only when set, each headed by the category name at k - 1;
        // value() gives an empty heading when fewer names exist.
        for (int k = 1; k <= 3; ++k)
            if (!racer.group(k).isEmpty())
                lines << categories.value(k - 1) + " - " + racer.group(k);
        groups = lines.join('\n');
        lanes = "Lane/Time\n";
        for (const ReRacing::LaneTime& r : e.check.results)
            lanes += QString::number(r.lane) + " / " + QLocale::system().toString(r.time, 'f', 4) + "\n";
        // For car 17 the button reads "ReRace Car #17".
        caption = QString(kNewRunCaption) + " #" + e.car;
    }
    lReRaceName->setText(name);
    lReRaceGroup->setText(groups);
    lReRaceLanes->setText(lanes);
    bNewRun->setText(caption);
    // Refused boxes are emptied and take the focus, the lane's last.
    if (e.check.car != E::Absent && e.check.car != E::Accepted) {
        eCarNum->clear();
        eCarNum->setFocus(Qt::OtherFocusReason);
    }
    // The lane box is focused after the car box, so when both are refused the lane box ends up
    // with the focus.
    if (e.check.lane != E::Absent && e.check.lane != E::Accepted) {
        eLaneNum->clear();
        eLaneNum->setFocus(Qt::OtherFocusReason);
    }
}

void ReRaceScreen::SetRRCaptions()
{
    // Slot form of SetRRCaption that ignores whether the entry was valid.
    SetRRCaption();
}

void ReRaceScreen::clearEntry()
{
    // Moving the focus back to the car box must not count as the operator leaving a box.
    const QScopedValueRollback busy(m_refocusing, true);
    eCarNum->clear();
    eLaneNum->clear();
    lReRaceName->clear();
    lReRaceGroup->clear();
    lReRaceLanes->clear();
    bNewRun->setText(kNewRunCaption);
    eCarNum->setFocus(Qt::OtherFocusReason);
}

void ReRaceScreen::bRRAddHeatClick()
{
    const Entry e = checkEntry();
    // checkEntry has already given the specific refusals; this notice follows them.
    if (!e.check.valid()) {
        m_ctx.dialogs.notice("Must have a valid Car and Lane to proceed.");
    } else if (m_ctx.dialogs.confirm("Confirm erase previous results.",
                                     {Dialogs::Button::Yes, Dialogs::Button::No},
                                     Dialogs::Button::No) == Dialogs::Button::Yes) {
        // reRace gives the new heat's number, or nullopt, in which case no notice is shown.
        if (const std::optional<int> heat = m_reRacing.reRace(e.car.toInt(), e.lane.toInt()))
            m_ctx.dialogs.notice("Added Heat " + QString::number(*heat) + " for Car " + e.car + " in Lane " +
                                 e.lane + ".");
    }
    // The boxes are emptied in every case: after a refusal, after No, and after a re-race.
    clearEntry();
}

QString ReRaceScreen::removeLaneQuestion(const QString& lane)
{
    return "THIS WILL PERMANENTLY ERASE\n     ALL RESULTS FOR LANE " + lane + ".\n     AND DISABLE LANE " +
           lane + " FOR\n     THE REST OF THIS RACE.\n\n     Yes to continue, No to exit";
}

void ReRaceScreen::bRRClearResultClick()
{
    // Held for the whole call, so focus moves caused by the notices and the question do not run
    // this again from the filter.
    const QScopedValueRollback busy(m_refocusing, true);
    const QString lane = eLaneRemove->text().trimmed();
    // An empty box means no lane has been named, so nothing is checked or asked.
    if (lane.isEmpty())
        return;
    using R = ReRacing::LaneRefusal;
    // Only one digit is accepted, because this also runs when focus leaves the box, not only after
    // typing through the validator.
    const std::optional<int> n = lane.size() == 1 ? number(lane) : std::nullopt;
    const R refusal = n ? m_reRacing.laneRemovalRefusal(*n) : R::NotALane;
    if (refusal != R::None) {
        if (refusal == R::NotALane)
            m_ctx.dialogs.notice("Lane " + lane + " is not a lane: enter one digit from 1 to 6.");
        else if (refusal == R::NoHeats)
            m_ctx.dialogs.notice("Lane " + lane + " has no heats.");
        else
            m_ctx.dialogs.notice("Lane " + lane + " is the only lane in use: it cannot be disabled.");
        // A refused lane is emptied so it is not offered again.
        eLaneRemove->clear();
        return;
    }
    if (m_ctx.dialogs.confirm(removeLaneQuestion(lane), {Dialogs::Button::Yes, Dialogs::Button::No},
                              Dialogs::Button::No) != Dialogs::Button::Yes)
        return;
    const ReRacing::LaneRemoval removal = m_reRacing.removeLane(*n);
    // removeLane can still refuse; the count and make-up note are shown only when it does not.
    if (removal.refusal == R::None)
        m_ctx.dialogs.notice(QString::number(removal.deleted) + " Times in Lane " + lane + " were deleted." +
                             makeUpNote(removal.behind));
    eLaneRemove->clear();
}

void ReRaceScreen::bShowHeatsClick()
{
    // This is true only when nothing is scheduled and the operator did not answer No; otherwise
    // the schedule has been previewed, or the offer declined.
    if (!ReportPreview::previewScheduleOrOffer(m_ctx))
        return;
    // Heats are created on the race page, which previews the schedule itself.
    m_ctx.shell.showPage(Page::Race);
    emit createHeatOrderRequested();
}

void ReRaceScreen::HelpReRaceClick()
{
    m_ctx.dialogs.noticePlain(kHelpText);
}

void ReRaceScreen::ReRaceResize()
{
    // Keeps the lane box at 144, 6 inside the button, wherever the layout has placed the button.
    eLaneRemove->move(bRRClearResult->x() + kLaneRemoveLeft, bRRClearResult->y() + kLaneRemoveTop);
    // The lane box is raised so it stays above the button it overlaps.
    eLaneRemove->raise();
}

void ReRaceScreen::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so the page's new size is in place before the box is moved.
    QWidget::resizeEvent(event);
    ReRaceResize();
}

bool ReRaceScreen::eventFilter(QObject* watched, QEvent* event)
{
    bool filtered = false;
    // If the handler throws, filtered stays false and the event goes on as usual.
    guardSlot(m_ctx.dialogs, [&] { filtered = filterEvent(watched, event); });
    return filtered;
}

bool ReRaceScreen::filterEvent(QObject* watched, QEvent* event)
{
    if (watched == bRRClearResult) {
        // The layout places the button after the page's own resize.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            ReRaceResize();
        // The button's events are only watched, never consumed.
        return false;
    }
    // Only focus leaving a box matters, and only when the operator caused it and the store is
    // open.
    if (event->type() != QEvent::FocusOut || m_refocusing || !m_ctx.session.store().isOpen())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A menu or another window takes the keyboard for a while: the box is not left.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
    // A click on the box's own button does the same check itself; a question asked on the way
    // to it would swallow the click.
    const bool toOwnButton =
        reason == Qt::MouseFocusReason &&
        QApplication::focusWidget() == (watched == eLaneRemove ? bRRClearResult : bNewRun);
    // Focus leaving for the box's own button with a mouse click lets the click do the check.
    if (toOwnButton)
        return false;
    // Keeps any dialog this check opens from causing a nested focus-out check.
    const QScopedValueRollback checking(m_refocusing, true);
    if (watched == eLaneRemove)
        bRRClearResultClick();
    else
        SetRRCaptions();
    // Events are never consumed; the box still loses its focus as usual.
    return false;
}
