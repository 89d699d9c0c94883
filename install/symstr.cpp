// Module SYMSTR: symbolic texts become strings, and paths the form every
// check and step of the installer expects.
#include "symstr.h"

#include <cctype>
#include <map>
#include <new>

#include "recovery.h"
#include "fileio.h"

char destination_drive = 'C';
char source_drive = 'A';
std::string source_file_path;

namespace {

// Every run of backslashes made one.
std::string single_backslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != '\\' || out.empty() || out.back() != '\\') out += c;
  return out;
}

std::string root_of(char drive) { return std::string{drive, ':', '\\'}; }

// The nested text of a full-path node, from its drive letter on, as a path.
std::string full_path_piece(SymText text) {
  std::string path = expand(text, true);
  const std::size_t colon = path.find(':');
  if (colon != std::string::npos && colon > 0) path.erase(0, colon - 1);
  return normalise_path(path);
}

// The last component of the nested text, with one leading backslash.
std::string file_part_piece(SymText text, bool separators) {
  const std::string path = expand(text, separators);
  std::size_t start = path.rfind('\\');
  if (start == std::string::npos) start = path.find(':');
  return '\\' + (start == std::string::npos ? path : path.substr(start + 1));
}

// The names unused-name nodes chose in this run, so that every step of the
// run that names the file means the same one.
std::map<const SymNode*, std::string> chosen_names;

std::string unused_name_piece(const SymNode& node) {
  const auto chosen = chosen_names.find(&node);
  if (chosen != chosen_names.end()) return chosen->second;
  return chosen_names[&node] = unused_name(expand(node.value.text));
}

std::string piece(const SymNode& node, bool separators) {
  switch (node.kind) {
    case SymKind::literal: return node.value.literal;
    case SymKind::symbol: return symbol_text(*node.value.symbol);
    case SymKind::source_file: return source_file_path;
    case SymKind::full_path: return full_path_piece(node.value.text);
    case SymKind::file_part: return file_part_piece(node.value.text, separators);
    case SymKind::destination_root: return root_of(destination_drive);
    case SymKind::source_root: return root_of(source_drive);
    case SymKind::unused_name: return unused_name_piece(node);
  }
  FATAL(fatal_internal, module_symstr);
}

// The current directory of drive `letter` from its root, ending in a
// backslash: "\" or "\DIR\SUB\".
std::string directory_from_root(char letter) {
  std::string directory =
      current_directory(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))).substr(2);
  if (directory.back() != '\\') directory += '\\';
  return directory;
}

// A component that another backslash follows: 9 characters at most, or
// 9 before a dot and 3 after it.
bool component_fits(std::string_view component) {
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return component.size() <= 9;
  return dot <= 9 && component.size() - dot - 1 <= 3;
}

}  // namespace

void forget_chosen_names() { chosen_names.clear(); }

std::string expand(SymText text, bool separators) {
  try {
    std::string joined;
    for (SymText node = text; node != nullptr; node = node->next) {
      if (separators && node != text) joined += '\\';
      joined += piece(*node, separators);
    }
    return single_backslashes(joined);
  } catch (const std::bad_alloc&) {
    FATAL(fatal_out_of_memory, module_symstr);
  }
}

std::string normalise_path(std::string_view typed) {
  std::string path;
  for (const char c : typed)
    if (!std::isspace(static_cast<unsigned char>(c))) path += c;
  path = single_backslashes(path);

  std::string drive{destination_drive, ':'};
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    path.erase(0, 2);
  }
  if (path.size() > 1 && path.back() == '\\') path.pop_back();
  // What remains is the directory up to its last backslash, then the name
  // and extension, which the joining below keeps as they are.
  if (path.empty() || path.front() != '\\') path = directory_from_root(drive[0]) + path;
  if (path.size() > 1 && path.back() == '\\') path.pop_back();

  std::size_t start = 1;  // behind the root's backslash
  for (std::size_t end = path.find('\\', start); end != std::string::npos; end = path.find('\\', start)) {
    if (!component_fits(std::string_view(path).substr(start, end - start))) unwind();
    start = end + 1;
  }
  return drive + path;
}

std::string symbol_text(const Symbol& symbol) {
  if (symbol.value) return *symbol.value;
  if (symbol.kind == SymbolKind::cycle || symbol.kind == SymbolKind::pick_list)
    return expand(symbol.source.options[symbol.option_index]);
  return normalise_path(expand(symbol.source.default_text, true));
}

void select_option(Symbol& symbol, int index) {
  symbol.value = expand(symbol.source.options[index]);
  symbol.option_index = index;
}

void set_initial_values(std::span<Symbol* const> symbols) {
  for (Symbol* symbol : symbols) {
    switch (symbol->kind) {
      case SymbolKind::text: symbol->value = expand(symbol->source.default_text); continue;
      case SymbolKind::cycle:
      case SymbolKind::pick_list: select_option(*symbol, 0); continue;
      case SymbolKind::path: symbol->value.reset(); continue;
    }
    FATAL(fatal_internal, module_symstr);
  }
}
