#include "tools/ocr/furniture.h"

#include <algorithm>
#include <array>

namespace vantu_ocr {
namespace {

// Anything clearly darker than the white ground counts: thin frames and checkboxes drawn with
// antialiased one-pixel lines only hold together at this level.
constexpr int kInk = 200;
// Anything darker than this is part of a light area on the white ground.
constexpr int kLightArea = 245;

struct BoxaDeleter {
  void operator()(BOXA* boxes) const { boxaDestroy(&boxes); }
};
struct PixaDeleter {
  void operator()(PIXA* pixa) const { pixaDestroy(&pixa); }
};

double count_pixels(PIX* mask) {
  l_int32 count = 0;
  pixCountPixels(mask, &count, nullptr);
  return count;
}

// Calls visit(row, x) for every set pixel of the mask placed at (left, top) that lies inside the
// grey image, row being the grey image's row of that pixel.
template <typename Visit>
void for_each_set(PIX* mask, int left, int top, PIX* gray, Visit visit) {
  const l_int32 width = pixGetWidth(gray);
  const l_int32 height = pixGetHeight(gray);
  const l_int32 mask_wpl = pixGetWpl(mask);
  const l_int32 gray_wpl = pixGetWpl(gray);
  for (l_int32 y = 0; y < pixGetHeight(mask); ++y) {
    if (top + y < 0 || top + y >= height) continue;
    const l_uint32* mask_row = pixGetData(mask) + y * mask_wpl;
    l_uint32* row = pixGetData(gray) + (top + y) * gray_wpl;
    for (l_int32 x = 0; x < pixGetWidth(mask); ++x) {
      if (left + x >= 0 && left + x < width && GET_DATA_BIT(mask_row, x)) visit(row, left + x);
    }
  }
}

// The mask grown by fringe pixels on every side, so that it covers the antialiased edge too;
// it then lies at (left - fringe, top - fringe).
PixPtr grown(PIX* mask, int fringe) {
  PixPtr bordered(pixAddBorder(mask, fringe, 0));
  if (!bordered) return nullptr;
  return PixPtr(pixDilateBrick(nullptr, bordered.get(), 2 * fringe + 1, 2 * fringe + 1));
}

void erase(PIX* gray, PIX* mask, int left, int top, int fringe) {
  const PixPtr area = grown(mask, fringe);
  if (!area) return;
  for_each_set(area.get(), left - fringe, top - fringe, gray,
               [](l_uint32* row, int x) { SET_DATA_BYTE(row, x, 255); });
}

// A filled shape holding text, lighter or darker than the fill: maps the fill to white and the
// text to black, and clears the shape's antialiased edge, inside and out.
void make_dark_on_light(PIX* gray, PIX* shape, int left, int top, int fringe) {
  const int brick = 2 * fringe + 1;
  const PixPtr inner(pixErodeBrick(nullptr, shape, brick, brick));
  if (!inner) return;
  // The grey levels inside the shape, counted.
  std::array<double, 256> counts{};
  double total = 0;
  for_each_set(inner.get(), left, top, gray, [&](l_uint32* row, int x) {
    counts[GET_DATA_BYTE(row, x)] += 1;
    total += 1;
  });
  if (total == 0) return;
  int low = 0;
  while (counts[low] == 0) ++low;
  int high = 255;
  while (counts[high] == 0) --high;
  int median = low;
  for (double seen = counts[low]; seen * 2 < total;) seen += counts[++median];
  const int text = high - median > median - low ? high : low;
  // Without text clearly apart from the fill, the shape is left alone.
  if (std::abs(text - median) < 64) return;
  // Areas of two fills that touch (a bar over a panel) make one shape: the fill nearest the text
  // that covers a twentieth of it turns white too.
  int fill = median;
  for (int level = median; level != text; level += text > median ? 1 : -1) {
    if (std::abs(level - median) >= 64) break;
    if (counts[level] * 20 >= total) fill = level;
  }
  const PixPtr edge = grown(shape, fringe);
  if (!edge) return;
  pixRasterop(edge.get(), fringe, fringe, pixGetWidth(shape), pixGetHeight(shape),
              PIX_DST & PIX_NOT(PIX_SRC), inner.get(), 0, 0);
  for_each_set(edge.get(), left - fringe, top - fringe, gray,
               [](l_uint32* row, int x) { SET_DATA_BYTE(row, x, 255); });
  for_each_set(inner.get(), left, top, gray, [&](l_uint32* row, int x) {
    const int level = GET_DATA_BYTE(row, x);
    SET_DATA_BYTE(row, x, std::clamp(255 * (level - text) / (fill - text), 0, 255));
  });
}

// Whether the largest hole of the shape is a rectangle, as the inside of a frame is even with
// rounded corners, and the inside of no round glyph (O, 0, 8, D) is.
bool rectangular_inside(PIX* holes) {
  const std::unique_ptr<BOXA, BoxaDeleter> boxes(pixConnCompBB(holes, 4));
  if (!boxes) return false;
  l_int32 best = -1;
  double best_area = 0;
  for (l_int32 i = 0; i < boxaGetCount(boxes.get()); ++i) {
    l_int32 x, y, w, h;
    boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h);
    if (double(w) * h > best_area) {
      best = i;
      best_area = double(w) * h;
    }
  }
  if (best < 0) return false;
  BOX* box = boxaGetBox(boxes.get(), best, L_CLONE);
  const PixPtr inside(pixClipRectangle(holes, box, nullptr));
  boxDestroy(&box);
  return inside && count_pixels(inside.get()) >= 0.86 * best_area;
}

// Whether the solid shape is an area rather than strokes: most of it lies deeper inside than
// half a letter's height, which no letter's stroke and no row of touching letters does.
bool area_like(PIX* mask, double letter_height) {
  const int brick = std::max(3, int(letter_height / 2) | 1);
  const PixPtr inner(pixErodeBrick(nullptr, mask, brick, brick));
  return inner && count_pixels(inner.get()) >= 0.5 * count_pixels(mask);
}

// Light grey areas (a menu bar, a side panel, a shaded table row) are too light to count as ink
// above, yet the engine's layout pass takes such a block for a picture and drops the text on it.
// Each one, with the text it holds, is one solid shape at a level just under the white ground;
// its fill is turned white and its text kept dark.
void lighten_panels(PIX* gray, double letter_height, int fringe) {
  PixPtr binary(pixThresholdToBinary(gray, kLightArea));
  if (!binary) return;
  PIXA* raw_masks = nullptr;
  const std::unique_ptr<BOXA, BoxaDeleter> boxes(pixConnComp(binary.get(), &raw_masks, 8));
  const std::unique_ptr<PIXA, PixaDeleter> masks(raw_masks);
  if (!boxes || !masks) return;
  for (l_int32 i = 0; i < pixaGetCount(masks.get()); ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    pixaGetBoxGeometry(masks.get(), i, &x, &y, &w, &h);
    if (w < 3 * letter_height || h < 1.2 * letter_height) continue;
    const PixPtr mask(pixaGetPix(masks.get(), i, L_CLONE));
    if (!mask || !area_like(mask.get(), letter_height)) continue;
    const PixPtr shape(pixHolesByFilling(mask.get(), 4));
    if (!shape) continue;
    pixOr(shape.get(), shape.get(), mask.get());
    make_dark_on_light(gray, shape.get(), x, y, fringe);
  }
}

}  // namespace

