#pragma once

#include <QComboBox>

// A group box of the entry screen: an editable box of at most 5 upper-case letters over the
// sorted team names of its grouping. Typing completes from the list: the rest of the first
// matching name is added and selected, so the next keystroke replaces it; Backspace and Delete
// never complete again. Down, PageUp and PageDown belong to the screen (new racer, browsing),
// so they do not step through the list while it is closed.
class GroupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit GroupComboBox(QWidget* parent = nullptr);

    QStringList teams() const;
    void setTeams(const QStringList& teams);
    // Adds a name in its sorted place unless it is there already.
    void addTeam(const QString& team);
    // The stored value, shown without completing.
    void showValue(const QString& value);
    bool popupVisible() const;

    int LastGroupKey() const { return m_lastKey; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ComboGroupChange(const QString& typed);

    int m_lastKey = 0;
};
