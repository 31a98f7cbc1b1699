#include "AudienceScreenMemory.h"

#include "store/GroupTable.h"
#include "store/RaceStore.h"

int AudienceScreenMemory::load(const RaceStore& store)
{
    const QString flag = store.group().row(Row).G_NUM;
    const int n = flag.size() == 1 ? flag.toInt() : 0;
    return n >= 1 && n <= 9 ? n : 0;
}

void AudienceScreenMemory::store(RaceStore& store, int screenNumber)
{
    GroupTable group = store.group();
    // A race's table has its settings row below this one; a shorter one is left as it is.
    if (screenNumber < 1 || screenNumber > 9 || group.rowCount() <= Row)
        return;
    group.setRow(Row, group.row(Row).G_NAME, QString::number(screenNumber));
}