std::vector<Mark> tidy_furniture(PIX* gray, double letter_height, int fringe) {
  std::vector<Mark> marks;
  PixPtr binary(pixThresholdToBinary(gray, kInk));
  if (!binary || letter_height <= 0) return marks;
  PIXA* raw_masks = nullptr;
  const std::unique_ptr<BOXA, BoxaDeleter> boxes(pixConnComp(binary.get(), &raw_masks, 8));
  const std::unique_ptr<PIXA, PixaDeleter> masks(raw_masks);
  if (!boxes || !masks) return marks;

  const double L = letter_height;
  const double thin = std::max(2.0, 0.2 * L);
  for (l_int32 i = 0; i < pixaGetCount(masks.get()); ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    pixaGetBoxGeometry(masks.get(), i, &x, &y, &w, &h);
    const PixPtr mask(pixaGetPix(masks.get(), i, L_CLONE));
    if (!mask) continue;
    const double area = double(w) * h;
    const double aspect = double(w) / h;
    const double fill = count_pixels(mask.get()) / area;
    const bool large = w >= 3 * L || h >= 3 * L;

    // A rule: a long thin line, such as a separator or a table's grid.
    if ((w >= 4 * L && h <= thin) || (h >= 4 * L && w <= thin)) {
      erase(gray, mask.get(), x, y, fringe);
      continue;
    }
    const bool squarish = aspect > 0.75 && aspect < 1.33;
    // A solid round dot between a period and a small letter in size: a list bullet.
    if (squarish && fill >= 0.6 && h >= 0.3 * L && h <= 0.75 * L) {
      marks.push_back({Mark::Kind::Bullet, {x, y, w, h}});
      continue;
    }
    const bool box_sized = squarish && h >= 0.6 * L && h <= 2 * L && fill < 0.65;
    if (!large && !box_sized) continue;

    // The shape with what it encloses covers its bounding box almost completely for frames and
    // filled buttons, never for letters.
    const PixPtr holes(pixHolesByFilling(mask.get(), 4));
    if (!holes) continue;
    const double hole_fill = count_pixels(holes.get()) / area;
    const bool solid = fill >= 0.5 * (fill + hole_fill);
    if (box_sized) {
      if (fill + hole_fill >= 0.8 && rectangular_inside(holes.get())) {
        marks.push_back({Mark::Kind::Box, {x, y, w, h}});
      }
    } else if (fill + hole_fill < 0.88 && !(large && solid && area_like(mask.get(), L))) {
      // Filled areas that touch (a title bar across a wide selection and a dark side panel
      // below it) make one shape of no simple outline; it is still turned dark on light as a
      // whole, like a single button. Anything else of such an outline is text.
      continue;
    } else if (!solid) {
      erase(gray, mask.get(), x, y, fringe);
    } else if (w >= 3 * L && h >= 1.2 * L) {
      const PixPtr shape(pixOr(nullptr, mask.get(), holes.get()));
      if (shape) make_dark_on_light(gray, shape.get(), x, y, fringe);
    }
  }
  lighten_panels(gray, L, fringe);
  return marks;
}

}  // namespace vantu_ocr
