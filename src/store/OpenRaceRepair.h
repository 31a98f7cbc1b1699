#pragma once

#include "TableSchema.h"

class RaceStore;

// Repair of the open race's tables through the race's own connection: SQLite cannot work on
// an attached file from a second connection while the race holds it. Runs inside the caller's
// transaction, so a failure leaves the tables as they were.
class OpenRaceRepair
{
public:
    // Integrity check and index rebuild from the descriptor; a missing descriptor is rewritten.
    // An empty table is left alone. A damaged file is reported with its name, never emptied.
    static void repairTable(RaceStore& store, TableKind kind);

    // The schema the race connection reaches the table's file under.
    static QString schemaOf(TableKind kind);
    // The file behind a schema of the race connection.
    static QString filePathOf(const RaceStore& store, const QString& schema);
};
