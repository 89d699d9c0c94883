// DOS's file services as the kit's DOS programs call them: the C library's
// _dos_ functions on drives, directories, handles and the directory search,
// and interrupt 0x21 with pointer arguments through intdosx. Each function
// is the DOS function it names, with DOS's error codes: 0 for success,
// otherwise 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 15 invalid drive, 18 no more files,
// 19 write-protected, 21 drive not ready, ...
//
// The plain C library names (open, read, mkdir, getcwd, ...) stay the
// host's: the DOS forms all begin with _dos_.
#pragma once

#include <cstdint>

#include "dos.h"

// File attributes.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// What a directory search finds (DOS's disk transfer area): the search's
// own state, then the entry's attributes, time, date, size and 8.3 name.
#pragma pack(push, 1)
struct find_t {
  char reserved[21];
  char attrib;
  std::uint16_t wr_time, wr_date;
  std::uint32_t size;
  char name[13];
};
#pragma pack(pop)

struct diskfree_t {
  unsigned total_clusters, avail_clusters, sectors_per_cluster, bytes_per_sector;
};

// Function 3Dh: opens a file or device; mode 0 read, 1 write, 2 both.
unsigned _dos_open(const char* path, unsigned mode, int* handle);
// 3Ch: creates a file, or empties one that is there (attribute _A_RDONLY
// makes it read-only).
unsigned _dos_creat(const char* path, unsigned attrib, int* handle);
// 3Fh, 40h: reads or writes `count` bytes; `done` says how many were. A
// write to a full disk writes what fits; a write of none sets the end of
// the file at its position.
unsigned _dos_read(int handle, void* buffer, unsigned count, unsigned* done);
unsigned _dos_write(int handle, const void* buffer, unsigned count, unsigned* done);
// 3Eh
unsigned _dos_close(int handle);
// 42h: moves the file position (origin 0 the start, 1 here, 2 the end).
unsigned _dos_seek(int handle, long offset, int origin, long* position);
// 41h, 56h (on one drive; a directory keeps its parent)
unsigned _dos_unlink(const char* path);
unsigned _dos_rename(const char* old_path, const char* new_path);
// 56h with AL=FFh, the kit's own: renames a file over a file of the new
// name (not a directory, not read-only) in one step, so that the old file
// is replaced whole or not at all, and gives the new file the old one's
// permissions on the host; with no such file, a rename.
unsigned _dos_replace(const char* old_path, const char* new_path);
// The kit's own: marks the file as one the program is still making (a copy
// under a name of its own that it renames into place when complete), which
// the run removes should it be killed by a signal; with `half_made` 0 the
// mark goes again (call it once the file is renamed or removed).
unsigned _dos_half_made(const char* path, int half_made);
// 68h: writes what DOS holds of an open file through to its disk.
unsigned _dos_commit(int handle);
// 57h: the date and time of an open file, in DOS's packed form.
unsigned _dos_getftime(int handle, unsigned* date, unsigned* time);
unsigned _dos_setftime(int handle, unsigned date, unsigned time);
// 43h
unsigned _dos_getfileattr(const char* path, unsigned* attrib);
unsigned _dos_setfileattr(const char* path, unsigned attrib);
// 4Eh, 4Fh: the first entry matching `pattern` (wildcards in its last
// part) with no attribute outside `attrib` but read-only and archive;
// _A_VOLID finds the volume label alone. Then the next one, until 18.
unsigned _dos_findfirst(const char* pattern, unsigned attrib, struct find_t* found);
unsigned _dos_findnext(struct find_t* found);
// 19h, 0Eh: drives as numbers from 1 (A:); `drives` the number of drives.
void _dos_getdrive(unsigned* drive);
void _dos_setdrive(unsigned drive, unsigned* drives);
// 36h: drive 0 the current one, 1 A:, ...
unsigned _dos_getdiskfree(unsigned drive, struct diskfree_t* space);
// 39h, 3Ah, 3Bh
unsigned _dos_mkdir(const char* path);
unsigned _dos_rmdir(const char* path);
unsigned _dos_chdir(const char* path);
// 47h: drive 0 the current one; the path from the root without the drive
// and the leading backslash, into 64 bytes.
unsigned _dos_getcwd(unsigned drive, char* buffer);
// 4400h: bit 7 a device (then bit 0 the console's input, 1 its output, 2
// NUL); a file's drive in bits 0-5, bit 6 not written yet.
unsigned _dos_ioctl_info(int handle, unsigned* info);
// 45h, 46h: another handle for the same file or device, sharing its
// position; `target` is closed first when open.
unsigned _dos_dup(int handle, int* copy);
unsigned _dos_dup2(int handle, int target);

// Function 4Bh, load and execute, then 4Dh: runs the program `path` with
// the arguments argv[1], argv[2], ... up to a null (argv[0] is its name)
// and waits for it to end. Gives its return code, or -1 with errno
// (ENOENT: no such program, E2BIG: the arguments are longer than DOS's 126
// characters, EINVAL: a mode but P_WAIT) and the DOS error in dos_errno.
// DOS hands the arguments over as one line, each after a blank.
#define P_WAIT 0
#define P_NOWAIT 1
#define P_OVERLAY 2
int spawnv(int mode, const char* path, const char* const* argv);
int spawnl(int mode, const char* path, const char* arg0, ...);  // the arguments up to a null

// The segment registers of a call.
struct SREGS {
  std::uint16_t es, cs, ss, ds;
};
// The virtual PC's far pointers: a host pointer as a segment and an offset
// (its low 16 bits), so that DS:DX can carry a name or a buffer into
// intdosx. A pointer into DOS's memory (a farmalloc block) is its PC
// segment and offset, as dos.h's FP_SEG and FP_OFF give them, and either
// form names it to intdosx. host_pointer gives back the host pointer, or
// null for a segment that stands for none.
unsigned far_segment(const volatile void* pointer);
unsigned far_offset(const volatile void* pointer);
void* host_pointer(unsigned segment, unsigned offset);
// Interrupt 0x21 with the segment registers `segs` for its pointer
// arguments (DS:DX, DS:SI, ES:DI; 4B00h's parameter block at ES:BX, whose
// command tail is a far pointer of far_segment and far_offset too); ES
// comes back changed where the function answers a pointer (2Fh, the disk
// transfer address in ES:BX).
int intdosx(union REGS* in, union REGS* out, struct SREGS* segs);
