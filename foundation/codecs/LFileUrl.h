#pragma once
// File URLs and URI lists: how lists of files travel on the clipboard and in
// drags between programs ("text/uri-list", one URL a line).

#include <string>
#include <string_view>
#include <vector>

// The "file://" URL of an absolute path. Every byte but ASCII letters,
// digits, "-._~" and "/" is written as "%" and two upper-case hexadecimal
// digits (a blank is "%20", "+" is "%2B", UTF-8 bytes are encoded one by one).
std::string LFileUrlFromPath(std::string_view path);

// The local path of a file URL ("file:///p", "file://localhost/p" or
// "file:/p"; the scheme and host in any case). "%" with two hexadecimal digits
// gives that byte; any other "%" stays as it is, and so does "+". False for a
// URL of another scheme or host, one whose path is not absolute, and one that
// would put a zero byte into the path ("%00").
bool LFileUrlToPath(std::string_view url, std::string* path);

// A URI list: each URL followed by CR LF.
std::string LUriListCompose(const std::vector<std::string>& urls);
// The URLs of a URI list in their order: lines end with LF or CR LF; empty
// lines and comment lines (starting with "#") are left out.
std::vector<std::string> LUriListParse(std::string_view text);
