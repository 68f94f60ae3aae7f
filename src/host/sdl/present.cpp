#include "host/sdl/present.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/sdl/page.h"
#include "host/sdl/scope.h"
#include "pc/safefile.h"

namespace {

// Mesa's rasterizers that run on the CPU, as GL_RENDERER names them (zink
// on lavapipe says "llvmpipe" too).
constexpr const char* SOFTWARE_GL[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};

// The renderer draws on the CPU: SDL's own software renderer, or OpenGL on
// a software rasterizer (its context is current right after it is made).
bool renderer_in_software(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get ? get(GL_RENDERER) : nullptr;
  if (name == nullptr) return false;
  for (const char* soft : SOFTWARE_GL)
    if (std::strstr(reinterpret_cast<const char*>(name), soft)) return true;
  return false;
}

void drop_renderer(SdlPresent& p) {
  if (p.whole_texture != nullptr) SDL_DestroyTexture(p.whole_texture);
  p.whole_texture = nullptr;
  p.whole_w = p.whole_h = 0;
  if (p.panel_texture != nullptr) SDL_DestroyTexture(p.panel_texture);
  if (p.page_texture != nullptr) SDL_DestroyTexture(p.page_texture);
  if (p.renderer != nullptr) SDL_DestroyRenderer(p.renderer);
  p.panel_texture = p.page_texture = nullptr;
  p.renderer = nullptr;
}

bool make_textures(SdlPresent& p) {
  p.page_texture =
      SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PAGE_W, PAGE_H);
  p.panel_texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      SCOPE_PANEL_W, SCOPE_PANEL_H);
  return p.page_texture != nullptr && p.panel_texture != nullptr;
}

// The window's surface, when its pixels are ours as they are (32 bits, red
// in bits 16 to 23, the top byte unused); SDL then sends rectangles of it to
// the display itself (X11: shared memory), not through a renderer of its own.
bool take_surface(SdlPresent& p) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(p.window);
  if (s == nullptr) return false;
  const SDL_PixelFormat* f = s->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
}

// The page, with the panel beside it when it shows, as the renderer puts
// them in the window; the panel's place in *panel.
SDL_Rect page_rect(SdlPresent& p, bool with_panel, SDL_Rect* panel) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(p.renderer, &w, &h);
  int all = PAGE_W + (with_panel ? SCOPE_PANEL_W : 0);
  FitRect f = fit_content(p.scale, w, h, all, PAGE_H);
  int page_w = int(long(f.w) * PAGE_W / all);
  *panel = SDL_Rect{f.x + page_w, f.y, f.w - page_w, f.h};
  return SDL_Rect{f.x, f.y, page_w, f.h};
}

