#pragma once

// The reports a race can be asked for, by the Reports tab and the command line alike.
enum class ReportKind { CarNumber, Name, Schedule, Speed, Detail, Team1, Team2, Team3, Awards, Certificates };
