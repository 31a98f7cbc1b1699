#pragma once

// The race's settings a report's contents depend on, besides its rows and captions.
struct ReportOptions
{
    int lanesUsedCount = 6;  // the schedule's page breaks
    double TieTime = 1.0;    // milliseconds: team places within it tie
    int EndTime = 7;         // whole seconds: a non-finish's time, left out of the first-to-last line
    bool teamPerPage = true; // every team of a team report starts a page
};
