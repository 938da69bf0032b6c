/*
 * Sorts an argument list into one of three requests by its length and the first character of each
 * argument. The sender applies it before sending and the receiving thread again after decoding, so
 * both ends accept the same forms.
 */
#include "foundation/ipc/LInstanceRequest.h"

bool LParseInstanceRequest(const std::vector<std::string>& arguments, LInstanceRequest* request,
                           std::string* problem) {
    *request = LInstanceRequest{};
    problem->clear();
    if (arguments.size() <= 1) return true;
    if (arguments.size() == 2 && arguments[1] == "-surveysched") {
        request->kind = LInstanceRequest::Kind::ScheduledSurvey;
        return true;
    }
    // All paths are checked before any is stored, so a refused request keeps its default kind and
    // no documents.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].empty() || arguments[i][0] != '/') {
            *problem = "\"" + arguments[i] + "\" is not a document path; only document paths are taken";
            return false;
        }
    }
    request->kind = LInstanceRequest::Kind::OpenDocuments;
    request->documents.assign(arguments.begin() + 1, arguments.end());
    return true;
}
