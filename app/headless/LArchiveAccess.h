#pragma once
// Making and reading archive objects, for the main window and for the work
// without a window alike: the archive class chosen by the path's extension,
// the contents read with a second engine when the first fails, and the open
// of a word or start-up form, whose password comes with its arguments.

#include <memory>
#include <string>

#include "archive/LArchiveBase.h"
#include "foundation/text/LString.h"

// The archive object for the path (absolute), its path set; null with the
// reason when its class is not ready or the path is too long.
std::unique_ptr<LArchiveBase> LMakeArchiveFor(const char* path, void* ownerView, LShortString& reason);

// Reads the archive's contents. A zip or 7z that the first engine cannot
// read is read once more with the other one; when that reads it, the
// archive object is replaced by the other engine's. When both fail, the
// first engine's words name the fault.
LArchiveResult LReadArchiveContents(std::unique_ptr<LArchiveBase>& archive, const char* path, void* ownerView);

// An archive opened for work without anybody to ask: made, given the
// password (empty: none), read. The password must open encrypted contents.
// Null with the reason (on standard error as well) when it cannot be opened.
std::unique_ptr<LArchiveBase> LOpenArchiveForWork(const char* path, const char* password, std::string& reason);

// As LOpenArchiveForWork, for an extraction: an archive whose contents
// cannot be read for any reason but its password is handed back all the
// same, with that reason in `damage` and not yet told. Its entries are read
// in order by the extraction, which writes what it can read (as the tar
// tools write the entries before a damaged one) and says what stopped it.
std::unique_ptr<LArchiveBase> LOpenArchiveForExtraction(const char* path, const char* password, std::string& reason,
                                                        std::string& damage);
