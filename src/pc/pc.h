// The PC the editor runs on: text video memory, the BIOS keyboard, the
// programmable interval timer and the interrupt controller, the interrupt
// vectors, the I/O port bus with a sound card on it, and the few DOS
// services the program uses.
//
// Time: the machine's clock is the FM chip's sample clock (3,579,545 / 72 Hz).
// The timer's input clock comes from the same crystal, exactly 24 timer
// clocks per chip sample, so ticks and sound can never drift apart.
//
// The processor: one lock stands for "this code has the CPU". The program's
// main flow holds it while it runs and gives it up only while it waits (for a
// key, for a tick, for the disk); the clock takes it for every block of
// samples and runs every timer tick under it. So the timer handler never runs
// beside the main flow, as on the single-CPU PC. Those who ask for the CPU
// get it in the order they asked, and the main flow steps aside between two
// keys when someone waits: the clock never waits for more than the work of
// one key.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "pc/card.h"
#include "pc/safefile.h"

constexpr double PC_SAMPLE_RATE = 3579545.0 / 72.0;  // chip samples a second
constexpr uint32_t PC_TIMER_CLOCKS_PER_SAMPLE = 24;  // 1,193,182 Hz timer clock
constexpr uint32_t PC_BUS_ACCESS_NS = 1000;          // one ISA bus cycle
constexpr uint32_t PC_DELAY_LOOP_NS = 500;           // one turn of an empty loop

constexpr size_t PC_VIDEO_SIZE = 16000;  // visible 80 x 50 page + save area
constexpr size_t PC_PAGE_SIZE = 8000;
constexpr int PC_COLUMNS = 80;
constexpr int PC_ROWS = 50;
constexpr size_t PC_KEY_BUFFER = 32;
constexpr size_t PC_NOTE_BUFFER = 32;
constexpr size_t PC_PORT_DEVICES = 8;
constexpr size_t PC_FILES = 8;
constexpr size_t PC_HOST_KEYS = 4;

// An interrupt vector: the handler and the data it works on.
struct PcVector {
  void (*handler)(void* data);
  void* data;
};

// A device on the port bus answers a range of ports.
struct PcPortDevice {
  uint16_t first;
  uint16_t last;
  uint8_t (*in)(void* dev, uint16_t port, uint64_t bus_ns);
  void (*out)(void* dev, uint16_t port, uint8_t value, uint64_t bus_ns);
  void* dev;
};

// One port access as the bus recorder keeps it.
struct PcBusRecord {
  uint64_t sample;  // machine time
  uint64_t bus_ns;  // bus time
  uint16_t port;
  uint8_t value;
  bool write;
};

// A MIDI note-on as it reaches the program: note number and velocity, each
// 0..127.
struct PcNote {
  uint8_t note;
  uint8_t velocity;
};

// A mouse click or a turn of the wheel on a text cell, as the host tells
// it: the cell's row and column, and the wheel's way (-1 up, 1 down; 0 for
// a click of the left button).
struct PcClick {
  uint8_t row, column;
  int8_t wheel;
};

// What the mode loops read: a key, a note played on a MIDI keyboard, or a
// click.
struct PcInput {
  bool is_note;
  uint16_t key;  // when neither a note nor a click
  PcNote note;   // when a note
  bool is_click = false;
  PcClick click{};
};

// What a waiting main flow waits for: the next key (or note), or the next
// tick.
enum PcWait { PC_WAIT_KEY, PC_WAIT_TICK };

// The host shows the PC to a person or a test. `wait` is called with the CPU
// given up; it returns when a key or a note may have arrived or a tick passed
// (or the PC was switched off).
struct PcHost {
  void (*wait)(void* host, PcWait what);
  void* host;
};

// Thrown out of a wait when the PC has been switched off.
struct PcPowerOff {};

// A DOS file handle's state. Files opened for writing are written through a
// safe file: a temporary file beside the target, renamed over it when
// closed whole.
struct PcFile {
  int fd;  // -1: free; for a created file, out.fd
  bool creating;
  SafeFile out;
};

// What a host may ask of the program between keys (the browser's page,
// which keeps the files itself and cannot wait for the program when it is
// left): the song file as F10 would write it now, or the recovery copy of
// the unsaved work. The program answers at its next key read; no bytes:
// no song file (an empty order list), or nothing unsaved.
enum PcAsk { PC_ASK_SONG = 1, PC_ASK_COPY = 2 };
struct PcAnswer {
  int what;
  std::string path;  // where the bytes belong
  std::vector<uint8_t> bytes;
};

