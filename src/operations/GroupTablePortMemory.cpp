/*
 * Reads and writes the remembered port name in a settings row of the data folder's program-level
 * group table, opening the table anew on each call.
 */
#include "GroupTablePortMemory.h"

#include "store/DataFolder.h"
#include "store/GroupTable.h"

GroupTablePortMemory::GroupTablePortMemory(const QString& dataFolderPath) : m_folder(dataFolderPath) {}

QString GroupTablePortMemory::datPath() const
{
    return DataFolder(m_folder).resolve(DataFolder::programSettingsFile());
}

QString GroupTablePortMemory::loadName()
{
    return GroupTable(datPath()).row(SettingsRow).G_NAME;
}

void GroupTablePortMemory::storeName(const QString& name)
{
    GroupTable(datPath()).setName(SettingsRow, name);
}
