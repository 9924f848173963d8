/* The project's identity: its name, version, maker and copyright, which every face
   shows (the plug-in's information record, load message and version resource, the
   tool's --version, the Debian package). Plain preprocessor definitions, since the
   resource compiler and the CMake build read this file too; each value is stated
   here once. */
#pragma once

#define HORALUX_NAME "Horalux"
#define HORALUX_VERSION_MAJOR 0
#define HORALUX_VERSION_MINOR 90
#define HORALUX_VERSION_BUILD 21
#define HORALUX_VERSION_REVISION 1
#define HORALUX_VERSION_TEXT "0.90.21.1"

#define HORALUX_AUTHOR "The Horalux developers"
#define HORALUX_EMAIL "horalux@users.noreply.example.org"
#define HORALUX_WEB_PAGE "https://horalux.example.org/"
#define HORALUX_COMPANY "The Horalux developers"
#define HORALUX_COPYRIGHT "Copyright (C) 2026 The Horalux developers. MIT License."
