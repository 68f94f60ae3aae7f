// Reading a song file or a play image, as the editor reads a song at
// start, and starting it on the driver of a PC.
#pragma once

#include <memory>
#include <string>

#include "driver/driver.h"
#include "song/song.h"

// The file a tool's FILE argument names: the file of that exact name when
// there is one (a play image, a log, a song file named whole); else the
// song file the editor opens for the name, its typed extension cut (the
// last dot of the name part on) and ".QRX" added. False, with that song
// file's name in *file, when neither is there.
bool toolfile(const std::string& name, std::string* file);

// A song file begins with its magic word; anything else is taken as a play
// image.
enum FileKind { FILE_SONG, FILE_IMAGE };

// Tells a song file from a play image; false with *why when the file cannot
// be read.
bool filekind(const std::string& path, FileKind* kind, std::string* why);

// A song and the driver that plays it on one PC: the driver as the program
// finds it at load, the song empty.
struct SongPlay {
  std::unique_ptr<Song> song;
  Driver bmus;
};
std::unique_ptr<SongPlay> newsongplay(Pc& pc);

// Loads the song file at path and builds its play image in MUSB as the play
// key does. False with *why when the file is no song file or has nothing to
// play.
bool loadsong(Song& s, Pc& pc, const std::string& path, std::string* why);

// Installs the driver and starts the file (a song file or a play image) from
// order entry 0. False with *why when nothing plays.
bool startfile(SongPlay& p, const std::string& path, std::string* why);