// Makes the whole-scale picture of w x h the renderer's target, a texture
// shrunk with linear filtering; false when the renderer cannot draw into one.
bool draw_whole(SdlPresent& p, int w, int h) {
  if (!SDL_RenderTargetSupported(p.renderer)) return false;
  if (p.whole_texture == nullptr || p.whole_w < w || p.whole_h < h) {
    if (p.whole_texture != nullptr) SDL_DestroyTexture(p.whole_texture);
    p.whole_texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    p.whole_w = p.whole_texture ? w : 0;
    p.whole_h = p.whole_texture ? h : 0;
    if (p.whole_texture == nullptr) return false;
    SDL_SetTextureScaleMode(p.whole_texture, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(p.renderer, p.whole_texture) != 0) return false;
  SDL_RenderClear(p.renderer);
  return true;
}

void update_texture(SDL_Texture* t, const uint32_t* pixels, int width, const FitRect* changed, int count) {
  for (int i = 0; i < count; i++) {
    const FitRect& c = changed[i];
    SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_UpdateTexture(t, &r, pixels + size_t(c.y) * size_t(width) + size_t(c.x), width * int(sizeof *pixels));
  }
}

// Adds a rectangle to send, joined with the one before (again and again)
// while their union holds little more than the two: one request for a few
// more pixels costs the display less than two.
void add_rect(std::vector<SDL_Rect>& rects, SDL_Rect r) {
  rects.push_back(r);
  while (rects.size() >= 2) {
    SDL_Rect& a = rects[rects.size() - 2];
    const SDL_Rect& b = rects.back();
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    long long both = (long long)a.w * a.h + (long long)b.w * b.h;
    if ((long long)u.w * u.h * 4 > both * 5) break;
    a = u;
    rects.pop_back();
  }
}

// A picture a redraw old is worth nothing after a power cut: not flushed.
void put_shot(const char* shot, int w, int h, Uint32 format, const void* pixels, int pitch) {
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  size_t head = ppm.size();
  ppm.resize(head + size_t(w) * size_t(h) * 3);
  if (SDL_ConvertPixels(w, h, format, pixels, pitch, SDL_PIXELFORMAT_RGB24, ppm.data() + head, w * 3) != 0) return;
  safefile_put(shot, ppm.data(), ppm.size(), nullptr, false);
}

void show_by_renderer(SdlPresent& p, const PresentPicture& pic, const char* shot) {
  update_texture(p.page_texture, pic.page, PAGE_W, pic.page_changed, pic.page_count);
  if (pic.panel) update_texture(p.panel_texture, pic.panel, SCOPE_PANEL_W, pic.panel_changed, pic.panel_count);
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  SDL_Rect panel;
  SDL_Rect r = page_rect(p, pic.panel != nullptr, &panel);
  int all = PAGE_W + (pic.panel ? SCOPE_PANEL_W : 0);
  int up = (r.w + panel.w + all - 1) / all;  // the next whole scale at or above
  if ((r.w + panel.w) % all == 0 || !draw_whole(p, up * all, up * PAGE_H)) {
    SDL_RenderCopy(p.renderer, p.page_texture, nullptr, &r);
    if (pic.panel) SDL_RenderCopy(p.renderer, p.panel_texture, nullptr, &panel);
  } else {
    SDL_Rect page_up{0, 0, up * PAGE_W, up * PAGE_H}, panel_up{up * PAGE_W, 0, up * SCOPE_PANEL_W, up * PAGE_H};
    SDL_RenderCopy(p.renderer, p.page_texture, nullptr, &page_up);
    if (pic.panel) SDL_RenderCopy(p.renderer, p.panel_texture, nullptr, &panel_up);
    SDL_SetRenderTarget(p.renderer, nullptr);
    SDL_Rect from{0, 0, up * all, up * PAGE_H}, to{r.x, r.y, r.w + panel.w, r.h};
    SDL_RenderCopy(p.renderer, p.whole_texture, &from, &to);
  }
  if (shot != nullptr) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(p.renderer, &w, &h);
    std::vector<uint8_t> rgb(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 3);
    if (w > 0 && h > 0 && SDL_RenderReadPixels(p.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) == 0)
      put_shot(shot, w, h, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3);
  }
  SDL_RenderPresent(p.renderer);
}

