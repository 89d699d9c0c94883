#ifdef KIT_HAVE_WINDOW
#include "display/window/sdl_keys.h"

#include <gtest/gtest.h>

namespace {

using kitpc::Key;

struct Case {
  const char* what;
  SDL_Scancode key;
  std::uint16_t mod;
  int ch, scan;  // -1: the PC gives no key
};

const Case cases[] = {
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x0D, 0x1C},
    {"Ctrl-M", SDL_SCANCODE_M, KMOD_LCTRL, 0x0D, 0x32},
    {"Ctrl-Enter", SDL_SCANCODE_RETURN, KMOD_RCTRL, 0x0A, 0x1C},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x08, 0x0E},
    {"Ctrl-H", SDL_SCANCODE_H, KMOD_LCTRL, 0x08, 0x23},
    {"Ctrl-Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x7F, 0x0E},
    {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x1B, 0x01},
    {"Ctrl-[", SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, 0x1B, 0x1A},
    {"a", SDL_SCANCODE_A, KMOD_NONE, 'a', 0x1E},
    {"Shift-A", SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 0x1E},
    {"CapsLock does not reach the code", SDL_SCANCODE_A, KMOD_CAPS, 'a', 0x1E},
    {"Alt-X", SDL_SCANCODE_X, KMOD_LALT, 0, 0x2D},
    {"Ctrl-2 (NUL)", SDL_SCANCODE_2, KMOD_LCTRL, 0, 0x03},
    {"Ctrl-1 gives nothing", SDL_SCANCODE_1, KMOD_LCTRL, -1, -1},
    {"Shift-Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 0x0F},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0, 0x3B},
    {"Shift-F1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0, 0x54},
    {"Ctrl-F10", SDL_SCANCODE_F10, KMOD_LCTRL, 0, 0x67},
    {"Alt-F10", SDL_SCANCODE_F10, KMOD_LALT, 0, 0x71},
    {"F11", SDL_SCANCODE_F11, KMOD_NONE, 0, 0x85},
    {"Ctrl-F12", SDL_SCANCODE_F12, KMOD_LCTRL, 0, 0x8A},
    {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0, 0x48},
    {"Up with NumLock (a grey key)", SDL_SCANCODE_UP, KMOD_NUM, 0, 0x48},
    {"Ctrl-Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0, 0x73},
    {"Del", SDL_SCANCODE_DELETE, KMOD_NONE, 0, 0x53},
    {"keypad 8 without NumLock", SDL_SCANCODE_KP_8, KMOD_NONE, 0, 0x48},
    {"keypad 8 with NumLock", SDL_SCANCODE_KP_8, KMOD_NUM, '8', 0x48},
    {"Shift-keypad 8 with NumLock", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0, 0x48},
    {"keypad . with NumLock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, '.', 0x53},
    {"keypad 5 without NumLock", SDL_SCANCODE_KP_5, KMOD_NONE, -1, -1},
    {"keypad 5 with NumLock", SDL_SCANCODE_KP_5, KMOD_NUM, '5', 0x4C},
    {"keypad +", SDL_SCANCODE_KP_PLUS, KMOD_NUM, '+', 0x4E},
    {"keypad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, '*', 0x37},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, 0x0D, 0x1C},
    {"Alt-keypad digit types a code", SDL_SCANCODE_KP_6, KMOD_LALT | KMOD_NUM, -1, -1},
    {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, -1, -1},
};

TEST(SdlKeys, EachHostKeyGivesTheTwoCodesOfAPc) {
  for (const Case& c : cases) {
    const auto key = kitpc::pc_key_from_sdl(c.key, c.mod);
    if (c.ch < 0) {
      EXPECT_FALSE(key.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(key.has_value()) << c.what;
    EXPECT_EQ(*key, (Key{std::uint8_t(c.ch), std::uint8_t(c.scan)})) << c.what;
  }
}

TEST(SdlKeys, AltWithKeypadDigitsTypesTheCharacterCode) {
  kitpc::AltCodeEntry entry;
  EXPECT_FALSE(entry.release().has_value());  // Alt alone types nothing
  for (int d : {1, 3, 0}) entry.digit(d);
  EXPECT_EQ(entry.release(), (Key{130, 0}));
  for (int d : {2, 6, 5}) entry.digit(d);  // codes wrap at 256, as on the PC
  EXPECT_EQ(entry.release(), (Key{9, 0}));
}

}  // namespace
#endif
