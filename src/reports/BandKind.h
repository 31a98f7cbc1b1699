/*
 * Kinds of report band, each placed differently by the band layout.
 */
#pragma once

enum class BandKind { Title, ColumnHeader, GroupHeader, Detail, PageFooter, Summary };
