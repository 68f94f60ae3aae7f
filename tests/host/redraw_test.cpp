// Drawing only what changed: the page's cells, the scopes' moved parts and
// the window's scaled pieces must each give exactly the pixels of the whole
// drawn anew, and touch nothing outside the rectangles they report (those
// are all the display is sent).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "host/sdl/blit.h"
#include "host/sdl/page.h"
#include "host/sdl/scope.h"

namespace {

bool inside(int x, int y, const FitRect& r) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Every pixel where `after` differs from `before` lies in one of the rects.
template <class Rect>
void expect_changes_inside(const uint32_t* before, const uint32_t* after, int w, int h, const Rect* rects, int n) {
  int outside = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (before[y * w + x] == after[y * w + x]) continue;
      bool in = false;
      for (int i = 0; i < n && !in; i++) in = inside(x, y, FitRect{rects[i].x, rects[i].y, rects[i].w, rects[i].h});
      outside += !in;
    }
  EXPECT_EQ(outside, 0) << "pixels changed outside the rectangles reported";
}

Font test_font() {
  Font f{};
  for (int c = 0; c < 256; c++)
    for (int y = 0; y < FONT_HEIGHT; y++) f.glyph[c][y] = uint8_t(c * 37 + y * 11);
  return f;
}

TEST(Redraw, PageCellsThatChangedGiveTheWholePage) {
  Font font = test_font();
  auto p = std::make_unique<PagePixels>(), whole = std::make_unique<PagePixels>();
  std::vector<uint8_t> page(PC_PAGE_SIZE);
  std::mt19937 rng(7);
  for (uint8_t& b : page) b = uint8_t(rng());
  FitRect rects[PC_ROWS];
  ASSERT_EQ(page_draw(*p, page.data(), true, font, rects), 1) << "all of it, rows joined";
  EXPECT_EQ(rects[0].w, PAGE_W);
  EXPECT_EQ(rects[0].h, PAGE_H);
  EXPECT_EQ(page_draw(*p, page.data(), false, font, rects), 0) << "nothing changed";
  // A scattering of cells, and a block of rows with the same span.
  for (int i = 0; i < 12; i++) page[(rng() % (PC_PAGE_SIZE / 2)) * 2 + rng() % 2] ^= 0x5A;
  for (int row = 20; row < 24; row++) page[size_t(row * PC_COLUMNS + 3) * 2 + 1] ^= 0x11;
  std::vector<uint32_t> before(&p->pixels[0][0], &p->pixels[0][0] + PAGE_W * PAGE_H);
  int n = page_draw(*p, page.data(), false, font, rects);
  FitRect all[PC_ROWS];
  page_draw(*whole, page.data(), true, font, all);
  EXPECT_EQ(std::memcmp(p->pixels, whole->pixels, sizeof p->pixels), 0);
  expect_changes_inside(before.data(), &p->pixels[0][0], PAGE_W, PAGE_H, rects, n);
  EXPECT_LE(n, 16);
}