struct Pc {
  // Text video memory at segment 0xB800: cell (row, column) at
  // row * 160 + column * 2, character then attribute.
  uint8_t video[PC_VIDEO_SIZE];
  bool has_screen;      // the video BIOS reports a VGA
  bool font8x8;         // 8 x 8 character set loaded: 50 rows
  bool bright_back;     // attribute bit 7 means bright background
  bool text_mode3;      // back in 80 x 25 mode (program ended)
  uint8_t crtc_index;
  uint8_t crtc[32];

  // BIOS keyboard buffer; the host fills it, the program reads it.
  std::mutex key_lock;
  std::condition_variable key_wake;
  // A wait for a tick has a wake of its own: a key wait woken by every tick
  // would cost an idle editor a thread's wake-up 58 times a second.
  std::condition_variable tick_wake;
  uint16_t keys[PC_KEY_BUFFER];
  // Beside each key, the character a US keyboard has at the key's place (0:
  // no place known), for the note keys by position; and that of the key
  // read last (0 after a note or a click).
  uint8_t places[PC_KEY_BUFFER];
  uint8_t key_place;
  size_t key_head;
  size_t key_count;
  uint64_t keys_in;  // keys ever pushed: places the notes among them

  // Notes from a MIDI keyboard, and clicks, beside the key buffer, under
  // key_lock. Each stands behind the first note_keys[i] keys ever pushed;
  // a click where note_clicked[i].
  PcNote notes[PC_NOTE_BUFFER];
  bool note_clicked[PC_NOTE_BUFFER];
  PcClick clicks[PC_NOTE_BUFFER];
  uint64_t note_keys[PC_NOTE_BUFFER];
  size_t note_head;
  size_t note_count;
  bool midi_velocity;  // the host's --midi-velocity: a note's velocity is its cell's volume
  bool note_instrument;  // the host's --note-instrument=current: a note entered takes the current instrument
  bool start_follow, start_record, start_wide;  // the host's --follow, --record, --wide-view: how the program starts
  bool notes_by_place;  // the host's --note-keys=position: the note keys match by key_place
  std::string host_notice;  // what the host has to say on row 0 at start (a bad options file), "" for nothing

  // Programmable interval timer, channel 0, and the interrupt controller.
  uint8_t pit_control;
  bool pit_high_next;
  uint8_t pit_low;
  uint32_t pit_divisor;      // 1..65536 timer clocks a tick
  uint64_t pit_next_tick;    // timer clock of the next tick
  bool irq0_in_service;      // until the end-of-interrupt write
  uint64_t ticks;            // timer ticks delivered
  uint64_t eoi_count;

  PcVector vectors[256];

  // Machine time in chip samples, and bus time in nanoseconds (never behind
  // the machine time).
  uint64_t sample;
  uint64_t bus_ns;

  PcPortDevice devices[PC_PORT_DEVICES];
  size_t device_count;
  size_t bus_last;  // the device the last access reached
  std::vector<PcBusRecord>* recorder;  // tests: every access, when set

  Card card;

  // The processor: a taker draws the next ticket and has the CPU while its
  // ticket is served; giving it up serves the next one.
  std::mutex cpu_lock;
  std::condition_variable cpu_free;
  uint64_t cpu_next;     // the ticket the next taker draws
  uint64_t cpu_serving;  // the holder's ticket; equal to cpu_next when free
  std::vector<uint32_t>* clock_waits;  // benchmarks: each wait of pc_clock for the CPU, in ns, when set

  bool power_off;
  bool off_request;  // the host asks the program to end (a signal): under key_lock
  int asks = 0;             // PcAsk bits not yet taken: under key_lock
  std::vector<PcAnswer> answers;  // under key_lock
  // Who else writes the user's files, as the editor says it: "on disk", or
  // the browser's "in another tab".
  std::string other_writers = "on disk";
  PcHost host;

  // What a host's own line over row 0 (the missing sound) waits for, under
  // the CPU lock: the program waiting for a key, and row 0 free of the
  // program's question or notice, which nothing may cover.
  bool key_wait;
  bool top_row_held;
  // The keys the host keeps for itself (the program never sees them), for
  // the program's help page: a name and what it does, as few as a host has.
  struct HostKey {
    const char* keys;
    const char* what;
  } host_keys[PC_HOST_KEYS];
  size_t host_key_count;
  // What the program calls itself now (UTF-8), for a host that shows it as
  // a window's title; empty until it says. Written and read with the CPU
  // held.
  std::string title;

