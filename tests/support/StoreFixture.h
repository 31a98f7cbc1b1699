#pragma once

#include "store/DataFolder.h"
#include "store/RaceStore.h"

#include <QTemporaryDir>

// A data folder of its own with the race "Pinewood" open in a store, nothing above it.
struct StoreFixture
{
    QTemporaryDir dir;
    RaceStore race;

    StoreFixture()
    {
        DataFolder folder(dir.path());
        folder.ensureInstalled();
        race.open(folder, "Pinewood");
    }

    RaceStore& store() { return race; }
};
