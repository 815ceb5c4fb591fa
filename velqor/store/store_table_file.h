#pragma once
// A small table file of the store's own, kept beside the goods files (what an unanswered add
// sent, the local ids records left): a header of column names and rows of texts, every cell
// quoted, in the system code page. The closing quote of the last cell shows that the file arrived
// whole: a file cut short, or of another table, reads as nothing.
#include <optional>
#include <span>
#include <vector>

#include "shared/tstring.h"

using StoreTableRow = std::vector<tstring>;  // one text per column, in the columns' order

// Writes the table whole, through the atomic writer, with the folders below the data folder that
// it needs. False, with errno set, when the disk refused it.
bool WriteStoreTable(tstring_view path, std::span<const tstring_view> columns, std::span<const StoreTableRow> rows);
// The rows, each with the cells of `columns` in that order (a column's header may stand anywhere
// in the file); nothing when the file is missing, cannot be read, does not read whole or lacks
// one of the columns.
std::optional<std::vector<StoreTableRow>> ReadStoreTable(tstring_view path, std::span<const tstring_view> columns);
