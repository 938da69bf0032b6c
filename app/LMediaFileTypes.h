#pragma once
// Which kind of media file a path names, by its extension (compared without
// regard to case): the files the sibling image, sound and video converters
// take. Some extensions are in two kinds.

bool LIsImageFile(const char* path);
bool LIsSoundFile(const char* path);
bool LIsVideoFile(const char* path);
