// Reading a song file or a play image into a fresh program on a PC, as the
// editor does at start, and starting it on the driver.
#pragma once

#include <memory>
#include <string>

#include "editor/vordane.h"

// A song file begins with its magic word; anything else is taken as a play
// image.
enum FileKind { FILE_SONG, FILE_IMAGE };

// Tells a song file from a play image; false with *why when the file cannot
// be read.
bool filekind(const std::string& path, FileKind* kind, std::string* why);

// Loads the song file at path and builds its play image in MUSB as the play
// key does. False with *why when the file is no song file or has nothing to
// play.
bool loadsong(Vordane& v, const std::string& path, std::string* why);

// Installs the driver and starts the file (a song file or a play image) from
// order entry 0. False with *why when nothing plays.
bool startfile(Vordane& v, const std::string& path, std::string* why);
