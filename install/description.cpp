// The installation description of the Vexel C 2.01 package: its symbols,
// menus, source disks and the hard-disk, update and floppy plans. Every
// record is constant-initialised and linked by pointers; a symbolic text is
// written as the list of its pieces.
#include "description.h"

#include <cstddef>

#include "getkey.h"

namespace {

// One piece of a symbolic text before it is linked.
struct Piece {
  // The kind decides which member of value holds the operand: literal for a literal, symbol for a
  // symbol, text for full_path, file_part and unused_name. A source_file or destination_root piece
  // has no operand and fills the value with a null literal, so that member must not be read as a
  // string for those two kinds.
  SymKind kind;
  SymNode::Value value;
};

// Stores the pointer, not the characters, so the argument must live as long as the description
// does. String literals satisfy that.
constexpr Piece lit(const char* literal) { return {SymKind::literal, {.literal = literal}}; }
// Takes the symbol by reference and stores its address. The text therefore holds no value of its
// own: what it stands for depends on the symbol at the time the text is expanded, which is how one
// constant text can follow a path the user edits in a menu.
constexpr Piece sym(Symbol& symbol) { return {SymKind::symbol, {.symbol = &symbol}}; }
constexpr Piece source_file() { return {SymKind::source_file, {.literal = nullptr}}; }
// The operand is itself a symbolic text, of which the piece keeps the first node's address. The
// inner text must be an object of static storage; that is why old_zq_exe_path is defined on its
// own before old_zq_exe wraps it.
constexpr Piece full_path(SymText text) { return {SymKind::full_path, {.text = text}}; }
constexpr Piece file_part(SymText text) { return {SymKind::file_part, {.text = text}}; }
constexpr Piece destination_root() { return {SymKind::destination_root, {.literal = nullptr}}; }
// Wraps the wanted path and leaves the choice of a free name to the expansion of the text. Every
// step that has to reach the same file must go through the same wrapped text, as the steps around
// junk_path do.
constexpr Piece unused(SymText path) { return {SymKind::unused_name, {.text = path}}; }

// A symbolic text: its pieces as nodes, each linked to the next.
template <std::size_t N>
struct Text {
  // The next pointers lead into this very array, so a copied Text would hold nodes that still
  // point into the object it was copied from. Define each Text as a named object at namespace
  // scope and pass it on as a SymText.
  SymNode nodes[N];
  template <class... Pieces>
  constexpr explicit Text(Pieces... pieces) : nodes{} {
    // The parameter pack is first laid out as an array because the loop below needs to reach the
    // pieces by index.
    const Piece list[] = {pieces...};
    // Each node gets the address of its successor and the last one a null pointer, which ends the
    // text. With three pieces nodes[0] points to nodes[1], nodes[1] to nodes[2], and nodes[2] to
    // nothing; a text of one piece is a single node with a null link.
    for (std::size_t i = 0; i < N; ++i) nodes[i] = {list[i].kind, list[i].value, i + 1 < N ? &nodes[i + 1] : nullptr};
  }
  // Hands out the first node, from which the rest is reached by the links. The conversion is
  // implicit so that a Text can stand directly in a SymText array, such as yes_no, or in a
  // condition, step or menu item.
  constexpr operator SymText() const { return nodes; }
};
// N does not occur among the constructor's parameters, so the compiler cannot deduce it from them;
// this guide sets it to the number of pieces. Text{sym(ProductDir), lit("LIB")} becomes Text<2>.
// An added piece changes the size by itself.
template <class... Pieces>
Text(Pieces...) -> Text<sizeof...(Pieces)>;

// Both sides are symbolic texts rather than strings, so a symbol is compared through a one-piece
// text such as tiny_chosen. The right-hand sides in this description are the option texts
// themselves, which keeps the trailing blanks of "Yes " or "Emulation   " equal on both sides.
constexpr Condition equal(SymText first, SymText second) {
  return {ConditionKind::equal, {.text = first}, {.text = second}};
}
// Keeps the addresses of its two operands, so these must be named objects with static storage, as
// installs_tiny and installs_small are. The result of equal() passed in directly would be gone by
// the time the condition is evaluated.
constexpr Condition either(const Condition& first, const Condition& second) {
  return {ConditionKind::either, {.condition = &first}, {.condition = &second}};
}

// Has one operand, kept by address as in either(); the second slot is filled with a null pointer
// just to complete the record.
constexpr Condition negation(const Condition& condition) {
  return {ConditionKind::negation, {.condition = &condition}, {.condition = nullptr}};
}
// For conditions that ask about the run itself and not about a text, so both operands stay null.
// The kind alone says what is tested.
constexpr Condition run_state(ConditionKind kind) { return {kind, {.text = nullptr}, {.text = nullptr}}; }

// Step lists are handed around as bare pointers without a length, so this entry is what stops
// them. A list without it would be read past its end; that holds for the nested lists of when() as
// well.
constexpr Step end_of_list{Opcode::end, {.progress = nullptr}, {.texts = nullptr}};
// The array holds exactly two texts, source first and destination second, and has no closing null.
// Because the texts are symbolic, one copy step serves every file its rule matches: source stands
// for the current file and file_part(source) for its name.
constexpr Step copy(const SymText* source_and_destination) {
  return {Opcode::copy, {.progress = nullptr}, {.texts = source_and_destination}};
}
// The condition takes the slot in which other steps carry a progress text, so a conditional step
// has none of its own. There is no else branch: a choice between two actions is written as two
// steps with opposite conditions, as in examples_archive.
constexpr Step when(const Condition& condition, const Step* steps) {
  return {Opcode::conditional, {.condition = &condition}, {.steps = steps}};
}
// The array is a pair, path first and contents second, without a closing null. The progress text
// may be a null pointer, as it is for the configuration file.
constexpr Step create(SymText progress, const SymText* path_and_contents) {
  return {Opcode::create, {.progress = progress}, {.texts = path_and_contents}};
}
constexpr Step append(const SymText* path_and_contents) {
  return {Opcode::append, {.progress = nullptr}, {.texts = path_and_contents}};
}
// The array starts with the program, followed by its arguments in command-line order. Their number
// differs from program to program, so the list must end with a null pointer, unlike the pairs that
// copy, create and append take.
constexpr Step execute(SymText progress, const SymText* program_and_arguments) {
  return {Opcode::execute, {.progress = progress}, {.texts = program_and_arguments}};
}
// The routine's number occupies the slot of the progress text, and the texts are its operands in
// the order the routine expects. For replace_file here that is the new file and then the old one;
// the lists passed in this description close with null pointers.
constexpr Step call(Routine routine, const SymText* texts) {
  return {Opcode::call, {.routine = routine}, {.texts = texts}};
}
constexpr Step message(SymText text) { return {Opcode::message, {.progress = nullptr}, {.text = text}}; }

constexpr MenuItem line(SymText text, Action action, ActionArgument argument, SymText help) {
  return {ItemKind::line, text, 0, action, argument, help};
}
// The symbol comes in twice: inside the text, which shows its value, and as the argument, which
// the edit action changes. Both must be the same one, or ENTER would change a value other than the
// one on the line. product_line, for instance, ends in sym(ProductDir) and is paired with
// ProductDir.
constexpr MenuItem symbol_line(SymText text, Symbol& symbol, SymText help) {
  return line(text, Action::edit, {.symbol = &symbol}, help);
}
// The last field holds the word that goes with the label, such as Help beside F1, where a line of
// the menu keeps its help paragraph. The code is the key that triggers the action.
constexpr MenuItem key(SymText label, std::uint16_t code, Action action, ActionArgument argument, SymText word) {
  return {ItemKind::key, label, code, action, argument, word};
}
constexpr MenuItem blank_line{ItemKind::blank, nullptr, 0, Action::select, {.text = nullptr}, nullptr};
// The drive letter travels in the field that holds the key code in a key item, widened from char
// to 16 bits: 'C' is stored as 67. The action and its argument are fillers.
constexpr MenuItem default_drive(char letter) {
  return {ItemKind::default_drive, nullptr,           static_cast<std::uint16_t>(letter),
          Action::select,          {.text = nullptr}, nullptr};
}
constexpr ActionArgument no_argument{.text = nullptr};

// ---- Option lists of the cycle and pick-list symbols.

constinit const Text yes{lit("Yes ")};
// Padded with two blanks to the four characters of "Yes ", so that a line showing the option keeps
// its length when the user toggles it. A new option in such a list should be padded to the same
// width.
constinit const Text no{lit("No  ")};
// The options are separate Text objects, and the conditions further down compare against these
// same objects. The null pointer ends the list, which carries no count.
constinit const SymText yes_no[] = {yes, no, nullptr};

constinit const Text small{lit("Small")};
constinit const Text tiny{lit("Tiny")};
constinit const Text medium{lit("Medium")};
constinit const Text compact{lit("Compact")};
constinit const Text large{lit("Large")};
constinit const Text huge{lit("Huge")};
// The names are not padded to one width, unlike those of the cycle symbols. The model_ conditions
// of the floppy plan compare against these texts, so changing a name here changes both sides of
// the comparison together.
constinit const SymText memory_models[] = {small, tiny, medium, compact, large, huge, nullptr};

constinit const Text emulation{lit("Emulation   ")};
constinit const Text coprocessor{lit("8087/80287  ")};
constinit const Text no_floating_point{lit("None        ")};
// The three texts are 12 characters long each, blanks included: "Emulation" has 9 and gets 3,
// "8087/80287" has 10 and gets 2, "None" has 4 and gets 8.
constinit const SymText floating_point_options[] = {emulation, coprocessor, no_floating_point, nullptr};

// ---- Defaults, checks and error texts of the path symbols.

constinit const Text product_default{destination_root(), lit("\\ZQ")};
// The default refers to ProductDir instead of repeating a path, so it follows the product
// directory the user has chosen. The pointers run in one direction: LibraryDir to this text, the
// text to ProductDir, and ProductDir to a default that names no other symbol. A default that led
// back to its own symbol would have no end.
constinit const Text library_default{sym(ProductDir), lit("LIB")};
constinit const Text header_default{sym(ProductDir), lit("INCLUDE")};
constinit const Text same_as_product{sym(ProductDir)};
// Starts with a literal and not with the destination root as product_default does, so it names no
// drive.
constinit const Text old_product_default{lit("\\ZQ")};
constinit const Text old_library_default{sym(OldProductDir), lit("LIB")};
constinit const Text old_header_default{sym(OldProductDir), lit("INCLUDE")};
constinit const Text same_as_old_product{sym(OldProductDir)};

constinit const Text invalid_directory{lit("Invalid directory name or format.")};
// Belongs to old_product_has_zq, the one path check that looks for an existing file. The other
// path symbols share the general message above.
constinit const Text no_zq_exe{lit("Directory does not contain a ZQ.EXE file.")};

// The can_create check is given the path of a file, while the symbol holds a directory. A made-up
// file name inside the directory turns one into the other. The texts below do the same for the
// other directories.
constinit const Text product_dummy{sym(ProductDir), lit("\\DUMMY.DMY")};
constinit const Text library_dummy{sym(LibraryDir), lit("\\DUMMY.DMY")};
constinit const Text header_dummy{sym(HeaderDir), lit("\\DUMMY.DMY")};
constinit const Text plx_dummy{sym(PlxDir), lit("\\DUMMY.DMY")};
constinit const Text examples_dummy{sym(ExamplesDir), lit("\\DUMMY.DMY")};
constinit const Text old_zq_exe_path{sym(OldProductDir), lit("\\ZQ.EXE")};
constinit const Text old_zq_exe{full_path(old_zq_exe_path)};
constinit const Text old_library_dummy{sym(OldLibraryDir), lit("\\DUMMY.DMY")};
constinit const Text old_header_dummy{sym(OldHeaderDir), lit("\\DUMMY.DMY")};
constinit const Text old_plx_dummy{sym(OldPlxDir), lit("\\DUMMY.DMY")};
constinit const Text old_examples_dummy{sym(OldExamplesDir), lit("\\DUMMY.DMY")};

constinit const Check product_creatable{CheckKind::can_create, product_dummy, nullptr};
constinit const Check library_creatable{CheckKind::can_create, library_dummy, nullptr};
constinit const Check header_creatable{CheckKind::can_create, header_dummy, nullptr};
constinit const Check plx_creatable{CheckKind::can_create, plx_dummy, nullptr};
constinit const Check examples_creatable{CheckKind::can_create, examples_dummy, nullptr};
// An update needs an installed copy to work on: the user's settings are read from the old ZQ.EXE.
// So this directory has to contain that file, where the other path symbols ask only whether a file
// can be created there.
constinit const Check old_product_has_zq{CheckKind::file_exists, old_zq_exe, nullptr};
constinit const Check old_library_creatable{CheckKind::can_create, old_library_dummy, nullptr};
constinit const Check old_header_creatable{CheckKind::can_create, old_header_dummy, nullptr};
constinit const Check old_plx_creatable{CheckKind::can_create, old_plx_dummy, nullptr};
constinit const Check old_examples_creatable{CheckKind::can_create, old_examples_dummy, nullptr};

}  // namespace