void show_on_surface(SdlPresent& p, const PresentPicture& pic, const char* shot) {
  SDL_Surface* s = SDL_GetWindowSurface(p.window);  // a new one after a resize
  if (s == nullptr) return;
  int content_w = PAGE_W + (pic.panel ? SCOPE_PANEL_W : 0);
  FitRect fit = fit_content(p.scale, s->w, s->h, content_w, PAGE_H);
  const FitRect& was = p.blit.fit;
  bool whole = pic.again || s != p.surface || s->w != p.surface_w || s->h != p.surface_h ||
               content_w != p.blit.content_w || fit.x != was.x || fit.y != was.y || fit.w != was.w || fit.h != was.h;
  if (whole) blit_place(p.blit, fit, content_w, PAGE_H);
  p.surface = s;
  p.surface_w = s->w;
  p.surface_h = s->h;
  BlitTarget t{static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h};
  p.rects.clear();
  auto put = [&](const uint32_t* part, int part_w, int at, const FitRect* changed, int count) {
    for (int i = 0; i < count; i++) {
      FitRect r = blit_part(p.blit, t, part, part_w, at, changed[i]);
      if (r.w > 0 && r.h > 0) add_rect(p.rects, SDL_Rect{r.x, r.y, r.w, r.h});
    }
  };
  if (whole) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    FitRect page{0, 0, PAGE_W, PAGE_H}, panel{0, 0, SCOPE_PANEL_W, SCOPE_PANEL_H};
    put(pic.page, PAGE_W, 0, &page, 1);
    if (pic.panel) put(pic.panel, SCOPE_PANEL_W, PAGE_W, &panel, 1);
  } else {
    put(pic.page, PAGE_W, 0, pic.page_changed, pic.page_count);
    if (pic.panel) put(pic.panel, SCOPE_PANEL_W, PAGE_W, pic.panel_changed, pic.panel_count);
  }
  if (shot != nullptr) put_shot(shot, s->w, s->h, s->format->format, s->pixels, s->pitch);
  if (whole)
    SDL_UpdateWindowSurface(p.window);
  else if (!p.rects.empty())
    SDL_UpdateWindowSurfaceRects(p.window, p.rects.data(), int(p.rects.size()));
}

}  // namespace

bool present_open(SdlPresent& p, SDL_Window* window, std::string* why) {
  p.window = window;
  p.on_surface = false;
  p.renderer = nullptr;
  p.page_texture = p.panel_texture = p.whole_texture = nullptr;
  p.whole_w = p.whole_h = 0;
  p.surface = nullptr;
  p.surface_w = p.surface_h = 0;
  p.blit = Blit{};
  const char* asked = std::getenv("VORDANE_SDL_PRESENT");
  bool want_renderer = asked && std::strcmp(asked, "renderer") == 0;
  bool want_surface = asked && std::strcmp(asked, "surface") == 0;
  p.renderer = SDL_CreateRenderer(window, -1, 0);
  bool soft = p.renderer == nullptr || renderer_in_software(p.renderer);
  if (!want_renderer && (want_surface || soft)) {
    drop_renderer(p);
    if (take_surface(p)) {
      p.on_surface = true;
      return true;
    }
    // No surface of ours here (a display SDL cannot draw on directly).
    p.renderer = SDL_CreateRenderer(window, -1, 0);
  }
  if (p.renderer != nullptr && make_textures(p)) return true;
  *why = std::string("vordane: the window did not open (") + SDL_GetError() + ").";
  return false;
}

void present_close(SdlPresent& p) {
  drop_renderer(p);
  p.surface = nullptr;  // the window's own, freed with it
}

void present_show(SdlPresent& p, const PresentPicture& picture, const char* shot) {
  if (p.on_surface)
    show_on_surface(p, picture, shot);
  else
    show_by_renderer(p, picture, shot);
}

bool present_cell_at(SdlPresent& p, bool with_panel, int x, int y, int* row, int* column) {
  // Mouse events come in window points; the picture is laid out in pixels
  // of the output, which differ on a display that scales windows.
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(p.window, &win_w, &win_h);
  if (p.on_surface) {
    SDL_Surface* s = SDL_GetWindowSurface(p.window);
    if (s == nullptr) return false;
    out_w = s->w;
    out_h = s->h;
  } else {
    SDL_GetRendererOutputSize(p.renderer, &out_w, &out_h);
  }
  if (win_w <= 0 || win_h <= 0) return false;
  long px = long(x) * out_w / win_w, py = long(y) * out_h / win_h;
  int all = PAGE_W + (with_panel ? SCOPE_PANEL_W : 0);
  FitRect f = fit_content(p.scale, out_w, out_h, all, PAGE_H);
  int page_w = int(long(f.w) * PAGE_W / all);
  if (px < f.x || py < f.y || px >= f.x + page_w || py >= f.y + f.h) return false;
  *column = int((px - f.x) * PC_COLUMNS / page_w);
  *row = int((py - f.y) * PC_ROWS / f.h);
  return true;
}
