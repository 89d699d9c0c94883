// web_catalogue: writes the catalogue as the web page reads it, a script
// that sets `kitCatalogue` to the list of programs in the order `kit list`
// gives them: name, family, summary, help, graphics, and what the program
// was written for (board module, console window, idle bits), which the page
// hands the program with its options.
//
//   web_catalogue FILE.js
#include <cstdio>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"

namespace {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == '<') {  // no "</script>" either
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_catalogue FILE.js\n");
    return 2;
  }
  std::string out = "// Made by the build from the kit's catalogue.\nvar kitCatalogue = [\n";
  for (const kitpc::ProgramInfo& p : kitpc::catalogue()) {
    out += "  {name: " + json_string(p.name) + ", family: " + json_string(p.family) +
           ", summary: " + json_string(p.summary) + ", help: " + json_string(p.help) +
           ", graphics: " + (p.graphics ? "true" : "false") +
           ", module: " + (p.module ? json_string(kitpc::module_name(*p.module)) : "null") +
           ", consoleWindow: " + (p.console_window ? "true" : "false") +
           ", idle: " + json_string(kitpc::idle_setting(p)) + "},\n";
  }
  out += "];\n";
  std::FILE* file = std::fopen(argv[1], "w");
  if (!file || std::fputs(out.c_str(), file) < 0 || std::fclose(file) != 0) {
    std::fprintf(stderr, "web_catalogue: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
