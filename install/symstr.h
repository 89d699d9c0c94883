// Module SYMSTR: symbolic texts expanded into strings, paths normalised,
// and the symbols' values, which the symbols own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "description.h"

// What expansion reads besides the description: the drive letters (upper
// case) the destination and source roots stand for, and the full path of
// the source file the installation run is processing.
extern char destination_drive;
extern char source_drive;
extern std::string source_file_path;

// The text's pieces joined in order; with `separators` one backslash goes
// between consecutive pieces. Doubled backslashes come out single. A null
// text expands to "". A node of unknown kind is a fatal internal error.
std::string expand(SymText text, bool separators = false);
// The names that unused-name pieces chose are chosen anew from here on (at
// the start of each installation run).
void forget_chosen_names();

// A path as the installer uses it: blanks removed, single backslashes, the
// destination drive when none is named, absolute from that drive's current
// directory, no trailing backslash but after the root. Every component but
// the last must fit 9 characters (a dot then at most 3); a path that does
// not, or whose drive's directory cannot be read, unwinds.
std::string normalise_path(std::string_view path);

// A symbol's current text: its value, or while it has none its default
// expanded as a path.
std::string symbol_text(const Symbol& symbol);

// Option `index` of a cycle or pick list becomes the symbol's value.
void select_option(Symbol& symbol, int index);

// The symbols' first values: a text symbol its expanded default, a cycle
// or pick list its first option; a path keeps none and follows its default
// until the user edits it.
void set_initial_values(std::span<Symbol* const> symbols);
