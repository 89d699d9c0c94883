#include "ports/board_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "ports/board_device.h"

namespace kitpc {

namespace {
constexpr char board_magic[8] = {'K', 'I', 'T', 'B', 'O', 'A', 'R', 'D'};
constexpr std::uint32_t board_version = 1;
static_assert(std::is_trivially_copyable_v<BoardState>);
}  // namespace

BoardStore::BoardStore() {
  constexpr std::size_t size = sizeof(Header) + sizeof(BoardState);
  private_memory_ = std::make_unique<unsigned char[]>(size);
  memory_ = private_memory_.get();
  auto* h = new (memory_) Header{};
  std::memcpy(h->magic, board_magic, sizeof board_magic);
  h->version = board_version;
  h->size = size;
  new (state()) BoardState{};
}

BoardStore::BoardStore(const std::string& path) : path_(path) {
  constexpr std::size_t size = sizeof(Header) + sizeof(BoardState);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw BoardError("cannot open the board file " + path + ": " + std::strerror(errno));
  {
    // Exclusive while checking and, if need be, laying the file out anew.
    if (flock(fd_, LOCK_EX) != 0) throw BoardError("cannot lock the board file " + path);
    struct stat st {};
    fstat(fd_, &st);
    bool fresh = static_cast<std::size_t>(st.st_size) != size;
    if (fresh && ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      flock(fd_, LOCK_UN);
      ::close(fd_);
      throw BoardError("cannot size the board file " + path + ": " + std::strerror(errno));
    }
    memory_ = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (memory_ == MAP_FAILED) {
      flock(fd_, LOCK_UN);
      ::close(fd_);
      throw BoardError("cannot map the board file " + path + ": " + std::strerror(errno));
    }
    Header* h = header();
    if (fresh || std::memcmp(h->magic, board_magic, sizeof board_magic) != 0 || h->version != board_version ||
        h->size != size) {
      std::memset(memory_, 0, size);
      std::memcpy(h->magic, board_magic, sizeof board_magic);
      h->version = board_version;
      h->size = size;
      new (state()) BoardState{};
    }
    flock(fd_, LOCK_UN);
  }
}

BoardStore::~BoardStore() {
  if (fd_ >= 0) {
    munmap(memory_, sizeof(Header) + sizeof(BoardState));
    ::close(fd_);
  }
}

std::string BoardStore::default_path() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return std::string(dir) + "/kit-board";
  return "/tmp/kit-board-" + std::to_string(getuid());
}

std::uint64_t BoardStore::generation() {
  Lock lock(*this);
  return header()->generation;
}

BoardStore::Lock::Lock(BoardStore& store) : store_(store) {
  if (store_.fd_ >= 0) {
    while (flock(store_.fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

BoardStore::Lock::~Lock() {
  if (store_.fd_ >= 0) flock(store_.fd_, LOCK_UN);
}

}  // namespace kitpc
