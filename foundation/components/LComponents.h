#pragma once
// The component registry: the archive libraries and tools, known by their
// component names, mapped to what is installed on this system.
//
// Tools are the Debian packages' programs at fixed paths; libraries are
// shared-object names for dlopen; the rar library is the program's own,
// installed beside it. A missing component is reported with the Debian
// package that provides it, unless a component server is configured: then
// LEnsureComponent downloads it into the user's components folder
// (LComponentInstall.h), where the lookup finds it next.
//
//   "7za3x64"            /usr/bin/7zz          package 7zip
//   "minizip2x64"        libminizip.so.1       package libminizip1
//   "zlib1x64", "zlib*"  libz.so.1             package zlib1g
//   "zipcloak3x64"       /usr/bin/zipcloak     package zip
//   "par2"               /usr/bin/par2         package par2
//   "infozip*"           /usr/bin/unzip        package unzip
//   "dmg2img"            /usr/bin/dmg2img      package dmg2img
//   "arj"                /usr/bin/arj          package arj
//   "libunrarx64"        <install>/lib/tessary/libunrarx64.so
//
// "infozip" and "zlib" match any name that begins with them, in any case;
// the other names match exactly. Any other name resolves to nothing.

#include "foundation/text/LString.h"

// Fills path with the component's installed place (a tool's path, a
// library's name or path) and answers whether it is present: at the system's
// place, else as downloaded into the user's components folder
// (<components>/<name>, a file, or a folder holding the file named like the
// system's: "7za3x64/7zz"). A known but missing component still gets its
// system place; an unknown one an empty path.
bool ResolveComponentPath(const char* name, LShortString& path);
// The same call under its second name.
bool LGetComponentPath(const char* name, LShortString& path);

// True with the path when the component is present, or was downloaded and
// installed now (a progress task "Install-on-Demand" over the owner, only
// with a configured component server). Otherwise false, and the message
// (when asked for) says what is missing and which Debian package provides
// it, e.g. "The 7-Zip tool (/usr/bin/7zz) is not installed. Install the
// Debian package 7zip."
bool LEnsureComponent(const char* name, LShortString& path, void* owner, LString* message = nullptr);

// The message for a component that is not present.
void LComponentMissingMessage(const char* name, LString& message);

// Test hook: tools and bundled libraries are looked for below this folder
// ("" or null: the real root again). Shared-object names are not affected.
void LSetComponentRootForTesting(const char* root);