TEST(Redraw, ScopesMovedPartsGiveTheWholePanel) {
  Font font = test_font();
  auto v = std::make_unique<ScopeView>(), was = std::make_unique<ScopeView>();
  std::mt19937 rng(3);
  for (int voices : {18, 9}) {
    SCOPED_TRACE(voices);
    *v = ScopeView{};
    v->voices = voices;
    std::vector<uint32_t> panel(SCOPE_PANEL_W * SCOPE_PANEL_H), whole(panel.size());
    ScopeCell rects[CARD_VOICES];
    scope_draw(*v, nullptr, font, panel.data(), rects);
    for (int frame = 0; frame < 40; frame++) {
      *was = *v;
      // Some voices move a few columns, to the reach's ends too; one comes
      // into or out of the mix now and then.
      for (int k = 0; k < 4; k++) {
        int voice = int(rng() % unsigned(voices)), c = int(rng() % SCOPE_COLUMNS);
        int hi = int(rng() % (2 * SCOPE_REACH + 1)) - SCOPE_REACH;
        int lo = std::max(-SCOPE_REACH, hi - int(rng() % 8));
        v->high[voice][c] = int8_t(hi);
        v->low[voice][c] = int8_t(lo);
      }
      if (frame % 7 == 3) v->silent ^= 1u << (rng() % unsigned(voices));
      std::vector<uint32_t> before = panel;
      int n = scope_draw(*v, was.get(), font, panel.data(), rects);
      ScopeCell all[CARD_VOICES];
      scope_draw(*v, nullptr, font, whole.data(), all);
      ASSERT_EQ(panel, whole) << "frame " << frame;
      expect_changes_inside(before.data(), panel.data(), SCOPE_PANEL_W, SCOPE_PANEL_H, rects, n);
    }
    *was = *v;
    EXPECT_EQ(scope_draw(*v, was.get(), font, panel.data(), rects), 0) << "nothing moved";
  }
}

// The window's content: the page (640 wide) and the panel beside it.
constexpr int CW = PAGE_W + SCOPE_PANEL_W, CH = PAGE_H;

// The content's two parts scaled into a target wholly.
void blit_whole(const Blit& b, const BlitTarget& t, const std::vector<uint32_t>& page, const std::vector<uint32_t>& panel) {
  blit_part(b, t, page.data(), PAGE_W, 0, FitRect{0, 0, PAGE_W, PAGE_H});
  blit_part(b, t, panel.data(), SCOPE_PANEL_W, PAGE_W, FitRect{0, 0, SCOPE_PANEL_W, SCOPE_PANEL_H});
}

TEST(Redraw, APieceBlitAloneEqualsTheWholeBlitAtOnce) {
  struct Case {
    int target_w, target_h;
    FitScale how = FIT_WHOLE;
  } cases[] = {
      {CW, CH},            // scale 1
      {2 * CW + 7, 2 * CH + 3},  // 2, centred
      {3 * CW, 3 * CH + 40},     // 3
      {600, 500},          // shrunk by the width
      {1000, 301},         // shrunk by the height, not by a round factor
      {1366, 768, FIT_ANY},      // between 1 and 2: edges mixed
      {1920, 1200, FIT_ANY},     // between 2 and 3
      {1280, 1024, FIT_ANY},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target_w << " x " << c.target_h);
    std::vector<uint32_t> page(PAGE_W * PAGE_H), panel(SCOPE_PANEL_W * SCOPE_PANEL_H);
    for (uint32_t& p : page) p = rng();
    for (uint32_t& p : panel) p = rng();
    Blit b;
    blit_place(b, fit_content(c.how, c.target_w, c.target_h, CW, CH), CW, CH);
    std::vector<uint32_t> shown(size_t(c.target_w) * size_t(c.target_h), 0);
    BlitTarget t{shown.data(), c.target_w, c.target_w, c.target_h};
    blit_whole(b, t, page, panel);
    // Pieces of either part, at its edges and across a cell, changed and
    // drawn alone.
    struct Piece {
      bool on_panel;
      FitRect r;
    } pieces[] = {
        {false, {0, 0, 8, 8}},       {false, {632, 392, 8, 8}}, {false, {13, 101, 77, 9}},
        {true, {0, 0, 1, 1}},        {true, {207, 399, 1, 1}},  {true, {5, 33, 96, 40}},
        {false, {1, 1, 638, 398}},
    };
    for (const Piece& piece : pieces) {
      SCOPED_TRACE(testing::Message() << (piece.on_panel ? "panel " : "page ") << piece.r.x << "," << piece.r.y);
      std::vector<uint32_t>& part = piece.on_panel ? panel : page;
      int part_w = piece.on_panel ? SCOPE_PANEL_W : PAGE_W;
      for (int y = piece.r.y; y < piece.r.y + piece.r.h; y++)
        for (int x = piece.r.x; x < piece.r.x + piece.r.w; x++) part[size_t(y * part_w + x)] = rng();
      std::vector<uint32_t> before = shown;
      FitRect sent = blit_part(b, t, part.data(), part_w, piece.on_panel ? PAGE_W : 0, piece.r);
      std::vector<uint32_t> want(shown.size(), 0);
      blit_whole(b, BlitTarget{want.data(), c.target_w, c.target_w, c.target_h}, page, panel);
      ASSERT_EQ(shown, want);
      expect_changes_inside(before.data(), shown.data(), c.target_w, c.target_h, &sent, 1);
    }
  }
}

