// DOS's memory pool: its blocks and control blocks, the largest free block
// as blocks are taken and freed, and the pool of a --memory 64 machine as
// DOS's functions and the far heap draw on it together.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/dos_memory.h"
#include "dos/machine.h"

using kitpc::DosMemory;

TEST(DosMemoryPool, TheLargestBlockShrinksAsBlocksAreTakenAndGrowsWhenFreed) {
  DosMemory pool(64);
  EXPECT_EQ(pool.largest_free(), 4096);  // 64 KB in paragraphs

  const DosMemory::Result too_much = pool.allocate(4097);
  EXPECT_EQ(too_much.error, DosMemory::error_no_memory);
  EXPECT_EQ(too_much.largest, 4096);

  const DosMemory::Result a = pool.allocate(1000), b = pool.allocate(2000);
  ASSERT_EQ(a.error, 0);
  ASSERT_EQ(b.error, 0);
  EXPECT_EQ(b.segment, a.segment + 1001);  // each block behind its control block
  EXPECT_EQ(pool.largest_free(), 4096 - 1001 - 2001);
  EXPECT_EQ(pool.allocate(1095).largest, 1094);

  EXPECT_EQ(pool.release(a.segment), 0);
  EXPECT_EQ(pool.largest_free(), 1094);               // two free blocks, not joined across b
  EXPECT_EQ(pool.allocate(1000).segment, a.segment);  // first fit
  EXPECT_EQ(pool.release(a.segment), 0);
  EXPECT_EQ(pool.release(b.segment), 0);
  EXPECT_EQ(pool.largest_free(), 4096);  // all joined again
}

TEST(DosMemoryPool, ThePoolIsAsLargeAsAskedUpTo640Kilobytes) {
  for (const int kb : {1, 512, 639, 640}) {
    DosMemory pool(kb);
    EXPECT_EQ(pool.largest_free(), kb * 64) << kb;
    EXPECT_GE(pool.first_segment(), 0x60) << kb;  // above the vectors and the BIOS data area
    EXPECT_TRUE(pool.holds((pool.first_segment() + kb * 64u) * 16 - 1)) << kb;
    EXPECT_FALSE(pool.holds((pool.first_segment() + kb * 64u) * 16)) << kb;
  }
}

TEST(DosMemoryPool, ResizeGrowsIntoFreeMemoryBehindAndRefusesBadBlocks) {
  DosMemory pool(16);  // 1024 paragraphs
  const DosMemory::Result a = pool.allocate(100), b = pool.allocate(100);
  EXPECT_EQ(pool.resize(a.segment, 101).error, DosMemory::error_no_memory);  // b is behind it
  EXPECT_EQ(pool.resize(a.segment, 101).largest, 100);
  EXPECT_EQ(pool.resize(b.segment, 1024 - 101).error, 0);  // the whole rest
  EXPECT_EQ(pool.largest_free(), 0);
  EXPECT_EQ(pool.resize(b.segment, 10).error, 0);
  EXPECT_EQ(pool.largest_free(), 1024 - 101 - 11);

  for (const std::uint16_t bad : {std::uint16_t(0), std::uint16_t(a.segment + 1), std::uint16_t(0xFFFF)}) {
    EXPECT_EQ(pool.release(bad), DosMemory::error_bad_block) << bad;
    EXPECT_EQ(pool.resize(bad, 1).error, DosMemory::error_bad_block) << bad;
  }
  EXPECT_EQ(pool.release(a.segment), 0);
  EXPECT_EQ(pool.release(a.segment), DosMemory::error_bad_block);  // freed twice
}

TEST(DosMemoryCalls, AllocationsBeyondTheMemoryOptionFailWithTheLargestBlock) {
  dostest::machine();
  REGS r{};
  r.h.ah = 0x48;
  r.x.bx = 0xFFFF;  // the usual question: how much is there?
  intdos(&r, &r);
  EXPECT_EQ(r.x.cflag, 1);
  EXPECT_EQ(r.x.ax, 8);
  EXPECT_EQ(r.x.bx, 4096);
  EXPECT_EQ(farcoreleft(), 65536ul);
  EXPECT_EQ(farmalloc(65537), nullptr);

  unsigned segment = 0;
  ASSERT_EQ(allocmem(1024, &segment), -1);  // 16 KB through DOS
  void* far_block = farmalloc(32768);       // 32 KB from the far heap, the same pool
  ASSERT_NE(far_block, nullptr);
  EXPECT_EQ(farcoreleft(), (4096ul - 1025 - 2049) * 16);
  EXPECT_EQ(farmalloc(farcoreleft() + 1), nullptr);
  EXPECT_EQ(allocmem(0xFFFF, &segment), 4096 - 1025 - 2049);

  // A far block is memory of the PC as well: its segment reaches it.
  std::memset(far_block, 0xA5, 32768);
  EXPECT_EQ(FP_OFF(far_block), 0);
  EXPECT_EQ(peekb(FP_SEG(far_block), 32767), 0xA5);
  pokeb(FP_SEG(far_block), 1, 0x5A);
  EXPECT_EQ(static_cast<unsigned char*>(far_block)[1], 0x5A);

  EXPECT_EQ(setblock(segment, 512), -1);
  farfree(far_block);
  farfree(nullptr);
  EXPECT_EQ(freemem(segment), 0);
  EXPECT_EQ(freemem(segment), -1);
  EXPECT_EQ(dos_errno, 9);
  EXPECT_EQ(farcoreleft(), 65536ul);
}
