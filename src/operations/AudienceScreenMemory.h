#pragma once

class RaceStore;

// The screen the audience display was last put on, kept with the open race's settings: the
// otherwise unused flag of row 4 of the race's group table, "1".."9" for the first nine screens
// of the computer.
class AudienceScreenMemory
{
public:
    static constexpr int Row = 4;

    // 0 when none is remembered.
    static int load(const RaceStore& store);
    // Screens beyond the ninth are not remembered.
    static void store(RaceStore& store, int screenNumber);
};
