#pragma once
// The file panels on the desktop: Qt's own file dialog (never the desktop's
// native one), modal over the parent's window. Platform code only.

#include "ui/framework/LFilePanels.h"

class LQtFilePanelRunner final : public LFilePanelRunner {
public:
    bool RunFilePanel(LFilePanelRequest& request) override;
};

// The name filter the panel shows for a group: "Name (*.a *.b)", or
// "Name (*)" for every file.
std::string LFilePanelNameFilter(const LFilePanelGroup& group);
