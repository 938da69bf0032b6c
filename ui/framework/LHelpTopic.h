#pragma once
// Opening a help topic ("index", "extract", ...) for a view's window.
//
// The program installs the opener that counts the opening and shows the help
// page at start-up; until then (tests, the worker process) opening a topic
// does nothing.

using LHelpTopicOpener = void (*)(void* view, const char* topic);

// Installs an opener (null: none) and answers the one it replaces.
LHelpTopicOpener LSetHelpTopicOpener(LHelpTopicOpener opener);
void LOpenHelpTopic(void* view, const char* topic);
