/*
 * Walks a DOS tree depth first, making each subdirectory before descending into it and copying
 * each file in pieces; a false from any depth unwinds the whole walk.
 */
#include "dos_tree_copy.h"

#include <cerrno>
#include <cstdio>

#include "io.h"

namespace bench {

namespace {

bool fail(const char* what, const std::string& name, unsigned error) {
  std::fprintf(stderr, "%s: %s %s: DOS error %u\n", program_invocation_short_name, what, name.c_str(), error);
  return false;
}

bool copy_file(const std::string& from, const std::string& to) {
  static char buffer[dos_copy_piece];
  int in = -1, out = -1;
  if (const unsigned e = _dos_open(from.c_str(), 0, &in)) return fail("open", from, e);
  if (const unsigned e = _dos_creat(to.c_str(), _A_NORMAL, &out)) return fail("create", to, e);
  for (;;) {
    unsigned got = 0, put = 0;
    if (const unsigned e = _dos_read(in, buffer, dos_copy_piece, &got)) return fail("read", from, e);
    // A 40000-byte file reads as 31744, 8256, then 0.
    if (got == 0) break;
    if (const unsigned e = _dos_write(out, buffer, got, &put)) return fail("write", to, e);
    // DOS reports a full disk as a short write without an error code, hence the 0.
    if (put != got) return fail("write (disk full)", to, 0);
  }
  // The date is set after the last write, which would otherwise stamp the copy with the current
  // time.
  unsigned date = 0, time = 0;
  if (const unsigned e = _dos_getftime(in, &date, &time)) return fail("get the date of", from, e);
  if (const unsigned e = _dos_setftime(out, date, time)) return fail("set the date of", to, e);
  _dos_close(in);
  if (const unsigned e = _dos_close(out)) return fail("close", to, e);
  return true;
}

}  // namespace

bool dos_copy_tree(const std::string& from, const std::string& to) {
  // Each level has its own search state, so a nested search leaves the outer one's place intact.
  find_t found{};
  for (unsigned e = _dos_findfirst((from + "\\*.*").c_str(), _A_SUBDIR, &found); e == 0; e = _dos_findnext(&found)) {
    const std::string name = found.name;
    // Following these would recurse without end.
    if (name == "." || name == "..") continue;
    if (found.attrib & _A_SUBDIR) {
      if (const unsigned m = _dos_mkdir((to + "\\" + name).c_str())) return fail("make", to + "\\" + name, m);
      if (!dos_copy_tree(from + "\\" + name, to + "\\" + name)) return false;
    } else if (!copy_file(from + "\\" + name, to + "\\" + name)) {
      return false;
    }
  }
  return true;
}

}  // namespace bench
