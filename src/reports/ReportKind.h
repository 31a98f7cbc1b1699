#pragma once

// The reports a race can be asked for, by the Reports tab and the command line alike.
// The result reports join here as they are built.
enum class ReportKind { CarNumber, Name, Schedule };
