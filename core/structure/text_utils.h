// Small text utilities every part of structuring, rendering, cleaning and storing shares:
// whitespace normalisation, words, line joining with hyphen repair, list markers, and the word
// and line counts of a tree. Whitespace is the system's one set (vantu::text::is_space); lengths
// are UTF-16 code units. All functions are pure and thread-safe.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::structure {

using TextRows = std::vector<QStringList>;

// Every run of whitespace becomes one space; none is left at either end.
QString normaliseText(const QString& text);

// The words of the normalised text: anything between spaces, punctuation included.
QStringList splitWords(const QString& text);
qsizetype countWords(QStringView text);

// Joins normalised texts with one space, skipping empty ones. Where the text so far ends with an
// ASCII letter and a hyphen and the next begins with a lower-case ASCII letter, the hyphen goes
// and the two are joined directly ("Fri-" + "day" = "Friday").
QString joinLines(const QStringList& texts);

// The text without trailing whitespace (indentation kept).
QString trim_end(const QString& text);

// joinLines over the texts of the block's lines.
QString blockText(const Block& block);

// The text without a leading list marker ("-", "•", "3.", "(b)", ...) and the whitespace after
// it. A marker needs whitespace after it; a text that would be left empty is returned unchanged.
QString stripListMarker(const QString& text);

// One item per line of the block, markers stripped; wrapped items are never joined.
QStringList listItems(const Block& block);

// The texts of the block's rows; no rows when the block has none.
TextRows tableCells(const Block& block);

// Every row extended with empty cells to the length of the longest.
TextRows padRows(TextRows rows);

// The raw texts of the block's lines joined with line feeds, so code keeps its indentation.
QString codeText(const Block& block);

// Words of a tree: per cell for blocks with rows, per item (markers not counted) for lists, and
// of the joined block text otherwise, so a word repaired across two lines counts once.
std::int64_t countTreeWords(const BlockTree& blocks);

// Lines of a tree: cells of blocks with rows, lines of every other block.
std::int64_t countTreeLines(const BlockTree& blocks);

}  // namespace vantu::structure
