// The installation description: the linked, constant records that the
// installer's engine interprets. Menus and their items, the symbols the user
// sees and changes, symbolic texts assembled at run time, conditions, checks,
// the source disks and the three installation plans with their file rules
// and steps. Nothing is read from a file; at run time only the symbols'
// values and option indexes, the source disks' done flags and the floppy
// plan's identity checks change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct Symbol;
struct SymNode;
struct Condition;
struct Check;
struct InstallMenu;
struct PlanEntry;
struct Step;

// A symbolic text is a singly linked list of pieces; none (null) expands to
// nothing.
using SymText = const SymNode*;

enum class SymKind : std::uint16_t {
  literal = 0,           // value.literal
  symbol = 1,            // value.symbol: its value, or its default as a path
  source_file = 2,       // the full path of the source file being processed
  full_path = 3,         // value.text as a normalised path from its drive letter
  file_part = 4,         // value.text's last component with one leading backslash
  destination_root = 5,  // "X:\" of the destination drive
  source_root = 6,       // "X:\" of the source drive
  unused_name = 7,       // value.text as a path, or while a file of that name is
                         // there a numbered one that is not; chosen once a run
};

struct SymNode {
  SymKind kind;
  union Value {
    const char* literal;
    Symbol* symbol;
    SymText text;
  } value;
  SymText next;
};

enum class SymbolKind : std::uint16_t { text = 0, cycle = 1, pick_list = 2, path = 3 };

// A value the user can see and change.
struct Symbol {
  SymbolKind kind;
  std::optional<std::string> value;  // owned by the symbol; none until set
  union Source {
    SymText default_text;    // text and path symbols
    const SymText* options;  // cycle and pick list: a null-ended array
  } source;
  const Check* check;  // what a path must pass before an installation starts
  SymText error_text;  // shown when the check fails
  int option_index;    // the current option of a cycle or pick list
};

enum class ConditionKind : std::uint16_t {
  equal = 0,                   // the two expanded texts are the same, case and all
  both = 1,                    // second looked at only when the first holds
  either = 2,                  // second looked at only when the first fails
  negation = 3,                // first.condition does not hold
  floppy_disk = 4,             // the plan entry being worked on is a floppy work disk
  fixed_disk = 5,              // the plan entry being worked on is the fixed disk
  last_program_succeeded = 6,  // the run's last program ran and ended with code 0
  run_complete = 7,            // no program or routine of the run has failed so far
};

// A missing condition (null) holds.
struct Condition {
  ConditionKind kind;
  union Operand {
    SymText text;
    const Condition* condition;
  };
  Operand first, second;
};

enum class CheckKind : std::uint16_t {
  volume_label = 0,  // the current disk's label is the expanded text
  empty_disk = 1,    // the destination disk holds no file
  file_exists = 2,   // the expanded text names a file (not a device)
  can_create = 3,    // a file can be created at the expanded path
};

// A missing check, or one whose condition does not hold, passes.
struct Check {
  CheckKind kind;
  SymText text;
  const Condition* condition;
};

enum class ItemKind : std::uint16_t {
  line = 0,           // a selectable line; help is its Description paragraph
  key = 1,            // a key binding: text its label, help its word
  blank = 3,          // a blank line, never highlighted
  default_drive = 4,  // key: the destination drive when the start drive is A or B
};

// The menu engine's actions, by the index an item holds.
enum class Action : std::uint16_t {
  edit = 0,      // argument.symbol
  previous = 1,  // close this menu
  select = 2,    // run the highlighted line's action
  help = 3,      // argument.text in a box
  install = 4,   // check the menu's path symbols, then run argument.plan
  sub_menu = 5,  // argument.menu
};

union ActionArgument {
  Symbol* symbol;
  SymText text;
  const PlanEntry* plan;
  const InstallMenu* menu;
};

struct MenuItem {
  ItemKind kind;
  SymText text;
  std::uint16_t key;  // a key code: character, or 128 + scan code
  Action action;
  ActionArgument argument;
  SymText help;
};

struct InstallMenu {
  int column;  // 0 centres the box
  int row;
  std::span<const MenuItem> items;
  int minimum_width;  // of the box's lines
};

// One distribution disk: its name for the insert-disk prompt, how it is
// recognised, whether the run needs it, and whether the run has read it.
struct SourceDisk {
  const char* name;
  const Check* identity;
  const Condition* needed;
  bool done;  // cleared when a run is reset
};

enum class PlanKind : std::uint16_t { fixed_disk = 0, floppy_disk = 1, end = 2 };

// A file rule: a 12-character space-padded DOS name ("????????.H  ", `?`
// matching any one character) or "BEFORE" or "AFTER", and its steps (never
// null; a list of only `end` does nothing). A rule array ends with a null
// pattern.
struct FileRule {
  const char* pattern;
  const Step* steps;
};

// A destination of a plan; a plan is an array ended by kind `end`. The
// identity checks of floppy work disks are changed during a run, so they
// are writable.
struct PlanEntry {
  PlanKind kind;
  SymText label;    // the disk's name for the insert prompt
  Check* identity;  // none for the fixed disk
  const FileRule* rules;
};

enum class Opcode : std::uint16_t {
  call = 0,         // operand.routine on arguments.texts (3, each may be null)
  copy = 1,         // arguments.texts: source, destination
  create = 2,       // operand.progress; arguments.texts: path, contents
  execute = 3,      // operand.progress; arguments.texts: program, arguments..., null
  conditional = 4,  // operand.condition; arguments.steps run when it holds
  end = 5,          // ends a step list
  message = 6,      // arguments.text
  append = 7,       // arguments.texts: path, contents
};

// The routines a call step may name.
enum class Routine : std::uint16_t {
  delete_file = 0,   // the file named by the first text
  rename_file = 1,   // the first text to the second
  replace_file = 2,  // the first text over the second, in one step
};

struct Step {
  Opcode opcode;
  union Operand {
    Routine routine;
    SymText progress;  // null: the default progress line; an empty text shows nothing
    const Condition* condition;
  } operand;
  union Arguments {
    const SymText* texts;
    const Step* steps;
    SymText text;
  } arguments;
};

// The symbols.
extern Symbol ProductDir, LibraryDir, HeaderDir, PlxDir, ExamplesDir;
extern Symbol MemoryModel, FloatingPoint, UnpackExamples;
extern Symbol OldProductDir, OldLibraryDir, OldHeaderDir, OldPlxDir, OldExamplesDir, OldUnpackExamples;
extern Symbol InstallTiny, InstallSmall, InstallCompact, InstallMedium, InstallLarge, InstallHuge;
// Every symbol of the description, for their initial values at start.
extern const std::array<Symbol*, 20> description_symbols;

// The menus: the main menu and its sub-menus.
extern const InstallMenu main_menu, hard_disk_menu, update_menu, floppy_menu, memory_model_menu;

// The three distribution disks, in the order they are read.
extern std::array<SourceDisk, 3> source_disks;

// The installation plans, each ended by an entry of kind `end`.
extern const PlanEntry hard_disk_plan[];
extern const PlanEntry update_plan[];
extern const PlanEntry floppy_plan[];
