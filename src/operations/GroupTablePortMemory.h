#pragma once

#include "timer/PortMemory.h"

// The remembered port in row 5 of the program-level "Group.dat" of a data folder.
class GroupTablePortMemory : public PortMemory
{
public:
    explicit GroupTablePortMemory(const QString& dataFolderPath);

    QString loadName() override;
    void storeName(const QString& name) override;

    static constexpr int SettingsRow = 5;

private:
    QString datPath() const;

    QString m_folder;
};
