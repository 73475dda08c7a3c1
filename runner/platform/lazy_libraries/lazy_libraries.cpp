// The libraries bound on first call, their function tables and the stubs that stand for their
// functions. The lists of names are in lazy_libraries.h.
#include "runner/platform/lazy_libraries/lazy_libraries.h"

#include "runner/platform/lazy_libraries/lazy_binding.h"

LAZY_LIBRARY(sdl, SDL_FUNCTIONS, "libSDL2-2.0.so.0", "windows, input and the forms")
LAZY_LIBRARY(openal, OPENAL_FUNCTIONS, "libopenal.so.1", "sound")
LAZY_LIBRARY(sndfile, SNDFILE_FUNCTIONS, "libsndfile.so.1", "decoding sound files")
LAZY_LIBRARY(fluidsynth, FLUIDSYNTH_FUNCTIONS, "libfluidsynth.so.3", "MIDI music")
LAZY_LIBRARY(fontconfig, FONTCONFIG_FUNCTIONS, "libfontconfig.so.1", "finding system fonts")
LAZY_LIBRARY(freetype, FREETYPE_FUNCTIONS, "libfreetype.so.6", "drawing system fonts")
LAZY_LIBRARY(sqlite, SQLITE_FUNCTIONS, "libsqlite3.so.0", "the registry")
LAZY_LIBRARY(enet, ENET_FUNCTIONS, "libenet.so.7", "multiplayer sessions")
LAZY_LIBRARY(epoxy, EPOXY_FUNCTIONS, "libepoxy.so.0", "drawing")
LAZY_POINTER_LIBRARY(gl, GL_POINTERS, "libepoxy.so.0", "drawing")
