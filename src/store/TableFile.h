#pragma once

#include "TableSchema.h"

#include <QString>

// A table file is a ".dat" SQLite file holding one table, with its ".idx" descriptor beside it.
namespace TableFile {

QString descriptorPath(const QString& datPath);

// Creates an empty table file and its descriptor (overwrites neither: both must be absent).
void create(const QString& datPath, TableKind kind);

// The descriptor's version text; empty when there is no descriptor.
QString readVersion(const QString& datPath);

// Makes the file ready to open: "4.00" as it is, an older format upgraded in place,
// a newer one refused. Throws HkError when the file is missing, newer or unreadable, and
// names it damaged when it is empty or no table of ours; such a file is never written.
void OpenTableFile(const QString& datPath);

// Integrity check and index rebuild from the descriptor; rewrites a missing descriptor.
// A damaged file is reported with its name, never emptied.
void repair(const QString& datPath);

} // namespace TableFile
