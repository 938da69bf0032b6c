/*
 * Sorts paths into image, sound and video by comparing the extension with fixed lists. Only the
 * path text is looked at, so the file need not exist and its content is not checked. The three
 * tests are independent, and a caller that needs a single kind must choose the order: ".avi" and
 * ".mov" are both sound and video, ".raw" is both image and sound.
 */
#include "app/LMediaFileTypes.h"

#include <strings.h>

#include <initializer_list>

#include "foundation/files/LPath.h"
#include "foundation/text/LString.h"

namespace {

// A null path, or one without an extension, is in no kind.
bool HasExtension(const char* path, std::initializer_list<const char*> extensions) {
    LShortString extension;
    if (path == nullptr || !PathGetExtension(extension, path) || extension.IsEmpty()) return false;
    for (const char* candidate : extensions) {
        // The candidates carry their leading dot because the path's extension is compared with its
        // dot included; an entry written as "png" would not match.
        if (strcasecmp(extension.c_str(), candidate) == 0) return true;
    }
    return false;
}

}  // namespace

bool LIsImageFile(const char* path) {
    return HasExtension(path, {".psd", ".tga", ".gif", ".jpeg", ".jpg", ".jp2", ".bmp", ".ico", ".pcx", ".png", ".pbm",
                               ".pgm", ".ppm", ".pnm", ".pgf", ".arw", ".cr2", ".crw", ".dcr", ".dng", ".erf", ".kdc",
                               ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef", ".ptx", ".r3d", ".raf", ".raw",
                               ".rw2", ".srf", ".srw", ".x3f", ".ras", ".tiff", ".tif", ".wbmp", ".webp"});
}

bool LIsSoundFile(const char* path) {
    return HasExtension(path, {".aac", ".3gp", ".act", ".rcd", ".red", ".aif", ".aiff", ".aifc", ".amr", ".ape", ".au",
                               ".asf", ".avi", ".dct", ".ds2", ".flac", ".flv", ".gsm", ".m4a", ".mod", ".moh", ".mov",
                               ".mp1", ".mp2", ".mp3", ".mpc", ".mpg", ".mpeg", ".ogg", ".raw", ".shn", ".voc", ".vox",
                               ".wav", ".wma", ".wmv", ".wv"});
}

bool LIsVideoFile(const char* path) {
    return HasExtension(path, {".avi", ".divx", ".dv", ".xvid", ".h264", ".h263", ".mpg", ".mpeg", ".mpe", ".mov",
                               ".mod", ".mpeg1", ".vcd", ".mpeg2", ".vob", ".asf", ".wmv", ".mkv", ".ogm", ".mp4",
                               ".m4v", ".flv", ".3gp"});
}
