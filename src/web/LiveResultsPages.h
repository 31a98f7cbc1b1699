#pragma once

#include "operations/RaceBoard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The pages of the live results site, made from a board snapshot: plain HTML for phones that
// reloads itself. Every text that came from the race is escaped.
class LiveResultsPages
{
public:
    static constexpr int RefreshSeconds = 5;

    // The paths served, in the order of the navigation bar.
    static QStringList paths();
    // The page at path, or nullopt for a path that is not one of ours.
    static std::optional<QByteArray> render(const QString& path, const RaceBoard::Snapshot& s);
    // The five characters with a meaning in HTML text and attributes, as entities.
    static QString escape(const QString& text);
};
