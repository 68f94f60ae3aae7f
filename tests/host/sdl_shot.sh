# Shared by the window tests that read the window's pictures (sourced): a
# display of our own (xsession.sh), the editor drawing a PPM of its window
# after every redraw (the host's VORDANE_SDL_SHOT hook), the colours of its
# pixels, and the window manager's close request.
# Needs: $here (this folder), and $work and $bin (tests/preamble.sh).
. "$here/xsession.sh"
shot="$work/shot.ppm"

# The editor on SONG in $work with the picture hook; extra arguments go to
# the editor before the song. $audio_driver names SDL's audio driver
# (default dummy, a device that opens).
start_shot_editor() {
  (cd "$work" && exec env VORDANE_DIR="$work" VORDANE_SDL_SHOT="$shot" SDL_AUDIODRIVER="${audio_driver:-dummy}" \
    "$bin" --ui=sdl "$@" SONG >"$work/out" 2>"$work/err") &
  editor=$!
}

# Loads the latest picture of the window: its size, the page's scale and
# place in it (whole factor, centred), and where the pixels start.
load_shot() {
  [ -s "$shot" ] || return 1
  cp "$shot" "$work/now.ppm"
  set -- $(head -c 20 "$work/now.ppm" | tr '\n' ' ')
  [ "$1" = P6 ] || return 1
  w=$2 h=$3
  scale=$((w / 640 < h / 400 ? w / 640 : h / 400))
  [ $scale -ge 1 ] || return 1
  ox=$(((w - 640 * scale) / 2)) oy=$(((h - 400 * scale) / 2))
  start=$(printf 'P6\n%s %s\n255\n' "$w" "$h" | wc -c)
}

# The distinct colours (RRGGBB) of a rectangle of the picture's pixels.
colours() {  # x y width height
  r=0
  while [ $r -lt $4 ]; do
    od -An -v -tx1 -j $((start + (($2 + r) * w + $1) * 3)) -N $(($3 * 3)) "$work/now.ppm"
    r=$((r + 1))
  done | tr -s ' \n' '\n\n' | grep . | paste -d '' - - - | sort -u | tr '\n' ' '
}

# The distinct colours of the pixels of one cell of the page.
cell_colours() {  # row column
  n=$((8 * scale))
  colours $((ox + $2 * n)) $((oy + $1 * n)) $n $n
}

# Waits up to 10 s for a cell to show a colour (or, with "!", not to).
wait_colour() {  # row column colour [!] what
  i=0
  while :; do
    if load_shot; then
      c=$(cell_colours "$1" "$2")
      case " $c" in
        *" $3 "*) [ "$4" != "!" ] && return 0 ;;
        *) [ "$4" = "!" ] && return 0 ;;
      esac
    fi
    i=$((i + 1))
    [ $i -lt 100 ] || fail "$5: cell ($1, $2) shows ${c:-nothing}"
    sleep 0.1
  done
}

# The window manager's close request: a WM_DELETE_WINDOW message, sent
# through Xlib itself.
close_window() {  # window
  python3 - "$1" <<'PY' || fail "could not send the close request"
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
e = ClientMessage(type=33, window=int(sys.argv[1]), format=32)  # 33: ClientMessage
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

BLUE=0000aa YELLOW=ffff55 WHITE=ffffff LIGHTGREEN=55ff55 LIGHTCYAN=55ffff MAGENTA=aa00aa GREY=555555
