#pragma once
// Starting the suite's programs: a program that is installed is started
// under a progress window; one that is not is installed on demand first
// (through the installation services, which answer that install on demand
// is not available without a component server) and then started. The
// maker's pages of a program and of the newsletter.

#include <string>

#include "services/suite/LSuiteCatalogue.h"
#include "ui/framework/LNativeTypes.h"

class LSuiteDialog;

// The text of the box that a failed install shows (titled "Tessary File
// Compression").
inline constexpr const char kSuiteCannotLaunch[] =
    "Tessary File Compression cannot launch the program required to perform the selected task. Please download "
    "the program from the Orvel Software products page and try again.";

// A launch click: counted ("SuiteUsage"), then the program started, or
// installed and started.
void RunSuiteTask(LSuiteDialog& dialog, const LSuiteTile& tile);
// Starts the application (a desktop entry or a program) under a progress
// window over the owner; true when it started.
bool RunExternalApplication(LNativeView* ownerView, const char* path);
// The program's page, the newsletter sign-up page; a box says so when the
// web host is not configured.
void OpenProgramWebPage(const LSuiteProgram& program, LNativeView* ownerView = nullptr);
void OpenNewsletterSignupPage(LNativeView* ownerView = nullptr);
// Opens the address, or says that the web site is not set up when it is
// empty.
void LOpenSuiteUrl(const std::string& url, LNativeView* ownerView);
