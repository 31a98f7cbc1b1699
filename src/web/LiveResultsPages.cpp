/*
 * Builds each page of the live results site as one UTF-8 HTML document from a board snapshot.
 * render matches the path against the same paths that paths() gives the navigation bar and picks a
 * body builder: now, standings, schedule or one team category. wrap then puts that body inside a
 * shared head, style sheet, race heading and navigation bar. Tables go through table(), which
 * escapes header cells, while each caller escapes or isolates its own data cells. Text typed by
 * people goes through typed(), so it is both escaped and wrapped in bdi. An unknown path, or a
 * team page whose category is absent, yields nullopt.
 */
#include "LiveResultsPages.h"

namespace {

using Snapshot = RaceBoard::Snapshot;

QString esc(const QString& s)
{
    return LiveResultsPages::escape(s);
}

QString num(int n)
{
    return QString::number(n);
}

// A text someone typed in, set apart from its neighbours: a right-to-left override or an unclosed
// embedding in a name reorders that name only.
QString typed(const QString& s)
{
    return "<bdi>" + esc(s) + "</bdi>";
}

// A table of cells given as HTML, escaped by the caller; the header cells are escaped here.
QString table(const QStringList& header, const QList<QStringList>& rows, const QString& emptyText)
{
    // An empty row list gives a greyed paragraph with emptyText instead of a header with no rows
    // under it.
    if (rows.isEmpty())
        return "<p class=\"none\">" + esc(emptyText) + "</p>\n";
    QString out = "<table>\n<tr>";
    for (const QString& h : header)
        out += "<th>" + esc(h) + "</th>";
    out += "</tr>\n";
    for (const QStringList& row : rows) {
        out += "<tr>";
        // Cells go in unchanged, so each must already be safe HTML; every caller builds them with
        // esc, typed or num.
        for (const QString& cell : row)
            out += "<td>" + cell + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

QString carsTable(const QList<RaceBoard::Car>& cars, const QString& emptyText)
{
    QList<QStringList> rows;
    for (const RaceBoard::Car& c : cars)
        rows << QStringList{num(c.lane), num(c.car), typed(c.name), typed(c.misc)};
    return table({"Lane", "Car", "Name", ""}, rows, emptyText);
}

QString deckSection(const Snapshot& s)
{
    // A heat on deck wins over the track state. With none, an idle track shows no deck section,
    // and any other state says the heat now running is the period's last.
    if (s.deckHeat > 0)
        return "<h2>On deck: heat " + num(s.deckHeat) + "</h2>\n" +
               carsTable(s.deckCars, "No cars assigned.");
    if (s.track == RaceBoard::Track::Idle)
        return {};
    return "<h2>On deck</h2>\n<p class=\"none\">Last heat of period " + num(s.period) + ".</p>\n";
}

QString resultsSection(const Snapshot& s)
{
    if (s.results.isEmpty())
        return "<h2>Last results</h2>\n<p class=\"none\">No heat has finished yet.</p>\n";
    QList<QStringList> rows;
    // Position is trimmed before escaping; lane, car, time and diff are shown as the snapshot
    // holds them.
    for (const RaceBoard::Result& r : s.results)
        rows << QStringList{
            esc(r.position.trimmed()), esc(r.lane), esc(r.car), typed(r.name), esc(r.time), esc(r.diff)};
    // A heat whose number a later period has given again is shown without it.
    const QString title =
        s.resultsHeat > 0 ? "Results of heat " + num(s.resultsHeat) : QString("Last results");
    return "<h2>" + title + "</h2>\n" +
           table({"Ps", "Ln", "Car", "Name", "Time", "Diff"}, rows, "No results.");
}

// While the ceremony runs: the awards revealed so far, the newest first, and nothing ahead of the
// presenter.
QString awardsSection(const Snapshot& s)
{
    QString out = "<h2>Awards</h2>\n";
    if (!s.awardsProvisional.isEmpty())
        out += "<p><strong>" + esc(s.awardsProvisional) + "</strong></p>\n";
    QList<QStringList> rows;
    for (auto a = s.awards.crbegin(); a != s.awards.crend(); ++a)
        rows << QStringList{typed(a->title),
                            esc(a->placeText),
                            a->isForRacer() ? num(a->racer.CAR_NUM.value_or(0)) : QString(),
                            typed(a->winnerName()),
                            a->isForRacer() ? typed(a->team) : QString(),
                            esc(RaceBoard::averageText(a->average, a->heats))};
    return out + table({"Award", "Place", "Car", "Name", "Team", "Average"}, rows,
                       "The first award is about to be presented.");
}

QString nowPage(const Snapshot& s)
{
    // While awards are shown, the page holds only them: no track, deck or results.
    if (s.awardsShown)
        return awardsSection(s);
    QString out = "<h2>" + esc(RaceBoard::trackTitle(s)) + "</h2>\n";
    // An idle track shows only its title, with no table of cars.
    if (s.track != RaceBoard::Track::Idle)
        out += carsTable(s.trackCars, "No cars assigned.");
    return out + deckSection(s) + resultsSection(s);
}

QString standingsPage(const Snapshot& s)
{
    QList<QStringList> rows;
    for (const RaceBoard::Standing& st : s.standings)
        rows << QStringList{esc(st.place), num(st.car), typed(st.name), num(st.heatsRun),
                            esc(RaceBoard::averageText(st.average, st.heatsRun))};
    return "<h2>Standings</h2>\n" +
           table({"Place", "Car", "Name", "Heats", "Average"}, rows, "No car has a result yet.");
}

QString schedulePage(const Snapshot& s)
{
    QString out = "<h2>Heats still to run</h2>\n";
    if (s.schedule.isEmpty())
        return out + "<p class=\"none\">No heat is waiting.</p>\n";
    for (const RaceBoard::ScheduledHeat& h : s.schedule)
        out += "<h3>Heat " + num(h.heat) + "</h3>\n" + carsTable(h.cars, "No cars assigned.");
    return out;
}

QString teamsPage(const Snapshot& s, int k)
{
    const RaceBoard::Category& c = s.categories.at(k);
    QList<QStringList> rows;
    int place = 0;
    // place counts only teams that have runs, so a team without runs gets no place or average and
    // uses up no number: with runs 3, 0, 2 in that order the places read 1, blank, 2.
    for (const RaceBoard::Team& t : c.teams)
        rows << QStringList{t.runs > 0 ? num(++place) : QString(), typed(t.name), num(t.runs),
                            t.runs > 0 ? esc(RaceBoard::averageText(t.average, t.runs)) : QString()};
    return "<h2>" + typed(c.title) + "</h2>\n" +
           table({"Place", "Team", "Runs", "Average"}, rows, "No team in this category.");
}

// The name of a page in the navigation bar, as HTML.
QString navTitle(const QString& path, const Snapshot& s)
{
    if (path == "/")
        return "Now";
    if (path == "/standings")
        return "Standings";
    if (path == "/schedule")
        return "Schedule";
    // Only the path's last character picks the category: "/teams2" gives 2, the second category. A
    // missing category, or a last character that is not a digit (toInt gives 0), shows the escaped
    // path instead, e.g. "/teams3" with two categories.
    const int k = path.right(1).toInt();
    if (k >= 1 && k <= s.categories.size())
        return typed(s.categories.at(k - 1).title);
    return esc(path);
}

QByteArray wrap(const QString& path, const Snapshot& s, const QString& body)
{
    QString nav;
    // Every path of paths() gets a link, even one render would refuse, and only the current path
    // gets the class "here".
    for (const QString& p : LiveResultsPages::paths())
        nav += QString("<a href=\"%1\"%2>%3</a> ").arg(p, p == path ? " class=\"here\"" : "", navTitle(p, s));
    // A title holds no markup: the isolating marks around the race name do what <bdi> does.
    const QString title = esc(QChar(0x2068) + s.raceName + QChar(0x2069));
    QString html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                   "<meta http-equiv=\"refresh\" content=\"" +
                   num(LiveResultsPages::RefreshSeconds) + "\">\n<title>" + title +
                   "</title>\n<style>\n"
                   "body{font-family:sans-serif;margin:0.5em;font-size:18px}\n"
                   "nav a{display:inline-block;padding:0.3em 0.5em;margin:0.1em;background:#eee;color:#00c;"
                   "text-decoration:none;border-radius:4px}\n"
                   "nav a.here{background:#fd0;color:#000}\n"
                   "table{border-collapse:collapse;width:100%}\n"
                   "th,td{text-align:left;padding:0.25em 0.3em;border-bottom:1px solid #ddd}\n"
                   // A long name breaks inside a word rather than push the page wider than a phone;
                   // numbers and times stay whole.
                   "bdi{overflow-wrap:anywhere}\n"
                   "tr:nth-child(even) td{background:#f6f6f6}\n"
                   ".none{color:#666}\n"
                   "</style></head>\n<body>\n<h1>" +
                   typed(s.raceName) + "</h1>\n<p>Set " + num(s.set) + ", period " + num(s.period) +
                   (s.recordLine.isEmpty() ? QString() : " &middot; " + typed(s.recordLine)) + "</p>\n<nav>" +
                   nav + "</nav>\n" + body + "</body></html>\n";
    // The whole document is built as one QString and encoded to UTF-8 once here, matching the meta
    // charset in the head.
    return html.toUtf8();
}

} // namespace

QStringList LiveResultsPages::paths()
{
    return {"/", "/standings", "/schedule", "/teams1", "/teams2", "/teams3"};
}

std::optional<QByteArray> LiveResultsPages::render(const QString& path, const RaceBoard::Snapshot& s)
{
    if (path == "/")
        return wrap(path, s, nowPage(s));
    if (path == "/standings")
        return wrap(path, s, standingsPage(s));
    if (path == "/schedule")
        return wrap(path, s, schedulePage(s));
    // Team pages exist only for categories 1 to 3, and only when the snapshot has that many;
    // "/teams3" with two categories falls through to nullopt.
    for (int k = 1; k <= 3; ++k)
        if (path == "/teams" + QString::number(k) && s.categories.size() >= k)
            return wrap(path, s, teamsPage(s, k - 1));
    return std::nullopt;
}

QString LiveResultsPages::escape(const QString& text)
{
    QString out;
    // Reserving the input length covers text with no entity; each entity only grows the string
    // beyond it.
    out.reserve(text.size());
    // Each UTF-16 unit is looked at alone; everything else, bidi marks and surrogates included,
    // passes through unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