TEST(Redraw, BetweenWholeScalesEveryPixelCoversTheSameWidth) {
  // Sharp scaling: a content column's share of the target columns (its
  // weight in each it shows in) is the scale, for every column alike; the
  // nearest pixel would give some columns one target column more than
  // their neighbours. Only neighbours are ever mixed.
  for (int target_w : {1024, 1228, 1366, 1920, 2560}) {
    Blit b;
    FitRect f{0, 0, target_w, 400};
    blit_place(b, f, PAGE_W, PAGE_H);
    std::vector<int> share(PAGE_W, 0);
    for (const BlitTap& t : b.column) {
      ASSERT_TRUE(t.b == t.a || t.b == t.a + 1);
      share[size_t(t.a)] += 256 - t.weight;
      share[size_t(t.b)] += t.weight;
    }
    for (int x = 0; x < PAGE_W; x++)
      ASSERT_NEAR(share[size_t(x)], 256.0 * target_w / PAGE_W, 2.0) << target_w << ": column " << x;
  }
  // A one-pixel line of white on black stays one line: at a whole scale
  // its columns are pure; between whole scales at most two are mixed.
  Blit b;
  blit_place(b, FitRect{0, 0, 1228, 768}, PAGE_W, PAGE_H);
  std::vector<uint32_t> page(PAGE_W * PAGE_H, 0xFF000000);
  for (int y = 0; y < PAGE_H; y++) page[size_t(y * PAGE_W + 100)] = 0xFFFFFFFF;
  std::vector<uint32_t> shown(size_t(1228) * 768, 0);
  blit_part(b, BlitTarget{shown.data(), 1228, 1228, 768}, page.data(), PAGE_W, 0, FitRect{0, 0, PAGE_W, PAGE_H});
  int lit = 0, grey = 0;
  for (int x = 0; x < 1228; x++) {
    uint32_t p = shown[size_t(300 * 1228 + x)];
    lit += p == 0xFFFFFFFF;
    grey += p != 0xFFFFFFFF && p != 0xFF000000;
  }
  EXPECT_LE(lit + grey, 3);
  EXPECT_GE(lit + grey, 2);
  EXPECT_LE(grey, 2);
}

TEST(Redraw, ATargetSmallerThanItsPlaceIsWrittenOnlyWithin) {
  // A window surface that shrank before the picture was placed anew: the
  // lines and columns beyond it are left out, not written past its end.
  Blit b;
  blit_place(b, FitRect{0, 0, 2 * CW, 2 * CH}, CW, CH);
  std::vector<uint32_t> page(PAGE_W * PAGE_H, 0xFF00FF00);
  std::vector<uint32_t> small(size_t(500) * 300, 0);
  FitRect sent = blit_part(b, BlitTarget{small.data(), 500, 500, 300}, page.data(), PAGE_W, 0,
                           FitRect{0, 0, PAGE_W, PAGE_H});
  EXPECT_EQ(sent.w, 500);
  EXPECT_EQ(sent.h, 300);
  EXPECT_EQ(small.back(), 0xFF00FF00);
  FitRect none = blit_part(b, BlitTarget{small.data(), 500, 500, 300}, page.data(), PAGE_W, 0,
                           FitRect{600, 0, 40, 8});
  EXPECT_EQ(none.w * none.h, 0) << "a piece wholly beyond the target";
}

}  // namespace
