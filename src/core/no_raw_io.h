// Force-included into the engine's core libraries: files go through platform::Files and the
// environment through the platform, so a test platform sees every access. Naming a raw file or
// environment call below this point is a compile error. The standard headers that declare them
// are read first, so their own declarations still compile.
#pragma once

#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#endif
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
// The text library renders with FreeType and finds faces with fontconfig; their headers name the
// C library's file calls in their own macros, so they are read before the calls are refused.
#if defined(NEM_FONT_LIBRARY_HEADERS)
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#endif

#pragma GCC poison fopen fopen64 freopen fdopen getenv secure_getenv statvfs
#pragma GCC poison ifstream ofstream fstream basic_ifstream basic_ofstream basic_fstream
// `open` is also a fine name for a field, so only a call of it is refused.
#define open(...) raw_open_is_not_allowed_here_use_platform_files(__VA_ARGS__)
#define open64(...) raw_open_is_not_allowed_here_use_platform_files(__VA_ARGS__)
#define openat(...) raw_open_is_not_allowed_here_use_platform_files(__VA_ARGS__)
#define creat(...) raw_open_is_not_allowed_here_use_platform_files(__VA_ARGS__)
