#include "PrintedBand.h"

#include <algorithm>
#include <map>

std::vector<std::vector<const ReportItem*>> PrintedBand::lines() const
{
    // Parts whose tops match share a line; a band may stack several lines (the title does).
    std::map<qint64, std::vector<const ReportItem*>> byTop;
    for (const ReportItem& i : items)
        if (i.isText())
            byTop[qRound64(i.rect.top() * 10)].push_back(&i);
    std::vector<std::vector<const ReportItem*>> result;
    for (auto& [top, line] : byTop) {
        std::stable_sort(line.begin(), line.end(), [](const ReportItem* a, const ReportItem* b) {
            return a->rect.left() < b->rect.left();
        });
        result.push_back(std::move(line));
    }
    return result;
}
