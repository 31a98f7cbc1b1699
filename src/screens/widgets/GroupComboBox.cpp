/*
 * Editable team box that completes names as they are typed. Input is capped at 5 characters and
 * upper-cased. keyPressEvent stores each key in m_lastKey, and ComboGroupChange reads it on each
 * user edit to skip completion after Backspace or Delete. setTeams and showValue block signals, so
 * refilling the box or showing a value is not reported.
 */
#include "GroupComboBox.h"

#include "operations/RacerEntryOps.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace {
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Never rejects: every input is Acceptable, and only its case changes.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

GroupComboBox::GroupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // the completion below is the box's own
    setMaxVisibleItems(12);
    lineEdit()->setMaxLength(5);
    setValidator(new UpperCaseValidator(this));
    connect(lineEdit(), &QLineEdit::textEdited, this, &GroupComboBox::ComboGroupChange);
}

QStringList GroupComboBox::teams() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void GroupComboBox::setTeams(const QStringList& teams)
{
    const QString text = currentText();
    QStringList sorted = teams;
    sorted.sort();
    sorted.removeDuplicates();
    // Silenced so that clearing and refilling report no index change; showValue then puts back the
    // text that was shown.
    blockSignals(true);
    clear();
    addItems(sorted);
    blockSignals(false);
    showValue(text);
}

void GroupComboBox::addTeam(const QString& team)
{
    if (team.isEmpty() || findText(team, Qt::MatchExactly) >= 0)
        return;
    QStringList all = teams();
    all << team;
    setTeams(all);
}

void GroupComboBox::showValue(const QString& value)
{
    blockSignals(true);
    setCurrentIndex(findText(value, Qt::MatchExactly));
    setEditText(value);
    blockSignals(false);
}

bool GroupComboBox::popupVisible() const
{
    return view() && view()->isVisible();
}

void GroupComboBox::keyPressEvent(QKeyEvent* event)
{
    m_lastKey = event->key();
    if (!popupVisible() &&
        (event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
         event->key() == Qt::Key_PageDown) &&
        !(event->modifiers() & Qt::AltModifier)) {
        // Ignored so the key goes on to the parent screen; with Alt held, the base class still
        // opens the list.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void GroupComboBox::ComboGroupChange(const QString& typed)
{
    if (m_lastKey == Qt::Key_Backspace || m_lastKey == Qt::Key_Delete) {
        m_lastKey = 0;
        return;
    }
    m_lastKey = 0;
    const int i = RacerEntryOps::completeTeamName(teams(), typed);
    if (i < 0)
        return;
    const QString item = itemText(i);
    blockSignals(true);
    setCurrentIndex(i);
    blockSignals(false);
    lineEdit()->setText(item);
    // Selects the completed tail: typed "AB" with item "ABCDE" selects from 2 for 3 letters,
    // "CDE", so the next key replaces it.
    lineEdit()->setSelection(typed.size(), item.size() - typed.size());
}