// ---- The symbols.

constinit Symbol ProductDir{SymbolKind::path,   std::nullopt,      {.default_text = product_default},
                            &product_creatable, invalid_directory, 0};
// Symbols are constinit but not const, because they hold what the user chooses; the optional value
// starts out empty and the default is kept beside it. Texts above already use their addresses,
// which works because description.h declares them and because addresses are constants, so no
// initialisation order is involved.
constinit Symbol LibraryDir{SymbolKind::path,   std::nullopt,      {.default_text = library_default},
                            &library_creatable, invalid_directory, 0};
constinit Symbol HeaderDir{SymbolKind::path,  std::nullopt,      {.default_text = header_default},
                           &header_creatable, invalid_directory, 0};
constinit Symbol PlxDir{SymbolKind::path, std::nullopt,      {.default_text = same_as_product},
                        &plx_creatable,   invalid_directory, 0};
constinit Symbol ExamplesDir{SymbolKind::path,    std::nullopt,      {.default_text = same_as_product},
                             &examples_creatable, invalid_directory, 0};
// A pick list and the cycles take their value from a fixed list of options, so they need neither a
// check nor an error text. This symbol holds one model and serves the floppy plan; the two
// hard-disk plans use the six Install symbols below instead.
constinit Symbol MemoryModel{SymbolKind::pick_list, std::nullopt, {.options = memory_models}, nullptr, nullptr, 0};
constinit Symbol FloatingPoint{SymbolKind::cycle, std::nullopt, {.options = floating_point_options},
                               nullptr,           nullptr,      0};
