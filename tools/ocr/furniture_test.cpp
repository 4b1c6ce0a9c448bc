// Interface furniture on a synthetic grey image: what is erased, what is turned dark on light,
// what is marked, and that letters are left alone.
#include "tools/ocr/furniture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantu_ocr {
namespace {

constexpr double kLetter = 20;

void fill(PIX* pix, int x, int y, int w, int h, int value) {
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) pixSetPixel(pix, col, row, value);
  }
}

void frame(PIX* pix, int x, int y, int w, int h, int stroke) {
  fill(pix, x, y, w, stroke, 0);
  fill(pix, x, y + h - stroke, w, stroke, 0);
  fill(pix, x, y, stroke, h, 0);
  fill(pix, x + w - stroke, y, stroke, h, 0);
}

int level(PIX* pix, int x, int y) {
  l_uint32 value = 0;
  pixGetPixel(pix, x, y, &value);
  return int(value);
}

bool has_mark(const std::vector<Mark>& marks, Mark::Kind kind, int x, int y) {
  for (const auto& mark : marks) {
    const PixelRect& r = mark.rect;
    if (mark.kind == kind && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

TEST(Furniture, ClearsRulesAndFramesFlipsButtonsAndMarksBulletsAndBoxes) {
  const PixPtr gray(pixCreate(600, 300, 8));
  fill(gray.get(), 0, 0, 600, 300, 255);
  fill(gray.get(), 10, 10, 500, 2, 0);     // a rule
  frame(gray.get(), 10, 40, 200, 40, 2);   // a button's frame around a letter
  fill(gray.get(), 100, 50, 4, 20, 0);     //   the letter inside it
  fill(gray.get(), 300, 40, 200, 40, 40);  // a filled button
  fill(gray.get(), 340, 50, 4, 20, 250);   //   with a light letter
  frame(gray.get(), 10, 120, 22, 22, 2);   // a checkbox
  fill(gray.get(), 60, 120, 4, 20, 0);     // a letter "l"
  for (int y = 0; y < 12; ++y) {           // a round bullet of diameter 12
    for (int x = 0; x < 12; ++x) {
      if (std::hypot(x - 5.5, y - 5.5) <= 6) pixSetPixel(gray.get(), 10 + x, 200 + y, 0);
    }
  }
  // A bold O or 0 as big as the checkbox: squarish outside, round inside; no box.
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 22; ++x) {
      const double u = (x - 10.5) / 11, v = (y - 10.5) / 11;
      if (std::pow(u, 4) + std::pow(v, 4) <= 1 && std::hypot(u, v) >= 0.6) {
        pixSetPixel(gray.get(), 100 + x, 120 + y, 0);
      }
    }
  }

  const std::vector<Mark> marks = tidy_furniture(gray.get(), kLetter, 1);

  EXPECT_EQ(level(gray.get(), 200, 10), 255) << "rule";
  EXPECT_EQ(level(gray.get(), 10, 60), 255) << "frame";
  EXPECT_EQ(level(gray.get(), 101, 60), 0) << "letter inside the frame";
  EXPECT_EQ(level(gray.get(), 320, 60), 255) << "button fill";
  EXPECT_EQ(level(gray.get(), 341, 60), 0) << "letter on the button";
  EXPECT_EQ(level(gray.get(), 300, 40), 255) << "button edge";
  EXPECT_EQ(level(gray.get(), 11, 130), 0) << "checkbox stays";
  EXPECT_EQ(level(gray.get(), 61, 130), 0) << "letter stays";
  EXPECT_TRUE(has_mark(marks, Mark::Kind::Box, 20, 130));
  EXPECT_TRUE(has_mark(marks, Mark::Kind::Bullet, 15, 205));
  EXPECT_FALSE(has_mark(marks, Mark::Kind::Box, 61, 130));
  EXPECT_FALSE(has_mark(marks, Mark::Kind::Box, 111, 130)) << "ring";
  EXPECT_FALSE(has_mark(marks, Mark::Kind::Bullet, 61, 130));
  EXPECT_EQ(marks.size(), 2u);
}

}  // namespace
}  // namespace vantu_ocr
