/*
 * Topic openings go through one atomic, process-wide callback; a null topic reaches it as an empty
 * string.
 */
#include "ui/framework/LHelpTopic.h"

#include <atomic>

namespace {
std::atomic<LHelpTopicOpener> theOpener{nullptr};
}

LHelpTopicOpener LSetHelpTopicOpener(LHelpTopicOpener opener) { return theOpener.exchange(opener); }

void LOpenHelpTopic(void* view, const char* topic) {
    if (LHelpTopicOpener opener = theOpener.load()) opener(view, topic ? topic : "");
}