  // DOS
  std::string exe_path;   // the program's own path
  std::string stdout_text;  // what the program printed
  PcFile files[PC_FILES];
  int dos_error;  // errno of the last failed file service
  bool sync_files;  // written files are flushed to the disk (off for fuzzing)
};

// Builds a PC with the given card in its initial state: video memory blank,
// timer at divisor 65536, the host's tick handler on INT 08h, an empty
// handler on INT 1Ch. The PC is not copied or moved once made.
void pc_init(Pc& pc, CardKind card, PcHost host);

// The processor lock. Takers are served in the order they asked; giving up a
// CPU nobody holds ends the program (a fault of the caller).
void pc_cpu_take(Pc& pc);
void pc_cpu_give(Pc& pc);
// Someone is waiting for the CPU its caller holds.
bool pc_cpu_wanted(Pc& pc);

// The main flow waits for the disk: from pc_disk_wait to pc_disk_done the CPU
// is given up, and the clock and the timer handler go on meanwhile. In
// between the caller makes its system calls and touches nothing but the
// handle's own state and the buffer it reads or writes: the main flow's, which
// nothing else writes.
void pc_disk_wait(Pc& pc);
void pc_disk_done(Pc& pc);

// Ports. Every access takes bus time; a port with no device reads 0xFF.
uint8_t pc_inp(Pc& pc, uint16_t port);
void pc_outp(Pc& pc, uint16_t port, uint8_t value);
void pc_delay(Pc& pc, uint32_t count);  // an empty loop of count turns
void pc_attach(Pc& pc, PcPortDevice dev);

// Interrupts.
PcVector pc_getvect(Pc& pc, uint8_t n);
void pc_setvect(Pc& pc, uint8_t n, PcVector v);
void pc_int(Pc& pc, uint8_t n);  // software interrupt: call the vector

// The clock. Advances the machine by n samples, running each timer tick at
// its exact sample, and writes the card's output as n interleaved stereo
// frames (left, right) when out is not null. Takes the CPU itself.
void pc_clock(Pc& pc, size_t n, int16_t* out);
// The same, with each voice's part of the frames apart in `voices` (n
// frames of CARD_VOICE_VALUES, pc/card.h), or nowhere when it is null.
void pc_clock_voices(Pc& pc, size_t n, int16_t* out, int16_t* voices);
// Advances the machine to just after the next `count` ticks; stereo frames
// made on the way go to `sink` (may be null).
void pc_clock_ticks(Pc& pc, uint64_t count,
                    void (*sink)(void* data, const int16_t* frames, size_t n),
                    void* data);
// The same, ending early after the tick at which `done` (called with the
// CPU held) returns true; returns the ticks run. With the card's right chip
// on a thread of its own (pc/cardthread.h) the sink gets the frames of many
// ticks at a time.
uint64_t pc_clock_ticks_until(Pc& pc, uint64_t count, bool (*done)(void* data),
                              void (*sink)(void* data, const int16_t* frames, size_t n), void* data);
// The same as pc_clock_ticks with the voices' parts of the frames.
void pc_clock_ticks_voices(Pc& pc, uint64_t count,
                           void (*sink)(void* data, const int16_t* frames, const int16_t* voices, size_t n),
                           void* data);
// Samples until the next tick, at the current divisor.
uint64_t pc_samples_to_tick(const Pc& pc);

// BIOS keyboard. The host pushes, the program's blocking read pops (and is
// the only way the program reads keys). Before it takes a key the read lets
// anyone waiting for the CPU have it, so a burst of keys never holds the
// clock up for more than one key.
// The key read drops the notes that came before the key it returns: whoever
// reads keys alone never sees them.
bool pc_pushkey(Pc& pc, uint16_t code);
// The same with the key's place: the character of the US key there.
bool pc_pushkey_at(Pc& pc, uint16_t code, uint8_t place);
uint16_t pc_readkey(Pc& pc);
bool pc_key_waiting(Pc& pc);
// MIDI notes. The host pushes (false: the queue is full and the note is
// lost); pc_readinput returns the next key or note in the order they came,
// waiting as the key read does.
bool pc_pushnote(Pc& pc, PcNote note);
// Clicks go the notes' way: the key read drops them, pc_readinput returns
// them in their place.
bool pc_pushclick(Pc& pc, PcClick click);
PcInput pc_readinput(Pc& pc);
// The main flow waits for the next timer tick (gives up the CPU meanwhile).
void pc_wait_tick(Pc& pc);
// The reads that come back to the program: each waits once for the host,
// true with the next key (or key or note); false when the host's wait came
// back without one (the hosts' waits for a key last a second of machine
// time at most), or the program is asked to end.
bool pc_readkey_wait(Pc& pc, uint16_t* code);
bool pc_readinput_wait(Pc& pc, PcInput* in);

