#include "DocumentOpener.h"

#include <QDesktopServices>

namespace {
DocumentOpener::Opener& replaced()
{
    static DocumentOpener::Opener opener;
    return opener;
}
} // namespace

bool DocumentOpener::open(const QString& filePath)
{
    const QUrl url = QUrl::fromLocalFile(filePath);
    if (replaced())
        return replaced()(url);
    return QDesktopServices::openUrl(url);
}

void DocumentOpener::setOpener(Opener opener)
{
    replaced() = std::move(opener);
}
