#pragma once

// The pages of the main window, as the core names them when it asks for one.
enum class Page { Setup, Entries, Race, Reports, ReRace, Hidden };