// Adds a key of the host's own to the list the program's help page shows
// (strings that outlive the PC); beyond PC_HOST_KEYS they are left out.
void pc_host_key(Pc& pc, const char* keys, const char* what);

// Switches the PC off: every wait of the program ends with PcPowerOff.
void pc_switch_off(Pc& pc);
// The power button, as on a PC that asks before it goes off: the program's
// key read comes back and the program ends once its work is kept (the
// hosts press it when a signal ends them).
void pc_request_off(Pc& pc);
bool pc_off_requested(Pc& pc);
// The host asks (the key read comes back); the program takes the asks and
// answers each; the host takes an answer of `what` (false: none yet).
void pc_ask(Pc& pc, int what);
int pc_asks(Pc& pc);  // without taking them
int pc_take_asks(Pc& pc);
void pc_answer(Pc& pc, PcAnswer a);
bool pc_take_answer(Pc& pc, int what, PcAnswer* a);

// The wait of a host that runs the clock from other threads: sleeps until a
// key or a note arrives, a tick passes or the PC is switched off; a key wait
// also comes back now and then, so that a program's timed key read sees
// time go by.
void pc_wait_threaded(Pc& pc, PcWait what);

// Video BIOS.
void pc_video_init50(Pc& pc);   // 8 x 8 font, bright backgrounds
void pc_video_mode3(Pc& pc);    // back to 80 x 25 text, screen cleared

// DOS services. The file services are called with the CPU held; each gives
// it up while its system calls run (see pc_disk_wait).
int pc_dos_version(const Pc& pc);          // major * 256 + minor
uint32_t pc_dos_free_memory(const Pc& pc); // bytes of free far heap
void pc_dos_print(Pc& pc, const std::string& text);
// Opens a regular file to read: anything else under the name (a directory:
// EISDIR; a FIFO, a device: PC_ENOTREG) is refused without waiting on it.
int pc_dos_open(Pc& pc, const char* path);    // read only; -1 on failure
int pc_dos_create(Pc& pc, const char* path);  // write only, truncated
// The same for a file that must be made under its own name: a symbolic link
// there is replaced, never followed (copies kept beside the user's files).
int pc_dos_create_here(Pc& pc, const char* path);
// dos_error for a name that is no regular file; and what an error says.
constexpr int PC_ENOTREG = 0x10000;
std::string pc_dos_reason(int error);
long pc_dos_read(Pc& pc, int handle, void* buf, size_t n);
long pc_dos_write(Pc& pc, int handle, const void* buf, size_t n);
long pc_dos_seek(Pc& pc, int handle, long offset, int whence);
// Closes a handle; for a created file, renames the finished file over the
// old one. Returns false (and sets dos_error) when the file could not be
// written whole: the old file is then left as it was.
bool pc_dos_close(Pc& pc, int handle);

// The program's own path (from /proc/self/exe unless the host set one), and
// the directory the program keeps its bank in (pc_bank_dir, pc/userdirs.h):
// $VORDANE_DIR when set; else the program's own directory when it is
// writable and the program is not an installed one; else
// $XDG_DATA_HOME/vordane (default ~/.local/share/vordane), made if missing.
// Ends with a '/'.
std::string pc_dos_exe_path(Pc& pc);
std::string pc_dos_program_dir(Pc& pc);

// File names (dosnames.cpp). Each sets dos_error on failure.
bool pc_dos_delete(Pc& pc, const char* path);
bool pc_dos_rename(Pc& pc, const char* from, const char* to);  // replaces `to`
bool pc_dos_mkdir(Pc& pc, const char* path);                    // and its parents
// Makes `to` a copy of `from` that outlives a replacement of `from`: a hard
// link where the file system allows, else a copy of its bytes. What stood
// under `to` (a link too) goes.
bool pc_dos_keepcopy(Pc& pc, const char* from, const char* to);
// The time a file was last written, in nanoseconds; false when it is missing.
bool pc_dos_filetime(Pc& pc, const char* path, int64_t* ns);
// The absolute form of a path, its directory's links resolved when the
// directory exists (the file itself need not).
std::string pc_dos_truename(Pc& pc, const char* path);
// Where the program keeps the work that is not saved yet: $VORDANE_DIR when
// set, else $XDG_STATE_HOME/vordane (default ~/.local/state/vordane). Ends
// with a '/'; nothing is made here.
std::string pc_dos_state_dir(Pc& pc);
