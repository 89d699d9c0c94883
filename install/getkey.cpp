// Module GETKEY: keys are read without echo and without DOS's Ctrl-C check
// (DOS function 07h), an extended key as 0 and then its scan code. The read under way outside any other is the one that
// asks about a Ctrl-C; the question itself reads keys one level deeper.
#include "getkey.h"

#include "dos.h"
#include "recovery.h"
#include "verdir.h"

namespace {

int nesting = 0;
int pushed_key = -1;
void (*ctrl_c_question)() = nullptr;

// Lowers the count on every way out of a read; an unwinding that reached a
// read has reset it already.
struct Nesting {
  Nesting() { ++nesting; }
  ~Nesting() {
    if (nesting > 0) --nesting;
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
};

int read_key() {
  if (pushed_key >= 0) {
    const int key = pushed_key;
    pushed_key = -1;
    return key;
  }
  return read_dos_key();
}

}  // namespace

int read_dos_key() {
  forget_known_directories();  // the user may change disks while a key is awaited
  const auto dos_read = [] {
    REGS r{};
    r.h.ah = 0x07;
    intdos(&r, &r);
    return static_cast<int>(r.h.al);
  };
  const int key = dos_read();
  return key == 0 ? 128 + dos_read() : key;
}

int get_key() {
  const Nesting counted;
  RecoveryPoint point(module_getkey, __LINE__);
  try {
    const int key = read_key();
    if (key == key_ctrl_c && nesting == 1 && ctrl_c_question) ctrl_c_question();
    point.pop();
    return key;
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    nesting = 0;
    unwind();
  }
}

void set_ctrl_c_question(void (*ask)()) { ctrl_c_question = ask; }

void push_back_key(int key) { pushed_key = key; }

void flush_type_ahead() {
  pushed_key = -1;
  for (;;) {
    REGS r{};
    r.h.ah = 0x01;
    int86(0x16, &r, &r);
    if (r.x.flags & FLAG_ZERO) return;
    r.h.ah = 0x00;
    int86(0x16, &r, &r);
  }
}

int key_nesting() { return nesting; }