constinit Symbol UnpackExamples{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
// Check and error text form a pair: the check looks for ZQ.EXE and the message says that it is
// absent. Changing one calls for changing the other.
constinit Symbol OldProductDir{SymbolKind::path,    std::nullopt, {.default_text = old_product_default},
                               &old_product_has_zq, no_zq_exe,    0};
constinit Symbol OldLibraryDir{SymbolKind::path,       std::nullopt,      {.default_text = old_library_default},
                               &old_library_creatable, invalid_directory, 0};
constinit Symbol OldHeaderDir{SymbolKind::path,      std::nullopt,      {.default_text = old_header_default},
                              &old_header_creatable, invalid_directory, 0};
constinit Symbol OldPlxDir{SymbolKind::path,   std::nullopt,      {.default_text = same_as_old_product},
                           &old_plx_creatable, invalid_directory, 0};
constinit Symbol OldExamplesDir{SymbolKind::path,        std::nullopt,      {.default_text = same_as_old_product},
                                &old_examples_creatable, invalid_directory, 0};
// Kept apart from UnpackExamples so that the answer given in the update menu and the one given in
// the hard-disk menu do not affect each other.
constinit Symbol OldUnpackExamples{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
// This symbol and the five after it are shared: the hard-disk and update menus both open the same
// memory-model menu, and both rule tables test the same installs_ conditions. A choice made on the
// way to one plan is therefore also in force for the other.
constinit Symbol InstallTiny{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
constinit Symbol InstallSmall{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
constinit Symbol InstallCompact{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
constinit Symbol InstallMedium{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
constinit Symbol InstallLarge{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};
constinit Symbol InstallHuge{SymbolKind::cycle, std::nullopt, {.options = yes_no}, nullptr, nullptr, 0};

// clang-format off
constinit const std::array<Symbol*, 20> description_symbols = {
    &ProductDir,     &LibraryDir,    &HeaderDir,      &PlxDir,       &ExamplesDir,       &MemoryModel,  &FloatingPoint,
    &UnpackExamples, &OldProductDir, &OldLibraryDir,  &OldHeaderDir, &OldPlxDir,         &OldExamplesDir,
    &OldUnpackExamples, &InstallTiny, &InstallSmall, &InstallCompact, &InstallMedium, &InstallLarge, &InstallHuge,
};
// clang-format on

namespace {

// ---- Pieces the plans share.

constinit const Text source{source_file()};
constinit const Text source_name{file_part(source)};
constinit const Text crlf{lit("\r\n")};
constinit const Text nothing_shown{lit("")};
constinit const Text writing_configuration{lit("\n Writing configuration to ZQ.EXE.")};
constinit const Text unpack_program{lit("UNPACK.COM")};
constinit const Text replace_option{lit("/r")};
constinit const Text os_option{lit("/os")};
constinit const Text w_option{lit("/W")};

// A condition compares texts and not symbols, so each symbol gets a text consisting of that symbol
// alone.
constinit const Text tiny_chosen{sym(InstallTiny)};
constinit const Text small_chosen{sym(InstallSmall)};
constinit const Text compact_chosen{sym(InstallCompact)};
constinit const Text medium_chosen{sym(InstallMedium)};
constinit const Text large_chosen{sym(InstallLarge)};
constinit const Text huge_chosen{sym(InstallHuge)};
constinit const Condition installs_tiny = equal(tiny_chosen, yes);
constinit const Condition installs_small = equal(small_chosen, yes);
// The Tiny and Small models share the libraries QS.LIB and NUMS.LIB but have start-up files of
// their own, Q0T.OBJ and Q0S.OBJ. With only Tiny chosen this condition is true and installs_small
// false, so the shared libraries arrive without Q0S.OBJ.
constinit const Condition installs_tiny_or_small = either(installs_tiny, installs_small);
constinit const Condition installs_compact = equal(compact_chosen, yes);
constinit const Condition installs_medium = equal(medium_chosen, yes);
constinit const Condition installs_large = equal(large_chosen, yes);
constinit const Condition installs_huge = equal(huge_chosen, yes);

constinit const Step not_copied[] = {end_of_list};

// ---- The hard-disk plan.

constinit const Text unpack_examples{sym(UnpackExamples)};
constinit const Condition examples_packed = equal(unpack_examples, no);
// The opposite of examples_packed, written as a second comparison. As the cycle offers just Yes
// and No, one of the two holds for either answer.
constinit const Condition examples_unpacked = equal(unpack_examples, yes);

// Joins the chosen directory with the name of the current source file alone, so the directory in
// which the file lies on the distribution disk has no influence on where it ends up. The
// subdirectory SYS in the next text comes from the rule, not from the disk.
constinit const Text to_product{sym(ProductDir), file_part(source)};
constinit const Text to_header_sys{sym(HeaderDir), lit("\\SYS"), file_part(source)};
constinit const Text to_header{sym(HeaderDir), file_part(source)};
constinit const Text to_library{sym(LibraryDir), file_part(source)};
constinit const Text to_examples{sym(ExamplesDir), file_part(source)};
// The archives are unpacked into a directory, so UNPACK.COM is given the directory itself, with no
// file name added. The same goes for examples_target.
constinit const Text plx_target{sym(PlxDir)};
constinit const Text examples_target{sym(ExamplesDir)};

constinit const SymText product_copy[] = {source, to_product};
constinit const SymText header_sys_copy[] = {source, to_header_sys};
constinit const SymText header_copy[] = {source, to_header};
constinit const SymText library_copy[] = {source, to_library};
constinit const SymText examples_copy[] = {source, to_examples};
// Stands for UNPACK.COM /r, the archive, and the target directory, in that order. The program is
// named without a directory, whereas CFGMOVER.EXE and WHELP.COM are run from their installed
// copies at the end of the run.
constinit const SymText plx_unpack[] = {unpack_program, replace_option, source, plx_target, nullptr};
constinit const SymText examples_unpack[] = {unpack_program, replace_option, source, examples_target, nullptr};

constinit const Step copy_to_product[] = {copy(product_copy), end_of_list};
constinit const Step copy_to_header_sys[] = {copy(header_sys_copy), end_of_list};
constinit const Step copy_to_header[] = {copy(header_copy), end_of_list};
constinit const Step copy_to_library[] = {copy(library_copy), end_of_list};
constinit const Step copy_to_examples[] = {copy(examples_copy), end_of_list};
constinit const Step unpack_plx[] = {execute(nullptr, plx_unpack), end_of_list};
constinit const Step unpack_to_examples[] = {execute(nullptr, examples_unpack), end_of_list};

constinit const Step unpacker_if_packed[] = {when(examples_packed, copy_to_product), end_of_list};
constinit const Step library_if_small[] = {when(installs_small, copy_to_library), end_of_list};
constinit const Step library_if_tiny[] = {when(installs_tiny, copy_to_library), end_of_list};
// Used for QS.LIB and NUMS.LIB. One condition covers both models, so the file is copied once even
// when Tiny and Small are both chosen; two separate steps would copy it twice.
constinit const Step library_if_tiny_or_small[] = {when(installs_tiny_or_small, copy_to_library), end_of_list};
constinit const Step library_if_compact[] = {when(installs_compact, copy_to_library), end_of_list};
constinit const Step library_if_medium[] = {when(installs_medium, copy_to_library), end_of_list};
constinit const Step library_if_large[] = {when(installs_large, copy_to_library), end_of_list};
constinit const Step library_if_huge[] = {when(installs_huge, copy_to_library), end_of_list};
// Exactly one of the two steps acts for either answer: No copies the archive as it is, Yes unpacks
// it into the same directory.
constinit const Step examples_archive[] = {when(examples_packed, copy_to_examples),
                                           when(examples_unpacked, unpack_to_examples), end_of_list};

constinit const Text configuration_path{sym(ProductDir), lit("\\VEXELC.CFG")};
// Two option lines, one for the header directory and one for the libraries. With C:\ZQ\INCLUDE and
// C:\ZQ\LIB chosen the file reads -IC:\ZQ\INCLUDE and, on the next line, -LC:\ZQ\LIB, each closed
// by a carriage return and line feed.
constinit const Text configuration{lit("-I"), sym(HeaderDir), lit("\r\n-L"), sym(LibraryDir), lit("\r\n")};
constinit const SymText configuration_file[] = {configuration_path, configuration};
constinit const Text help_program{sym(ProductDir), lit("\\WHELP.COM")};
constinit const Text help_file_option{lit("/F"), sym(ProductDir), lit("\\ZQHELP.ZQH")};
constinit const SymText help_install[] = {help_program, help_file_option, w_option, nullptr};
// The hand-over file is the installer's own: a file of the user's of that
// name is left alone and the run takes a numbered name beside it.
constinit const Text junk_wanted{sym(ProductDir), lit("\\JUNK.TMP")};
// The create step, the argument of CFGMOVER.EXE and the delete step all use this text. They work
// together only as long as it yields one and the same name from the creation of the file to its
// deletion.
constinit const Text junk_path{unused(junk_wanted)};
// CFGMOVER.EXE receives its data as lines in a fixed order: header directory, library directory,
// product directory, then the lines s, e and Done. The floppy plan builds its file with the same
// order of directories, so a change of order here has to be made there too.
constinit const Text junk_contents{sym(HeaderDir), lit("\r\n"),     sym(LibraryDir),
                                   lit("\r\n"),    sym(ProductDir), lit("\r\ns\r\ne\r\nDone.")};
constinit const SymText junk_file[] = {junk_path, junk_contents};
constinit const Text mover_program{sym(ProductDir), lit("\\CFGMOVER.EXE")};
constinit const Text zq_exe{sym(ProductDir), lit("\\ZQ.EXE")};
// The data file comes first and the program to be changed second. In the update plan the first
// place is taken by the old ZQ.EXE, from which the settings are read, and the /os option is left
// out.
constinit const SymText move_configuration[] = {mover_program, junk_path, zq_exe, os_option, nullptr};
constinit const SymText junk_deleted[] = {junk_path, nullptr, nullptr};
// The pieces are split just where the product directory has to appear, once as the directory
// itself and once inside the sample PATH line. For C:\ZQ that line reads PATH=C:\BIN;C:\ZQ.
constinit const Text installed{
    lit("Vexel C is now installed on your system.  All the necessary files have been copied to your hard drive "
        "and a configuration file has been created for the command-line versions of the compiler. You should now "
        "read the README file by typing the README and pressing ENTER in your Vexel C directory. Next, make sure "
        "the line:\n  FILES = 20\nis in your CONFIG.SYS file and "),
    sym(ProductDir), lit(" is in your path.  For example:\n  PATH=C:\\BIN;"), sym(ProductDir),
    lit("\n           Press any key to continue")};

// After a program or a routine that failed and was skipped the run says so
// instead of the message that all is done.
constinit const Condition program_succeeded = run_state(ConditionKind::last_program_succeeded);
constinit const Condition run_completed = run_state(ConditionKind::run_complete);
// Defined as the negation of run_completed and not as a test of its own, so that one of the two
// closing messages is shown, and not both or neither.
constinit const Condition run_incomplete = negation(run_completed);
constinit const Text not_complete{
    lit("The installation is not complete: a program it ran, or a file it had to rename, failed and was skipped.  "
        "Put right what stopped it, then run INSTALL again.\n           Press any key to continue")};
constinit const Step show_not_complete[] = {message(not_complete), end_of_list};
constinit const Step show_installed[] = {message(installed), end_of_list};

// The order matters. CFGMOVER.EXE needs the hand-over file, so it is created before and deleted
// after the program runs. The closing messages come last because their conditions have to take in
// the outcome of the programs and routines before them.
constinit const Step hard_disk_end[] = {
    create(nullptr, configuration_file),      execute(nullptr, help_install),
    create(writing_configuration, junk_file), execute(nothing_shown, move_configuration),
    call(Routine::delete_file, junk_deleted), when(run_completed, show_installed),
    when(run_incomplete, show_not_complete),  end_of_list,
};

constinit const FileRule hard_disk_rules[] = {
    {"INSTALL .EXE", not_copied},
    {"UNPACK  .COM", unpacker_if_packed},
    {"????????.EXE", copy_to_product},
    {"????????.COM", copy_to_product},
    {"STAT    .H  ", copy_to_header_sys},
    {"TIMEB   .H  ", copy_to_header_sys},
    {"TYPES   .H  ", copy_to_header_sys},
    {"????????.H  ", copy_to_header},
    {"Q0S     .OBJ", library_if_small},
    {"Q0T     .OBJ", library_if_tiny},
    {"QS      .LIB", library_if_tiny_or_small},
    {"NUMS    .LIB", library_if_tiny_or_small},
    {"Q0C     .OBJ", library_if_compact},
    {"QC      .LIB", library_if_compact},
    {"NUMC    .LIB", library_if_compact},
    {"Q0M     .OBJ", library_if_medium},
    {"QM      .LIB", library_if_medium},
    {"NUMM    .LIB", library_if_medium},
    {"Q0L     .OBJ", library_if_large},
    {"QL      .LIB", library_if_large},
    {"NUML    .LIB", library_if_large},
    {"Q0H     .OBJ", library_if_huge},
    {"QH      .LIB", library_if_huge},
    {"NUMH    .LIB", library_if_huge},
    {"????????.OBJ", copy_to_library},
    {"????????.LIB", copy_to_library},
    {"PLX     .ARC", unpack_plx},
    {"????????.ARC", examples_archive},
    {"????????.C  ", copy_to_examples},
    {"????????.???", copy_to_product},
    {"AFTER", hard_disk_end},
    {nullptr, nullptr},
};

// ---- The update plan: the same rules on the old directories.

constinit const Text old_unpack_examples{sym(OldUnpackExamples)};
// Tests OldUnpackExamples. The steps of the update plan must use this pair and not
// examples_packed, which follows the answer given in the hard-disk menu.
constinit const Condition old_examples_packed = equal(old_unpack_examples, no);
constinit const Condition old_examples_unpacked = equal(old_unpack_examples, yes);

constinit const Text to_old_product{sym(OldProductDir), file_part(source)};
// Built from the old header directory, as the texts around it are from the other old directories.
// The update plan repeats texts, pairs and steps because a text is bound to its symbols by
// address; nothing switches a shared text from one set of directories to the other.
constinit const Text to_old_header_sys{sym(OldHeaderDir), lit("\\SYS"), file_part(source)};
constinit const Text to_old_header{sym(OldHeaderDir), file_part(source)};
constinit const Text to_old_library{sym(OldLibraryDir), file_part(source)};
constinit const Text to_old_examples{sym(OldExamplesDir), file_part(source)};
constinit const Text old_plx_target{sym(OldPlxDir)};
constinit const Text old_examples_target{sym(OldExamplesDir)};
// The new program waits under this name while the user's ZQ.EXE stays in place. Both lie in the
// same directory, so it can take over the final name by being renamed there.
constinit const Text new_zq_path{sym(OldProductDir), lit("\\ZQ.TMP")};

constinit const SymText old_product_copy[] = {source, to_old_product};
constinit const SymText old_header_sys_copy[] = {source, to_old_header_sys};
constinit const SymText old_header_copy[] = {source, to_old_header};
constinit const SymText old_library_copy[] = {source, to_old_library};
constinit const SymText old_examples_copy[] = {source, to_old_examples};
constinit const SymText new_zq_copy[] = {source, new_zq_path};
constinit const SymText old_plx_unpack[] = {unpack_program, replace_option, source, old_plx_target, nullptr};
constinit const SymText old_examples_unpack[] = {unpack_program, replace_option, source, old_examples_target, nullptr};

constinit const Step copy_to_old_product[] = {copy(old_product_copy), end_of_list};
constinit const Step copy_to_old_header_sys[] = {copy(old_header_sys_copy), end_of_list};
constinit const Step copy_to_old_header[] = {copy(old_header_copy), end_of_list};
constinit const Step copy_to_old_library[] = {copy(old_library_copy), end_of_list};
constinit const Step copy_to_old_examples[] = {copy(old_examples_copy), end_of_list};
constinit const Step copy_new_zq[] = {copy(new_zq_copy), end_of_list};
constinit const Step unpack_old_plx[] = {execute(nullptr, old_plx_unpack), end_of_list};
constinit const Step unpack_to_old_examples[] = {execute(nullptr, old_examples_unpack), end_of_list};

constinit const Step old_unpacker_if_packed[] = {when(old_examples_packed, copy_to_old_product), end_of_list};
constinit const Step old_library_if_small[] = {when(installs_small, copy_to_old_library), end_of_list};
constinit const Step old_library_if_tiny[] = {when(installs_tiny, copy_to_old_library), end_of_list};
// Shares its condition with the hard-disk plan, because the choice of models is common to both;
// only the steps it guards lead to the old library directory.
constinit const Step old_library_if_tiny_or_small[] = {when(installs_tiny_or_small, copy_to_old_library), end_of_list};
constinit const Step old_library_if_compact[] = {when(installs_compact, copy_to_old_library), end_of_list};
constinit const Step old_library_if_medium[] = {when(installs_medium, copy_to_old_library), end_of_list};
constinit const Step old_library_if_large[] = {when(installs_large, copy_to_old_library), end_of_list};
constinit const Step old_library_if_huge[] = {when(installs_huge, copy_to_old_library), end_of_list};
constinit const Step old_examples_archive[] = {when(old_examples_packed, copy_to_old_examples),
                                               when(old_examples_unpacked, unpack_to_old_examples), end_of_list};

constinit const Text old_mover_program{sym(OldProductDir), lit("\\CFGMOVER.EXE")};
constinit const Text old_zq_exe_file{sym(OldProductDir), lit("\\ZQ.EXE")};
// The old program comes first as the source of the settings and the new one second as their
// receiver. Swapped, the settings of the fresh copy would be carried into the user's ZQ.EXE.
constinit const SymText move_old_configuration[] = {old_mover_program, old_zq_exe_file, new_zq_path, nullptr};
// The new file first, then the one it replaces.
constinit const SymText new_zq_over_old[] = {new_zq_path, old_zq_exe_file, nullptr};
// The new ZQ.EXE takes the old one's place in one step, and only once
// CFGMOVER.EXE has carried the old settings into it: the user's ZQ.EXE is
// the old one or the new one at every moment.
constinit const Step replace_old_zq[] = {call(Routine::replace_file, new_zq_over_old), end_of_list};
constinit const Text old_help_program{sym(OldProductDir), lit("\\WHELP.COM")};
constinit const Text old_help_file_option{lit("/F"), sym(OldProductDir), lit("\\ZQHELP.ZQH")};
constinit const SymText old_help_install[] = {old_help_program, old_help_file_option, w_option, nullptr};
constinit const Text updated{
    lit("You have successfully updated your copy of Vexel C to 2.01.  You should now read the README file (by "
        "typing README and pressing ENTER in the Vexel C directory) for any last minute updates or changes.")};

constinit const Step show_updated[] = {message(updated), end_of_list};

// The condition program_succeeded speaks of the program run last, so the replacement must directly
// follow CFGMOVER.EXE; with WHELP.COM run in between, its result would be tested instead. If
// CFGMOVER.EXE fails, the old ZQ.EXE keeps its place and its settings. The closing message is
// chosen last, when the results of both programs and of the replacement are known.
constinit const Step update_end[] = {
    execute(nullptr, move_old_configuration), when(program_succeeded, replace_old_zq),
    execute(nullptr, old_help_install),       when(run_completed, show_updated),
    when(run_incomplete, show_not_complete),  end_of_list,
};

constinit const FileRule update_rules[] = {
    {"INSTALL .EXE", not_copied},
    {"ZQ      .EXE", copy_new_zq},
    {"UNPACK  .COM", old_unpacker_if_packed},
    {"????????.EXE", copy_to_old_product},
    {"????????.COM", copy_to_old_product},
    {"STAT    .H  ", copy_to_old_header_sys},
    {"TIMEB   .H  ", copy_to_old_header_sys},
    {"TYPES   .H  ", copy_to_old_header_sys},
    {"????????.H  ", copy_to_old_header},
    {"Q0S     .OBJ", old_library_if_small},
    {"Q0T     .OBJ", old_library_if_tiny},
    {"QS      .LIB", old_library_if_tiny_or_small},
    {"NUMS    .LIB", old_library_if_tiny_or_small},
    {"Q0C     .OBJ", old_library_if_compact},
    {"QC      .LIB", old_library_if_compact},
    {"NUMC    .LIB", old_library_if_compact},
    {"Q0M     .OBJ", old_library_if_medium},
    {"QM      .LIB", old_library_if_medium},
    {"NUMM    .LIB", old_library_if_medium},
    {"Q0L     .OBJ", old_library_if_large},
    {"QL      .LIB", old_library_if_large},
    {"NUML    .LIB", old_library_if_large},
    {"Q0H     .OBJ", old_library_if_huge},
    {"QH      .LIB", old_library_if_huge},
    {"NUMH    .LIB", old_library_if_huge},
    {"????????.OBJ", copy_to_old_library},
    {"????????.LIB", copy_to_old_library},
    {"PLX     .ARC", unpack_old_plx},
    {"????????.ARC", old_examples_archive},
    {"????????.C  ", copy_to_old_examples},
    {"????????.???", copy_to_old_product},
    {"AFTER", update_end},
    {nullptr, nullptr},
};

// ---- The floppy plan: three work disks, each written to its root.

constinit const Text to_root{destination_root(), file_part(source)};
// The directories on the work disks are fixed literals under the destination root, not symbols, as
// the floppy menu asks for no paths. INCLUDE and LIB must agree with the names in
// floppy_directories, which the configured ZQ.EXE is given.
constinit const Text to_root_include_sys{destination_root(), lit("INCLUDE\\SYS"), file_part(source)};
constinit const Text to_root_include{destination_root(), lit("INCLUDE"), file_part(source)};
constinit const Text to_root_lib{destination_root(), lit("LIB"), file_part(source)};
constinit const SymText root_copy[] = {source, to_root};
constinit const SymText include_sys_copy[] = {source, to_root_include_sys};
constinit const SymText include_copy[] = {source, to_root_include};
constinit const SymText lib_copy[] = {source, to_root_lib};
constinit const Step copy_to_root[] = {copy(root_copy), end_of_list};
constinit const Step copy_to_include_sys[] = {copy(include_sys_copy), end_of_list};
constinit const Step copy_to_include[] = {copy(include_copy), end_of_list};
constinit const Step copy_to_lib[] = {copy(lib_copy), end_of_list};

constinit const Text memory_model{sym(MemoryModel)};
// This plan tests the single MemoryModel symbol, so at most one of the six models is true, whereas
// the installs_ conditions may hold side by side.
constinit const Condition model_tiny = equal(memory_model, tiny);
constinit const Condition model_small = equal(memory_model, small);
// Choosing either Tiny or Small brings the same two libraries; the start-up file is still decided
// by the separate conditions.
constinit const Condition model_tiny_or_small = either(model_tiny, model_small);
constinit const Condition model_compact = equal(memory_model, compact);
constinit const Condition model_medium = equal(memory_model, medium);
constinit const Condition model_large = equal(memory_model, large);
constinit const Condition model_huge = equal(memory_model, huge);
constinit const Text floating_point{sym(FloatingPoint)};
constinit const Condition emulated_floating_point = equal(floating_point, emulation);
constinit const Condition coprocessor_floating_point = equal(floating_point, coprocessor);
// Guards no file: with None neither floating point library is copied. It is needed for the
// hand-over file, in which this choice too has a line of its own.
constinit const Condition no_floating_point_chosen = equal(floating_point, no_floating_point);

constinit const Step lib_if_model_tiny[] = {when(model_tiny, copy_to_lib), end_of_list};
constinit const Step lib_if_model_small[] = {when(model_small, copy_to_lib), end_of_list};
constinit const Step lib_if_model_tiny_or_small[] = {when(model_tiny_or_small, copy_to_lib), end_of_list};
constinit const Step lib_if_model_compact[] = {when(model_compact, copy_to_lib), end_of_list};
constinit const Step lib_if_model_medium[] = {when(model_medium, copy_to_lib), end_of_list};
constinit const Step lib_if_model_large[] = {when(model_large, copy_to_lib), end_of_list};
constinit const Step lib_if_model_huge[] = {when(model_huge, copy_to_lib), end_of_list};
constinit const Step lib_if_emulated[] = {when(emulated_floating_point, copy_to_lib), end_of_list};
constinit const Step lib_if_coprocessor[] = {when(coprocessor_floating_point, copy_to_lib), end_of_list};

constinit const Text work_disk_1{lit("Vexel C Work Disk (#1)")};
constinit const Text work_disk_2{lit("Libraries Work Disk (#2)")};
constinit const Text work_disk_3{lit("Source File Work Disk (#3)")};

// A plain path without unused(): the file is made by create and then extended by several append
// steps, so each of them has to name the same file. It lies on a work disk that was recognised as
// empty and not in a directory of the user's.
constinit const Text floppy_junk_path{destination_root(), lit("JUNK.TMP")};
// These are the places where the disks will sit in daily use, not where they are during the
// installation. They agree with the closing message: the Libraries Work Disk in drive B:, the
// Source File Work Disk in drive A:. The order is that of junk_contents: headers, libraries, then
// the directory of the help file.
constinit const Text floppy_directories{lit("B:\\INCLUDE\r\nB:\\LIB\r\nA:\\\r\n")};
constinit const SymText floppy_junk_file[] = {floppy_junk_path, floppy_directories};
// Each choice adds one line of one character. The line ends must be part of these texts, since
// append joins the pieces of the file one after the other.
constinit const Text tiny_letter{lit("t\r\n")};
constinit const Text small_letter{lit("s\r\n")};
constinit const Text compact_letter{lit("c\r\n")};
constinit const Text medium_letter{lit("m\r\n")};
constinit const Text large_letter{lit("l\r\n")};
constinit const Text huge_letter{lit("h\r\n")};
constinit const Text emulation_letter{lit("e\r\n")};
constinit const Text coprocessor_letter{lit("8\r\n")};
constinit const Text none_letter{lit("o\r\n")};
// Closes the file with the same three lines as junk_contents, so it has to be appended after the
// letters for the model and the floating point option. No line end follows Done.
constinit const Text floppy_junk_end{lit("s\r\ne\r\nDone.")};
// A pair of path and contents, as append takes it. The path is the same in all these pairs; the
// contents alone differ.
constinit const SymText tiny_line[] = {floppy_junk_path, tiny_letter};
constinit const SymText small_line[] = {floppy_junk_path, small_letter};
constinit const SymText compact_line[] = {floppy_junk_path, compact_letter};
constinit const SymText medium_line[] = {floppy_junk_path, medium_letter};
constinit const SymText large_line[] = {floppy_junk_path, large_letter};
constinit const SymText huge_line[] = {floppy_junk_path, huge_letter};
constinit const SymText emulation_line[] = {floppy_junk_path, emulation_letter};
constinit const SymText coprocessor_line[] = {floppy_junk_path, coprocessor_letter};
constinit const SymText none_line[] = {floppy_junk_path, none_letter};
constinit const SymText junk_end_lines[] = {floppy_junk_path, floppy_junk_end};
constinit const Step append_tiny[] = {append(tiny_line), end_of_list};
constinit const Step append_small[] = {append(small_line), end_of_list};
constinit const Step append_compact[] = {append(compact_line), end_of_list};
constinit const Step append_medium[] = {append(medium_line), end_of_list};
constinit const Step append_large[] = {append(large_line), end_of_list};
constinit const Step append_huge[] = {append(huge_line), end_of_list};
constinit const Step append_emulation[] = {append(emulation_line), end_of_list};
constinit const Step append_coprocessor[] = {append(coprocessor_line), end_of_list};
constinit const Step append_none[] = {append(none_line), end_of_list};

constinit const Text floppy_mover{destination_root(), lit("CFGMOVER.EXE")};
constinit const Text floppy_zq_exe{destination_root(), lit("ZQ.EXE")};
// Same order of arguments as move_configuration in the hard-disk plan, with the programs and the
// data file in the root of the work disk.
constinit const SymText floppy_move_configuration[] = {floppy_mover, floppy_junk_path, floppy_zq_exe, os_option,
                                                       nullptr};
constinit const SymText floppy_junk_deleted[] = {floppy_junk_path, nullptr, nullptr};
// CFGMOVER.EXE is copied to the first work disk just to be run there, and is removed once it has
// done its work. This frees its space on the floppy.
constinit const SymText floppy_mover_deleted[] = {floppy_mover, nullptr, nullptr};
constinit const Text floppies_installed{
    lit("Vexel C is now installed on your floppy disks.  To start Vexel C, place the Vexel C Work Disk in drive "
        "A: and enter:  ZQ.  After Vexel C's menu comes on the screen, take the Vexel C Work Disk out of drive A:, "
        "place the Source File Work Disk in drive A:, and the Libraries Work Disk in drive B:.  Make sure that "
        "your CONFIG.SYS file on your boot disk contains the line:\n   FILES = 20\nYou should now read the README "
        "file on the Integrated Development Environment Disk.\n         Press any key to continue.")};

constinit const Step show_floppies_installed[] = {message(floppies_installed), end_of_list};

// Builds the hand-over file piece by piece. For Small with Emulation it holds the lines
// B:\INCLUDE, B:\LIB, A:\, s, e, s, e and Done.: the first s and e come from the two choices, the
// second pair from the fixed ending. One model step and one floating point step act, in that
// order. The program runs only when the file is complete, and both deletions must wait for it.
constinit const Step work_disk_1_end[] = {
    create(writing_configuration, floppy_junk_file),
    when(model_tiny, append_tiny),
    when(model_small, append_small),
    when(model_compact, append_compact),
    when(model_medium, append_medium),
    when(model_large, append_large),
    when(model_huge, append_huge),
    when(emulated_floating_point, append_emulation),
    when(coprocessor_floating_point, append_coprocessor),
    when(no_floating_point_chosen, append_none),
    append(junk_end_lines),
    execute(nothing_shown, floppy_move_configuration),
    call(Routine::delete_file, floppy_junk_deleted),
    call(Routine::delete_file, floppy_mover_deleted),
    when(run_completed, show_floppies_installed),
    when(run_incomplete, show_not_complete),
    end_of_list,
};

// Unlike the hard-disk tables this one has no wildcard at its end, so a file without a row is
// simply not written to this disk. CFGMOVER.EXE needs its row because the AFTER steps run it from
// here.
constinit const FileRule work_disk_1_rules[] = {
    {"ZQ      .EXE", copy_to_root},
    {"CFGMOVER.EXE", copy_to_root},
    {"AFTER", work_disk_1_end},
    {nullptr, nullptr},
};

constinit const FileRule work_disk_2_rules[] = {
    {"STAT    .H  ", copy_to_include_sys},
    {"TIMEB   .H  ", copy_to_include_sys},
    {"TYPES   .H  ", copy_to_include_sys},
    {"????????.H  ", copy_to_include},
    {"FPSOFT  .LIB", lib_if_emulated},
    {"FPHARD  .LIB", lib_if_coprocessor},
    {"QS      .LIB", lib_if_model_tiny_or_small},
    {"NUMS    .LIB", lib_if_model_tiny_or_small},
    {"Q0S     .OBJ", lib_if_model_small},
    {"Q0T     .OBJ", lib_if_model_tiny},
    {"Q0C     .OBJ", lib_if_model_compact},
    {"QC      .LIB", lib_if_model_compact},
    {"NUMC    .LIB", lib_if_model_compact},
    {"Q0M     .OBJ", lib_if_model_medium},
    {"QM      .LIB", lib_if_model_medium},
    {"NUMM    .LIB", lib_if_model_medium},
    {"Q0L     .OBJ", lib_if_model_large},
    {"QL      .LIB", lib_if_model_large},
    {"NUML    .LIB", lib_if_model_large},
    {"Q0H     .OBJ", lib_if_model_huge},
    {"QH      .LIB", lib_if_model_huge},
    {"NUMH    .LIB", lib_if_model_huge},
    {"GRAPHICS.LIB", copy_to_lib},
    {nullptr, nullptr},
};

// Holds the help file and a sample program, and leaves the rest of the disk to the user's own
// sources. There is no AFTER row: the closing work of the floppy plan is done by the first work
// disk.
constinit const FileRule work_disk_3_rules[] = {
    {"ZQHELP  .ZQH", copy_to_root},
    {"HELLO   .C  ", copy_to_root},
    {nullptr, nullptr},
};

// The work disks are recognised as empty at first; the run turns each
// check into one for the first file it wrote there.
constinit Check work_disk_1_identity{CheckKind::empty_disk, nullptr, nullptr};
// One record per disk, and not const: the run gives each check a different file to look for.
// Sharing a single record would make the three work disks indistinguishable.
constinit Check work_disk_2_identity{CheckKind::empty_disk, nullptr, nullptr};
constinit Check work_disk_3_identity{CheckKind::empty_disk, nullptr, nullptr};

// ---- The source disks, each known by a file on it.

constinit const Text install_exe{lit("INSTALL.EXE")};
constinit const Text zqc_exe{lit("ZQC.EXE")};
constinit const Text q0c_obj{lit("Q0C.OBJ")};
// The file is named without drive or directory. A disk is told from the others by this file, so it
// must be found on no other distribution disk; moving one of these files to another disk means
// changing the check as well.
constinit const Check install_disk_identity{CheckKind::file_exists, install_exe, nullptr};
constinit const Check compiler_disk_identity{CheckKind::file_exists, zqc_exe, nullptr};
constinit const Check libraries_disk_identity{CheckKind::file_exists, q0c_obj, nullptr};

}  // namespace

// The titles name the disks to the user and the checks recognise them. The number of disks is part
// of the type, so adding one means changing the 3 here and in the declaration. Unlike the plans
// this array is not const.
constinit std::array<SourceDisk, 3> source_disks = {{
    {"INSTALL/HELP/PLX", &install_disk_identity, nullptr, false},
    {"COMPILER/UTILITIES", &compiler_disk_identity, nullptr, false},
    {"HEADER FILES/LIBRARIES", &libraries_disk_identity, nullptr, false},
}};

// One destination, present throughout the run, so it has neither a title to ask for nor a check to
// recognise it by. The closing entry is required because run_plan receives a pointer without a
// length.
constinit const PlanEntry hard_disk_plan[] = {
    {PlanKind::fixed_disk, nullptr, nullptr, hard_disk_rules},
    {PlanKind::end, nullptr, nullptr, nullptr},
};

constinit const PlanEntry update_plan[] = {
    {PlanKind::fixed_disk, nullptr, nullptr, update_rules},
    {PlanKind::end, nullptr, nullptr, nullptr},
};

// Each source file is offered to the three disks in turn, and each has its own table. ZQ.EXE finds
// a row only in the first, STAT.H only in the second and HELLO.C only in the third; a file with a
// row in none of them is not copied. The title and the check let the right floppy be asked for and
// recognised.
constinit const PlanEntry floppy_plan[] = {
    {PlanKind::floppy_disk, work_disk_1, &work_disk_1_identity, work_disk_1_rules},
    {PlanKind::floppy_disk, work_disk_2, &work_disk_2_identity, work_disk_2_rules},
    {PlanKind::floppy_disk, work_disk_3, &work_disk_3_identity, work_disk_3_rules},
    {PlanKind::end, nullptr, nullptr, nullptr},
};

namespace {

// ---- The menus: status-line labels and words, lines and their paragraphs.

constinit const Text f1_label{lit("F1")};
constinit const Text f9_label{lit("F9")};
constinit const Text enter_label{lit("ENTER")};
constinit const Text esc_label{lit("ESC")};
constinit const Text help_word{lit("Help")};
constinit const Text select_word{lit("Select")};
constinit const Text exit_word{lit("Exit")};
constinit const Text previous_word{lit("Previous")};
constinit const Text start_word{lit("Start the installation")};

// Main menu.
constinit const Text main_help{
    lit("Choose the option that best describes your system.  To choose an option, highlight it and then press the "
        "key marked ENTER, Return, or has the symbol\x11\xC4\xD9 on it.")};
constinit const Text hard_disk_line{lit(" Install Vexel C on a Hard Drive ")};
constinit const Text hard_disk_help{
    lit("Install Vexel C onto a system that has a hard drive.  This option assumes you have at least 2 megabytes "
        "of available space on your hard drive.")};
constinit const Text update_line{lit(" Update Hard Drive Copy of Vexel C 1.5 to Vexel C 2.01 ")};
constinit const Text update_help{
    lit("Replace all Vexel C 1.5 files on your hard drive with Vexel C 2.01 files.  This option will also transfer "
        "the modification done to your current ZQ.EXE (via ZQINST.EXE) to the new ZQ.EXE.  This includes colors "
        "and editor keys.\nThis option will not work for Vexel C 1.0.  Use the \"Install\" option instead.")};
constinit const Text floppy_line{lit(" Install Vexel C to a Floppy Drive  ")};
constinit const Text floppy_help{
    lit("Install Vexel C onto a one- or two-floppy system. You need three blank disks labeled:\n   "),
    lit("Vexel C Work Disk (#1)\n   Libraries Work Disk (#2)\n   Source File Work Disk (#3)")};

// The items point to menus that are defined at the end of the file, which is possible because
// description.h declares them. There is no F9 item here, since a plan is settled only in the next
// menu. ESC has the same action as in the other menus but is labelled Exit.
constinit const MenuItem main_items[] = {
    line(hard_disk_line, Action::sub_menu, {.menu = &hard_disk_menu}, hard_disk_help),
    line(update_line, Action::sub_menu, {.menu = &update_menu}, update_help),
    line(floppy_line, Action::sub_menu, {.menu = &floppy_menu}, floppy_help),
    key(f1_label, key_f1, Action::help, {.text = main_help}, help_word),
    key(enter_label, key_enter, Action::select, no_argument, select_word),
    key(esc_label, key_esc, Action::previous, no_argument, exit_word),
};

// Hard-disk menu.
constinit const Text hard_disk_menu_help{
    lit("This screen allows you to specify where Vexel C files are copied. To change a path, move the selection "
        "bar there and press ENTER.")};
// The labels of this menu are padded to 31 characters, so the values that follow them line up in
// one column. A new label must be padded to that width too.
constinit const Text product_line{lit(" Vexel C Directory:            "), sym(ProductDir)};
constinit const Text product_help{
    lit("The directory that receives the Vexel C programs: the integrated development environment ZQ.EXE, the "
        "command-line compiler, the utilities and the help file.  The other directories are made inside it "
        "unless you change them.")};
constinit const Text header_line{lit(" Header Files Subdirectory:    "), sym(HeaderDir)};
constinit const Text header_help{
    lit("The directory that receives the header files (.H) included by your programs.  The system header files "
        "go into its subdirectory SYS.")};
constinit const Text library_line{lit(" Library Subdirectory:         "), sym(LibraryDir)};
constinit const Text library_help{
    lit("The directory that receives the start-up object files (.OBJ) and the run-time libraries (.LIB) of the "
        "memory models you choose to install.")};
constinit const Text plx_line{lit(" PLX Subdirectory:             "), sym(PlxDir)};
constinit const Text plx_help{
    lit("The directory that receives the PLX files.  They are unpacked from their archive into this directory "
        "during the installation.")};
constinit const Text examples_line{lit(" Examples Subdirectory:        "), sym(ExamplesDir)};
constinit const Text examples_help{
    lit("The directory that receives the example programs (.C) and the example archives, or the files unpacked "
        "from those archives when Unpack Examples is Yes.")};
constinit const Text unpack_line{lit(" Unpack Examples:              "), sym(UnpackExamples)};
constinit const Text unpack_help{
    lit("Choose Yes to have the example archives unpacked into the Examples Subdirectory.  Choose No to copy the "
        "archives as they are, together with UNPACK.COM to unpack them later.  Press ENTER to toggle between Yes "
        "and No.")};
constinit const Text models_line{lit(" Memory Models... ")};
constinit const Text models_help{
    lit("Choose which memory models are installed.  The start-up object file and the libraries of every memory "
        "model marked Yes are copied into the Library Subdirectory.")};
constinit const Text start_line{lit(" Start Installation")};
constinit const Text start_help{
    lit("Selecting this option will begin copying files to your hard drive into the directories specified "
        "above.")};

// The start line and the F9 key both carry the plan, so the two must be changed together. Each
// path line pairs a text with the symbol shown in it. Unlike the step and rule lists, this list
// has no closing entry.
constinit const MenuItem hard_disk_items[] = {
    symbol_line(product_line, ProductDir, product_help),
    symbol_line(header_line, HeaderDir, header_help),
    symbol_line(library_line, LibraryDir, library_help),
    symbol_line(plx_line, PlxDir, plx_help),
    symbol_line(examples_line, ExamplesDir, examples_help),
    symbol_line(unpack_line, UnpackExamples, unpack_help),
    line(models_line, Action::sub_menu, {.menu = &memory_model_menu}, models_help),
    blank_line,
    line(start_line, Action::install, {.plan = hard_disk_plan}, start_help),
    key(f1_label, key_f1, Action::help, {.text = hard_disk_menu_help}, help_word),
    key(f9_label, key_f9, Action::install, {.plan = hard_disk_plan}, start_word),
    key(enter_label, key_enter, Action::select, no_argument, select_word),
    key(esc_label, key_esc, Action::previous, no_argument, previous_word),
    default_drive('C'),
};

// Update menu.
constinit const Text old_product_line{lit(" Current Vexel C 1.5 Subdirectory: "), sym(OldProductDir)};
constinit const Text old_product_help{
    lit("The directory that holds your Vexel C 1.5 programs and the ZQ.EXE file you customised.  The Vexel C 2.01 "
        "programs are copied over them, and your customisations move into the new ZQ.EXE.")};
// Padded to 35 characters like the other labels of the update menu, a wider column than that of
// the hard-disk menu because the first label is longer.
constinit const Text old_header_line{lit(" Header Files Subdirectory:        "), sym(OldHeaderDir)};
constinit const Text old_header_help{
    lit("The directory that holds your Vexel C 1.5 header files (.H).  The Vexel C 2.01 header files are copied "
        "over them; the system header files go into its subdirectory SYS.")};
constinit const Text old_library_line{lit(" Libraries Subdirectory:           "), sym(OldLibraryDir)};
constinit const Text old_library_help{
    lit("The directory that holds your Vexel C 1.5 start-up object files (.OBJ) and libraries (.LIB).  Those of "
        "the memory models you choose to install are replaced by their Vexel C 2.01 versions.")};
constinit const Text old_plx_line{lit(" PLX Subdirectory:                 "), sym(OldPlxDir)};
constinit const Text old_plx_help{
    lit("The directory that holds your Vexel C 1.5 PLX files.  The Vexel C 2.01 PLX files are unpacked from their "
        "archive into it.")};
constinit const Text old_examples_line{lit(" Examples Subdirectory:            "), sym(OldExamplesDir)};
constinit const Text old_examples_help{
    lit("The directory that holds your Vexel C 1.5 example programs.  The Vexel C 2.01 examples and example "
        "archives are copied into it, or the archives unpacked there when Unpack Examples is Yes.")};
constinit const Text old_unpack_line{lit(" Unpack Examples:                  "), sym(OldUnpackExamples)};
constinit const Text old_start_help{
    lit("Start updating your Vexel C 1.5 to Vexel C 2.01. It will OVERWRITE all of the Vexel C 1.5 files it finds "
        "in the directories specified.  If you don't want this to happen, select 'Install Vexel C...' in the "
        "previous menu.")};

// Shows the Old symbols and starts update_plan, from the line as well as from F9. The memory-model
// menu, the F1 help and the paragraph on unpacking are shared with the hard-disk menu, so editing
// those texts affects both screens.
constinit const MenuItem update_items[] = {
    symbol_line(old_product_line, OldProductDir, old_product_help),
    symbol_line(old_header_line, OldHeaderDir, old_header_help),
    symbol_line(old_library_line, OldLibraryDir, old_library_help),
    symbol_line(old_plx_line, OldPlxDir, old_plx_help),
    symbol_line(old_examples_line, OldExamplesDir, old_examples_help),
    symbol_line(old_unpack_line, OldUnpackExamples, unpack_help),
    line(models_line, Action::sub_menu, {.menu = &memory_model_menu}, models_help),
    blank_line,
    line(start_line, Action::install, {.plan = update_plan}, old_start_help),
    key(f1_label, key_f1, Action::help, {.text = hard_disk_menu_help}, help_word),
    key(f9_label, key_f9, Action::install, {.plan = update_plan}, start_word),
    key(enter_label, key_enter, Action::select, no_argument, select_word),
    key(esc_label, key_esc, Action::previous, no_argument, previous_word),
    default_drive('C'),
};

// Floppy menu.
constinit const Text floppy_menu_help{
    lit("Choose which memory model and which floating point option you wish to have installed to your floppy disk "
        "set.  When you are satisfied with what you have chosen, press F9 to begin the installation.")};
constinit const Text model_line{lit(" Memory model to install: "), sym(MemoryModel)};
constinit const Text model_help{
    lit("The memory model whose start-up object file and libraries are copied to the Libraries Work Disk.  Press "
        "ENTER to choose it from the list of the six models.")};
constinit const Text floating_point_line{lit(" Floating point:          "), sym(FloatingPoint)};
constinit const Text floating_point_help{
    lit("The floating point library copied to the Libraries Work Disk.  Emulation works on every machine, "
        "8087/80287 needs a math coprocessor, and None leaves floating point out.  Press ENTER to change it.")};
constinit const Text floppy_start_help{
    lit("Selecting this option will begin copying files to your three floppy work disks.  Have the blank disks "
        "ready before you start.")};

// There are no path lines and no default drive, as the files go to the roots of the work disks.
// The two choices edited here are the ones tested by the model_ and floating point conditions of
// floppy_plan.
constinit const MenuItem floppy_items[] = {
    symbol_line(model_line, MemoryModel, model_help),
    symbol_line(floating_point_line, FloatingPoint, floating_point_help),
    blank_line,
    line(start_line, Action::install, {.plan = floppy_plan}, floppy_start_help),
    key(f1_label, key_f1, Action::help, {.text = floppy_menu_help}, help_word),
    key(f9_label, key_f9, Action::install, {.plan = floppy_plan}, start_word),
    key(enter_label, key_enter, Action::select, no_argument, select_word),
    key(esc_label, key_esc, Action::previous, no_argument, previous_word),
};

// Memory-model menu.
constinit const Text memory_model_menu_help{
    lit("Move the cursor to the memory model you wish to change.  Press ENTER to toggle between Yes and No.")};
constinit const Text tiny_line_text{lit(" Install Tiny:    "), sym(InstallTiny)};
constinit const Text tiny_help{
    lit("The Tiny model puts code, data and stack together in one segment of 64K.  Use it for the smallest "
        "programs and for .COM files.")};
constinit const Text small_line_text{lit(" Install Small:   "), sym(InstallSmall)};
constinit const Text small_help{
    lit("The Small model gives a program up to 64K of code and 64K of data.  It is enough for most programs.")};
constinit const Text compact_line_text{lit(" Install Compact: "), sym(InstallCompact)};
constinit const Text compact_help{
    lit("The Compact model gives a program up to 64K of code and up to 1 megabyte of data, with no static data "
        "over 64K.")};
constinit const Text medium_line_text{lit(" Install Medium:  "), sym(InstallMedium)};
constinit const Text medium_help{
    lit("The Medium model gives a program up to 1 megabyte of code and up to 64K of data.")};
constinit const Text large_line_text{lit(" Install Large:   "), sym(InstallLarge)};
constinit const Text large_help{
    lit("The Large model gives a program up to 1 megabyte of code and up to 1 megabyte of data, with no static "
        "data over 64K.")};
constinit const Text huge_line_text{lit(" Install Huge:    "), sym(InstallHuge)};
constinit const Text huge_help{
    lit("The Huge model gives a program up to 1 megabyte of code and up to 1 megabyte of data, and its static data "
        "may pass 64K.")};

// Each line toggles one Install symbol, independently of the others. This menu has no start line
// and no F9 key, because it is opened from two menus with different plans; ESC leads back to the
// one that knows which plan to run.
constinit const MenuItem memory_model_items[] = {
    symbol_line(tiny_line_text, InstallTiny, tiny_help),
    symbol_line(small_line_text, InstallSmall, small_help),
    symbol_line(compact_line_text, InstallCompact, compact_help),
    symbol_line(medium_line_text, InstallMedium, medium_help),
    symbol_line(large_line_text, InstallLarge, large_help),
    symbol_line(huge_line_text, InstallHuge, huge_help),
    key(f1_label, key_f1, Action::help, {.text = memory_model_menu_help}, help_word),
    key(enter_label, key_enter, Action::select, no_argument, select_word),
    key(esc_label, key_esc, Action::previous, no_argument, previous_word),
};

}  // namespace

// Defined last, after the item lists they use. A const object at namespace scope is visible to its
// own file alone unless it was declared extern before, so the declarations in description.h are
// what makes these menus, like the plans above, reachable from other files.
constinit const InstallMenu main_menu{0, 5, main_items, 0};
constinit const InstallMenu hard_disk_menu{0, 7, hard_disk_items, 70};
constinit const InstallMenu update_menu{0, 7, update_items, 70};
constinit const InstallMenu floppy_menu{0, 8, floppy_items, 0};
constinit const InstallMenu memory_model_menu{0, 0, memory_model_items, 0};
