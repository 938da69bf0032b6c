#pragma once
// What a later start of the program may ask of the running instance.
//
// The running instance takes from another start only what a user's double
// click or file drop could ask: come to the front, or open documents (and the
// scheduled-survey start, which carries no data). Command words ("ZIP",
// "EMAIL", ...) and options run work that deletes, writes or sends files, so
// they are never taken from the socket: a later start that carries them runs
// them itself.

#include <functional>
#include <string>
#include <vector>

struct LInstanceRequest {
    enum class Kind {
        Activate,         // no arguments: bring the running instance to the front
        OpenDocuments,    // absolute document paths
        ScheduledSurvey,  // the single argument "-surveysched"
    };
    Kind kind = Kind::Activate;
    std::vector<std::string> documents;
};

// Reads the arguments of a record (the first is the sender's program path,
// which is ignored). False, with the reason in *problem, for anything else
// than the forms above: an argument that is not an absolute path, such as a
// command word, an option or a relative path, refuses the whole request.
bool LParseInstanceRequest(const std::vector<std::string>& arguments, LInstanceRequest* request, std::string* problem);

// What the running instance does with a request; runs on the main thread.
using LInstanceRequestHandler = std::function<void(const LInstanceRequest&)>;
