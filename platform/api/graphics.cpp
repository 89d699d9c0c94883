// The operations of graphics.h, each one step of the machine. The programs'
// int is 16 bits wide, so coordinates are taken as 16-bit values.
#include "graphics.h"

#include "api/the_machine.h"
#include "graphics/drawing.h"
#include "screen/font.h"

using kitpc::GraphicsScreen;
using kitpc::Machine;

namespace {
Machine& pc() { return kitpc::the_machine(); }

// Wraps as a 16-bit int does: 40000 becomes -25536, and 65535 becomes -1.
int pc_int(int value) { return static_cast<std::int16_t>(value); }

// Only the low four bits count, so 17 draws as colour 1.
std::uint8_t colour_number(int color) { return static_cast<std::uint8_t>(color & 0x0F); }

// One drawing operation; whether the picture changed is the machine's to see.
template <class Draw>
void draw(Draw&& paint) {
  Machine& m = pc();
  // The tick is made here, so functions that paint through draw must not tick as well.
  m.tick();
  paint(m.graphics());
}

}  // namespace

// What the two variables held before is not looked at: the answer is the same VGA mode for DETECT
// or any other driver. Either pointer may be null.
void initgraph(int* graphdriver, int* graphmode, const char*) {
  pc().enter_graphics();
  if (graphdriver) *graphdriver = VGA;
  if (graphmode) *graphmode = VGAHI;
}

void closegraph(void) { pc().leave_graphics(); }

void setcolor(int color) {
  pc().tick();
  // The pen is shared state: line and outtextxy read this colour when they draw, while putpixel
  // brings its own.
  pc().graphics().pen.colour = colour_number(color);
}

void line(int x1, int y1, int x2, int y2) {
  draw([&](GraphicsScreen& s) { kitpc::draw_line(s, pc_int(x1), pc_int(y1), pc_int(x2), pc_int(y2), s.pen.colour); });
}

void putpixel(int x, int y, int color) {
  draw([&](GraphicsScreen& s) { s.set_pixel(pc_int(x), pc_int(y), colour_number(color)); });
}

void setfillstyle(int pattern, int color) {
  pc().tick();
  GraphicsScreen::Pen& pen = pc().graphics().pen;
  // Any pattern except EMPTY_FILL counts as solid.
  pen.fill_solid = pattern != EMPTY_FILL;
  pen.fill_colour = colour_number(color);
}

void bar(int left, int top, int right, int bottom) {
  draw([&](GraphicsScreen& s) {
    // With EMPTY_FILL the bar is painted in colour 0, whatever colour setfillstyle was given.
    kitpc::fill_bar(s, pc_int(left), pc_int(top), pc_int(right), pc_int(bottom),
                    s.pen.fill_solid ? s.pen.fill_colour : std::uint8_t{0});
  });
}

void outtextxy(int x, int y, const char* text) {
  if (!text) return;
  draw(
      [&](GraphicsScreen& s) { kitpc::draw_text(s, kitpc::vga_font_8x8(), pc_int(x), pc_int(y), text, s.pen.colour); });
}

unsigned imagesize(int left, int top, int right, int bottom) {
  pc().tick();
  return static_cast<unsigned>(kitpc::image_size(pc_int(left), pc_int(top), pc_int(right), pc_int(bottom)));
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  pc().tick();
  if (!bitmap) return;  // an allocation that failed and was not checked
  // The length of `bitmap` is not passed on, so the caller must have made it as large as imagesize
  // says for the same corners.
  kitpc::get_image(pc().graphics(), pc_int(left), pc_int(top), pc_int(right), pc_int(bottom),
                   static_cast<std::uint8_t*>(bitmap));
}

void putimage(int left, int top, const void* bitmap, int op) {
  if (!bitmap) {
    // draw is not reached on this path, so its tick is made here and a null bitmap still takes one
    // step.
    pc().tick();
    return;
  }
  // COPY_PUT and values outside the list, such as -1 or 7, become a plain copy. The cast needs
  // PutOp to number its operations 1 to 4 as the _PUT constants do.
  const auto put_op = op >= XOR_PUT && op <= NOT_PUT ? static_cast<kitpc::PutOp>(op) : kitpc::PutOp::copy;
  draw([&](GraphicsScreen& s) {
    kitpc::put_image(s, pc_int(left), pc_int(top), static_cast<const std::uint8_t*>(bitmap), put_op);
  });
}
